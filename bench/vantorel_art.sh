#!/usr/bin/env bash
# Stored covers against ImageMagick (Release build of the picture code), then paging through 30
# screenshots in the window under Xvfb with pictures of the window and the title editor.
# Usage: bench/vantorel_art.sh [covers] [picture folder] [build folder for the window program]
# The window program is built in the given folder as configured there (by default the benchmarks' own).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
covers=${1:-200}
shots=${2:-/tmp/shots-art}
winbuild=${3:-$build}
convert=$(command -v convert-im6.q16 || echo /usr/bin/convert)
bench_build vantorel_art_resize_bench
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
QT_QPA_PLATFORM=offscreen "$build/bench/vantorel_art_resize_bench" "$covers" "$build/covers" "$convert"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
cmake --build "$winbuild" --target vantorel_art_paging_bench -j2 >/dev/null
grep -q 'CMAKE_BUILD_TYPE:STRING=Release' "$winbuild/CMakeCache.txt" || echo "window program: $(grep CMAKE_BUILD_TYPE: "$winbuild/CMakeCache.txt")"
ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1400x1050x24" "$winbuild/bench/vantorel_art_paging_bench" "$shots"
