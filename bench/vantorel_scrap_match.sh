#!/usr/bin/env bash
# Release build of the title-matching benchmark, then one run: the name index against the walk.
# Usage: bench/vantorel_scrap_match.sh [titles] [names] [walk sample]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
bench_build vantorel_scrap_match_bench
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
"$build/bench/vantorel_scrap_match_bench" "${1:-20000}" "${2:-20000}" "${3:-500}"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
