#!/usr/bin/env bash
# KestSNES `list` over plain images against rhash computing the same two checksums,
# both with a warm page cache. Two sets: images the list knows, and random images it
# does not know. Prints each throughput ratio (rhash time / KestSNES time; the target
# is at least 1.8), the same for the one-thread run (KEST_THREADS=1), the peak memory of the
# KestSNES runs and the load average (the machine may be shared: read the ratios with it).
# Usage: bench/scan_plain.sh [work-dir] [images per set] [tries]
#   (default 600 images, about 1.2 GB a set; each time is the best of `tries`, default 3)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
work=${1:-/tmp/kest-bench-plain}
count=${2:-600}
tries=${3:-3}
bench_build KestSNES bench_fixtures

mkdir -p "$work/bin" "$work/known" "$work/unknown"
cp "$build/kesttools/KestSNES" "$work/bin/KestSNES"
printf '[SNES]\nEXT=.smc\nDatFile=bench.dat\n' > "$work/bin/KestInfo.cfg"
if [ ! -f "$work/known/.done-$count" ]; then
  rm -f "$work"/known/* "$work"/unknown/*
  "$build/bench/bench_fixtures" random "$work/known" "$count" 1 "$work/bin/bench.dat"
  "$build/bench/bench_fixtures" random "$work/unknown" "$count" 2 -
  touch "$work/known/.done-$count"
fi

best() { # best of `tries` wall-clock times of a command, in seconds
  local b=""
  for _ in $(seq 1 "$tries"); do
    local s e t
    s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f", e - s }')
    if [ -z "$b" ] || awk -v t="$t" -v b="$b" 'BEGIN { exit !(t < b) }'; then b=$t; fi
  done
  echo "$b"
}

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for set in known unknown; do
  dir="$work/$set"
  bytes=$(du -sb --apparent-size "$dir" | cut -f1)
  cat "$dir"/*.smc > /dev/null # warm the page cache
  rh=$(cd "$dir" && best rhash --crc32 --sha1 ./*.smc)
  ks=$(cd "$dir" && best "$work/bin/KestSNES" list nodb)
  k1=$(cd "$dir" && best env KEST_THREADS=1 "$work/bin/KestSNES" list nodb)
  rss=$(cd "$dir" && { /usr/bin/time -v "$work/bin/KestSNES" list nodb >/dev/null; } 2>&1 | awk '/Maximum resident/ {print $6}')
  found=$(cd "$dir" && grep -c '^Bench Image' SNESHave.txt 2>/dev/null || true)
  awk -v set="$set" -v mb="$bytes" -v rh="$rh" -v ks="$ks" -v k1="$k1" -v rss="$rss" -v found="${found:-0}" \
      -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
    printf "%-8s %6.0f MB  rhash %6.3fs  KestSNES %6.3fs  ratio %5.2f  (one thread %6.3fs, ratio %5.2f)  peak RSS %d KB  identified %s  load %s\n",
      set, mb / 1048576, rh, ks, rh / ks, k1, rh / k1, rss, found, load }'
done
