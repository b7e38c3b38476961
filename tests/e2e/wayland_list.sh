#!/usr/bin/env bash
# Starts `vantorel --demo` under Wayland (weston with its headless backend,
# Qt's wayland platform) and looks at weston's own screenshot of the screen:
# the list's background must be black and its icons coloured there, and the
# splash's fade may warn of missing opacity support once at most.
set -euo pipefail
program=$1
out=${2:-$(mktemp -d)}
mkdir -p "$out"
command -v weston >/dev/null && command -v weston-screenshooter >/dev/null ||
  { echo "skipped: weston is not installed (tools/setup.sh)"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland*.so >/dev/null 2>&1 ||
  { echo "skipped: Qt's wayland platform (qt6-wayland) is not installed"; exit 77; }

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
# --debug lets the screenshooter client take the screen.
weston --backend=headless-backend.so --use-pixman --debug --socket=vantorel-test \
  --width=1024 --height=640 >"$out/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -S "$runtime/vantorel-test" ] && break; sleep 0.1; done
export WAYLAND_DISPLAY=vantorel-test
QT_QPA_PLATFORM=wayland "$program" --demo >"$out/program.log" 2>&1 &
pids+=($!)
sleep 6
(cd "$runtime" && weston-screenshooter)
shot="$out/wayland.png"
mv "$runtime"/wayland-screenshot-*.png "$shot"

# The list fills more than half the screen, mostly black; the desktop behind
# has no black. Its logos, faces and marks are strongly coloured.
black=$(convert "$shot" -fill white +opaque black -colorspace gray -negate -format '%[fx:mean]' info:)
coloured=$(convert "$shot" -colorspace HSL -channel G -separate -threshold 50% -format '%[fx:mean]' info:)
echo "under Wayland: black ${black}, strongly coloured ${coloured} of the screen ($shot)"
awk -v b="$black" -v c="$coloured" 'BEGIN { exit !(b > 0.3 && c > 0.01) }' || {
  echo "the list shows no black background or no icons under Wayland" >&2
  exit 1
}
warnings=$(grep -c "does not support setting window opacity" "$out/program.log" || true)
echo "opacity warnings: $warnings"
[ "$warnings" -le 1 ] || { echo "the opacity warning came $warnings times" >&2; exit 1; }
