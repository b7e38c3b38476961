#!/usr/bin/env bash
# Fuzzes one target: builds fuzz/fuzz_TARGET with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/
# (installing what is missing), then runs it for SECONDS (default 60) on its
# seed corpus tests/data/fuzz-corpus/TARGET/. New inputs go to
# build-fuzz/corpus-TARGET/, findings to build-fuzz/findings-TARGET/.
# Further arguments go to libFuzzer, e.g. -jobs=4.
#
#   tools/fuzz.sh [TARGET] [SECONDS] [libFuzzer options...]
#
# TARGET: frames (the default: the frame handler and the reply decoders),
# master_list (the community list's parser), server_list (the server-list
# file reader), capture_file (the capture-file readers against libpcap).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=frames
case "${1:-}" in
  frames | master_list | server_list | capture_file) target=$1; shift ;;
esac
seconds=${1:-60}
[ $# -gt 0 ] && shift

. "$root/tools/setup.sh"
VANTOREL_PACKAGES+=(clang-14 libclang-rt-14-dev)
vantorel_install_packages

build="$root/build-fuzz"
san="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS="$san" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVANTOREL_FUZZ=ON -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF >/dev/null
cmake --build "$build" --target "fuzz_$target" --parallel 4

options=(-max_len=2048)
case $target in
  frames) options+=(-dict="$root/fuzz/frames.dict") ;;
  master_list) options=(-max_len=65536 -dict="$root/fuzz/master_list.dict") ;;
  server_list) options=(-max_len=4096) ;;
  capture_file) options=(-max_len=65536 -dict="$root/fuzz/capture_file.dict") ;;
esac
mkdir -p "$build/corpus-$target" "$build/findings-$target"
cd "$build/findings-$target"
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" "${options[@]}" \
  -print_final_stats=1 "$@" "$build/corpus-$target" "$root/tests/data/fuzz-corpus/$target"
