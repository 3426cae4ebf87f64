#!/usr/bin/env bash
# Release build of the MAME list benchmark; runs it under Xvfb when available and saves a
# screenshot of the MAME platform listed after the import and the sync.
# Usage: bench/vantorel_mame.sh [sets] [roms per set] [archives] [screenshot folder]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
bench_build vantorel_mame_bench
shots=${4:-$build/screens}
mkdir -p "$shots"
args=("${1:-50000}" "${2:-7}" "${3:-20000}" "$shots")
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1400x800x24" "$build/bench/vantorel_mame_bench" "${args[@]}"
else
  QT_QPA_PLATFORM=offscreen "$build/bench/vantorel_mame_bench" "${args[@]}"
fi
echo "screenshot in $shots"
