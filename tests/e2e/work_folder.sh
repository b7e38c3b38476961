# Sourced by end-to-end scripts: a work folder of the script's own, and the
# processes it starts (each added to `pids`), all gone when the script ends.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
