# Sourced by end-to-end scripts: a work folder of the script's own, and the
# processes it starts (each added to `pids`), all gone when the script ends.
# Also the stand-ins those scripts start, each waited for before it is used.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
declare -F fail >/dev/null || fail() {
  echo "FAIL: $*" >&2
  exit 1
}
e2e_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Game servers that answer (tests/fake_server), with the given options.
stand_in_servers() {
  local ready
  ready=$(mktemp -u "$work/ready.XXXXXX")
  python3 "$e2e_tests/fake_server/fake_giants_server.py" --ready-file "$ready" "$@" &
  pids+=($!)
  for _ in $(seq 100); do [ -f "$ready" ] && return 0; sleep 0.1; done
  fail "the stand-in servers did not start: $*"
}

# The community list, serving the work folder's servers.json and the other
# files there on 127.0.0.1; its port is left in `port`.
stand_in_community_list() {
  python3 "$e2e_tests/common/master_list_server.py" "$work" >"$work/port" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
  port=$(head -n1 "$work/port")
  [ -n "$port" ] || fail "the stand-in community list did not start"
}

# A game folder that the program takes for a 1.400 game (Giants.exe has the
# size of that patch's) at $1.
stand_in_game() {
  mkdir -p "$1/bin"
  truncate -s 1630208 "$1/Giants.exe"
  truncate -s 1 "$1/bin/worldlist.bin"
}

# An X display of the script's own, as DISPLAY; the arguments go to Xvfb
# after its screen. Xvfb picks a free number itself.
own_x_display() {
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp "$@" 5>"$work/display" \
    2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=:$(head -n1 "$work/display")
}

# In a mount namespace of the script's own (own_network.sh --mount): the
# display's socket folder is its own too. An X server of another network
# namespace cannot see this one's abstract socket, and would take the place
# of its socket file in /tmp/.X11-unix. Xvfb then needs -nolock.
own_x_socket_folder() {
  mkdir -p /tmp/.X11-unix 2>/dev/null || true
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
}
