#!/usr/bin/env bash
# KestSNES `list` over plain images with a cold page cache against `cat` of the same files to
# /dev/null, also from a cold cache: with the reads overlapped by the hashing the ratio comes
# near 1 (the target is at most 1.1). Before every timed command the files are evicted from
# the page cache with `vmtouch -e`. Each round times cat, the threaded run and the one-thread
# run (KEST_THREADS=1) one after the other and prints their ratios; the last line gives the
# best time of each over all rounds. Also prints the load average and the threaded run's peak
# memory against three buffers of the largest image.
# Usage: bench/scan_cold.sh [work-dir] [images] [rounds]   (same images as bench/scan_plain.sh)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
work=${1:-/tmp/kest-bench-plain}
count=${2:-600}
rounds=${3:-3}
command -v vmtouch >/dev/null || { echo "vmtouch is needed (Debian package vmtouch, scripts/setup)"; exit 1; }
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
dir="$work/known"
cd "$dir"

cold() { # wall-clock seconds of a command run over evicted files
  vmtouch -q -e "$dir" >/dev/null
  local s e
  s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f", e - s }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

bytes=$(du -sb --apparent-size "$dir" | cut -f1)
largest=$(find "$dir" -name '*.smc' -printf '%s\n' | sort -n | tail -1)
echo "cold cache, $(awk -v b="$bytes" 'BEGIN { printf "%.0f", b / 1048576 }') MB in $count images; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
bc="" bk="" b1=""
for r in $(seq 1 "$rounds"); do
  ct=$(cold sh -c 'cat ./*.smc > /dev/null')
  k2=$(cold "$work/bin/KestSNES" list nodb)
  k1=$(cold env KEST_THREADS=1 "$work/bin/KestSNES" list nodb)
  bc=$(min "$ct" "$bc"); bk=$(min "$k2" "$bk"); b1=$(min "$k1" "$b1")
  awk -v r="$r" -v ct="$ct" -v k2="$k2" -v k1="$k1" -v l="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
    printf "round %d  cat %6.3fs  KestSNES %6.3fs (ratio %4.2f)  one thread %6.3fs (ratio %4.2f)  load %s\n",
      r, ct, k2, k2 / ct, k1, k1 / ct, l }'
done
awk -v ct="$bc" -v k2="$bk" -v k1="$b1" 'BEGIN {
  printf "best   cat %6.3fs  KestSNES %6.3fs (ratio %4.2f)  one thread %6.3fs (ratio %4.2f)\n", ct, k2, k2 / ct, k1, k1 / ct }'
vmtouch -q -e "$dir" >/dev/null
rss=$({ /usr/bin/time -v "$work/bin/KestSNES" list nodb >/dev/null; } 2>&1 | awk '/Maximum resident/ {print $6}')
awk -v rss="$rss" -v big="$largest" 'BEGIN {
  printf "peak RSS %d KB; three buffers of the largest image %d KB\n", rss, 3 * big / 1024 }'
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
