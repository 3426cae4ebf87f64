#!/usr/bin/env bash
# Release build of the GameFAQs run benchmark, then one run: a data run (information only) over a
# local site against the fetch floor of the same pages.
# Usage: bench/vantorel_gamefaqs.sh [titles]   (BENCH_BUILD overrides the build folder)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
bench_build vantorel_gamefaqs_bench
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
QT_QPA_PLATFORM=offscreen "$build/bench/vantorel_gamefaqs_bench" "${1:-5000}"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
