#!/usr/bin/env bash
# Release build of the sync and list benchmark; runs it under Xvfb when available and
# saves two screenshots of the synced collection (archive view, file view with a search term).
# Usage: bench/vantorel_sync_list.sh [titles] [screenshot folder]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
bench_build vantorel_sync_list_bench
titles=${1:-20000}
shots=${2:-$build/screens}
mkdir -p "$shots"
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1400x800x24" "$build/bench/vantorel_sync_list_bench" "$titles" "$shots"
else
  QT_QPA_PLATFORM=offscreen "$build/bench/vantorel_sync_list_bench" "$titles" "$shots"
fi
echo "screenshots in $shots"
