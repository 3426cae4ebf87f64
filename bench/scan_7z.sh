#!/usr/bin/env bash
# KestSNES `list` over single-image 7z archives whose CRC-32s the list knows, against
# `7zz t` testing the same archives in one process. KestSNES counts such images from the
# archive directory without unpacking them; the target is at least 20 times faster.
# Usage: bench/scan_7z.sh [work-dir] [archives]   (default 500 archives of 0.5 to 4 MB images)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
work=${1:-/tmp/kest-bench-7z}
count=${2:-500}
bench_build KestSNES bench_fixtures

mkdir -p "$work/bin" "$work/images" "$work/archives"
cp "$build/kesttools/KestSNES" "$work/bin/KestSNES"
printf '[SNES]\nEXT=.smc\nDatFile=bench.dat\n' > "$work/bin/KestInfo.cfg"
if [ ! -f "$work/archives/.done-$count" ]; then
  rm -f "$work"/images/* "$work"/archives/*
  "$build/bench/bench_fixtures" packable "$work/images" "$count" 3 "$work/bin/bench.dat"
  for f in "$work"/images/*.smc; do
    7zz a -t7z -mx=1 -mmt=2 "$work/archives/$(basename "$f" .smc).7z" "$f" >/dev/null
  done
  rm -f "$work"/images/*
  touch "$work/archives/.done-$count"
fi

elapsed() { # wall-clock seconds of a command, best of three
  local b=""
  for _ in 1 2 3; do
    local s e t
    s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f", e - s }')
    if [ -z "$b" ] || awk -v t="$t" -v b="$b" 'BEGIN { exit !(t < b) }'; then b=$t; fi
  done
  echo "$b"
}

cd "$work/archives"
cat ./*.7z > /dev/null # warm the page cache
tz=$(elapsed 7zz t -bd './*.7z')
ks=$(elapsed "$work/bin/KestSNES" list nodb)
rss=$({ /usr/bin/time -v "$work/bin/KestSNES" list nodb >/dev/null; } 2>&1 | awk '/Maximum resident/ {print $6}')
found=$(grep -c '^Bench Image' SNESHave.txt 2>/dev/null || true)
awk -v n="$count" -v tz="$tz" -v ks="$ks" -v rss="$rss" -v found="${found:-0}" 'BEGIN {
  printf "%d archives  7zz t %6.3fs  KestSNES %6.3fs  ratio %6.1f  peak RSS %d KB  identified %s\n",
    n, tz, ks, tz / ks, rss, found }'
