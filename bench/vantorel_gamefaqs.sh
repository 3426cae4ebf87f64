#!/usr/bin/env bash
# Release build of the GameFAQs run benchmark, then one run: a data run (information only) over a
# local site against the fetch floor of the same pages.
# Usage: bench/vantorel_gamefaqs.sh [titles]   (BENCH_BUILD overrides the build folder)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BENCH_BUILD:-$top/build/bench-faqs}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build" --target vantorel_gamefaqs_bench -j2 >/dev/null
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
QT_QPA_PLATFORM=offscreen "$build/bench/vantorel_gamefaqs_bench" "${1:-5000}"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
