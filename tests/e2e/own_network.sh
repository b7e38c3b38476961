# Sourced first by end-to-end scripts that send datagrams, with the script's
# own arguments after `--`:
#   . "$(dirname "$0")/own_network.sh" [--mount] -- "$@"
# Runs the script again inside a network namespace of its own (and a mount
# namespace too with --mount, for a display's socket folder or a name
# server of its own), as root or through a user namespace; exits 77
# (skipped) where neither is allowed. Inside: lo up, and the work folder and
# stand-ins of work_folder.sh.
own_network_flags=(--net)
if [ "${1:-}" = --mount ]; then
  own_network_flags+=(--mount)
  shift
fi
[ "${1:-}" = -- ] && shift
if [ "${VANTOREL_OWN_NETWORK:-}" != 1 ]; then
  export VANTOREL_OWN_NETWORK=1
  if [ "$(id -u)" -eq 0 ] && unshare "${own_network_flags[@]}" true 2>/dev/null; then
    exec unshare "${own_network_flags[@]}" -- "$0" "$@"
  elif unshare --map-root-user "${own_network_flags[@]}" true 2>/dev/null; then
    exec unshare --map-root-user "${own_network_flags[@]}" -- "$0" "$@"
  fi
  echo "skipped: no network namespace of our own (needs root or user namespaces)" >&2
  exit 77
fi
unset own_network_flags
ip link set lo up
. "$(dirname "${BASH_SOURCE[0]}")/work_folder.sh"
