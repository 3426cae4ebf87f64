#!/usr/bin/env bash
# Release build of the DAT verification benchmark; runs it over N generated 7z titles and times the
# floors over the same images: rhash --crc32 over them unpacked and 7zz t of the archives.
# Prints both ratios (floor time / verification time; the target is a verification under 1 s).
# Usage: bench/vantorel_dat_verify.sh [titles] [image KB] [work folder]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
bench_build vantorel_dat_verify_bench
titles=${1:-20000}
kb=${2:-64}
work=${3:-$(mktemp -d)}
trap '[ -z "${3:-}" ] && rm -rf "$work"' EXIT
out=$("$build/bench/vantorel_dat_verify_bench" "$work" "$titles" "$kb")
echo "$out"
verify=$(echo "$out" | awk '$1 == "verify" { print $2 }')
elapsed() { local s=$(date +%s.%N); "$@" >/dev/null; echo "$(date +%s.%N) - $s" | bc -l; }
# warm both floors' inputs as the verification's catalog is warm
find "$work/unpacked" "$work/ROMs7z/SNES" -type f -exec cat {} + >/dev/null
rh=$(elapsed rhash --crc32 -r "$work/unpacked")
tz=$(cd "$work/ROMs7z/SNES" && elapsed 7zz t -bd './*.7z')
awk -v n="$titles" -v v="$verify" -v rh="$rh" -v tz="$tz" 'BEGIN {
  printf "%d titles  verify %6.3fs  rhash --crc32 %6.3fs (ratio %6.1f)  7zz t %6.3fs (ratio %6.1f)  target: verify < 1 s\n",
         n, v, rh, rh / v, tz, tz / v }'
