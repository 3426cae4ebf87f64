#!/usr/bin/env bash
# Release build of the Play benchmark, then its run; prints the machine's load beside the figures.
# Usage: bench/vantorel_play.sh [rounds]   (BENCH_BUILD=<dir> reuses another configured build)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
bench_build vantorel_play_bench
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; build: $build"
ASAN_OPTIONS=detect_leaks=0 "$build/bench/vantorel_play_bench" "${1:-5}"
