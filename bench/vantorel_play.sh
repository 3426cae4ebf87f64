#!/usr/bin/env bash
# Release build of the Play benchmark, then its run; prints the machine's load beside the figures.
# Usage: bench/vantorel_play.sh [rounds]   (BENCH_BUILD=<dir> reuses another configured build)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD:-$top/build/bench}
if [ -z "${BENCH_BUILD:-}" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target vantorel_play_bench -j2 >/dev/null
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; build: $build"
ASAN_OPTIONS=detect_leaks=0 "$build/bench/vantorel_play_bench" "${1:-5}"
