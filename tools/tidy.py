#!/usr/bin/env python3
"""clang-tidy over the project's own sources in a compile database.

A source whose preprocessed text, compile command, .clang-tidy files and
clang-tidy version are the same as at its last clean check is not checked
again: a stamp named by their hash says it passed. The stamps live outside
the tree, as ccache's objects do (VANTOREL_TIDY_CACHE, by default
~/.cache/vantorel/tidy-passed), and the hash leaves out where the tree and
its build folder are, so that a fresh clone finds what an earlier one
checked. Preprocessing takes a fraction of a second where the checks take
ten, so a run after a small change checks only what the change reached.

    tools/tidy.py BUILD SOURCE_ROOT [-j N] [--fix]
"""
import argparse
import hashlib
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def own_sources(database, root):
    """The entries of the database for files of the source tree, not of
    build folders (moc output, resources)."""
    for entry in database:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        relative = os.path.relpath(path, root)
        if relative.startswith("..") or relative.split(os.sep)[0].startswith("build"):
            continue
        yield path, entry


def preprocess_command(entry):
    """The entry's compile command, writing the preprocessed text to stdout."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    words = [w for w in words if w != "ccache"]
    out, skip = [], False
    for word in words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD"):
            continue
        out.append(word)
    return out + ["-E", "-o", "-"]


def placeless(data, places):
    """The bytes with the tree's and the build folder's paths named, not spelt."""
    for path, name in places:
        data = data.replace(path, name)
    return data


def key_of(path, entry, salt, places):
    command = preprocess_command(entry)
    text = subprocess.run(command, cwd=entry["directory"], capture_output=True, check=False)
    if text.returncode != 0:
        return None  # clang-tidy will say what is wrong
    digest = hashlib.sha256(salt)
    digest.update(placeless(" ".join(command).encode(), places))
    digest.update(placeless(text.stdout, places))
    return digest.hexdigest()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("root")
    parser.add_argument("-j", type=int, default=os.cpu_count())
    parser.add_argument("--fix", action="store_true")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    with open(os.path.join(args.build, "compile_commands.json"), encoding="utf-8") as f:
        database = json.load(f)
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, check=True).stdout
    salt = version
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(("build", ".")))
        if ".clang-tidy" in files:
            with open(os.path.join(folder, ".clang-tidy"), "rb") as f:
                salt += os.path.relpath(folder, root).encode() + f.read()
    # The build folder first: it is usually inside the tree.
    build = os.path.realpath(args.build)
    places = [(build.encode(), b"@BUILD@"), (root.encode(), b"@ROOT@")]
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache")
    stamps = os.environ.get("VANTOREL_TIDY_CACHE") or os.path.join(cache, "vantorel", "tidy-passed")
    os.makedirs(stamps, exist_ok=True)

    def check(item):
        path, entry = item
        key = None if args.fix else key_of(path, entry, salt, places)
        if key and os.path.exists(os.path.join(stamps, key)):
            return path, True, "", False
        command = ["clang-tidy", "-p", args.build, "--quiet", path]
        if args.fix:
            command.insert(1, "--fix")
        run = subprocess.run(command, capture_output=True, text=True, check=False)
        # Only the findings: clang-tidy counts the suppressed ones too.
        lines = [l for l in run.stdout.splitlines() + run.stderr.splitlines()
                 if "warnings generated" not in l and "warning generated" not in l]
        passed = run.returncode == 0
        if passed and key:
            open(os.path.join(stamps, key), "w", encoding="utf-8").close()
        return path, passed, "\n".join(lines), True

    items = sorted(own_sources(database, root))
    checked = failed = 0
    with ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
        for path, passed, output, ran in pool.map(check, items):
            checked += ran
            if not passed:
                failed += 1
                print(output if output else f"{path}: clang-tidy failed", flush=True)
    print(f"clang-tidy: {len(items)} sources, {checked} checked, "
          f"{len(items) - checked} unchanged since their last clean check, {failed} with findings")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
