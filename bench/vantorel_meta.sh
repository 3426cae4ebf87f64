#!/usr/bin/env bash
# Release build of the metadata-list benchmark, then one run: the import of four field lists
# against a plain read of them, and the offline metadata source over a platform's titles.
# Usage: bench/vantorel_meta.sh [games] [titles]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
bench_build vantorel_meta_bench
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
QT_QPA_PLATFORM=offscreen "$build/bench/vantorel_meta_bench" "${1:-20000}" "${2:-20000}"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
