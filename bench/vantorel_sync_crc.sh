#!/usr/bin/env bash
# Release build of the sync benchmark with the members' CRC-32 (crc column, games_files rows of
# disc titles) against one 7zz listing of the same archives.
# Usage: [BENCH_DATA=folder] bench/vantorel_sync_crc.sh [titles] [rounds]  (the folder keeps the archives for the next run)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
bench_build vantorel_sync_crc_bench
QT_QPA_PLATFORM=offscreen "$build/bench/vantorel_sync_crc_bench" "${1:-20000}" "${2:-2}"
