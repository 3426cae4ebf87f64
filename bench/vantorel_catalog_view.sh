#!/usr/bin/env bash
# Release build of the catalog view benchmark; runs it under Xvfb when available and saves a
# screenshot of the filled catalog tree.
# Usage: bench/vantorel_catalog_view.sh [releases] [screenshot folder]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
bench_build vantorel_catalog_view_bench
releases=${1:-100000}
shots=${2:-$build/screens}
mkdir -p "$shots"
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1400x800x24" "$build/bench/vantorel_catalog_view_bench" "$releases" "$shots"
else
  QT_QPA_PLATFORM=offscreen "$build/bench/vantorel_catalog_view_bench" "$releases" "$shots"
fi
echo "screenshot in $shots"
