#!/usr/bin/env bash
# KestSNES `list` over plain images with a cold page cache against `cat` of the same files to
# /dev/null, also cold: with reading overlapped by hashing the ratio comes near 1. The files
# are evicted from the page cache before each run (fadvise DONTNEED through python3, the same
# call `vmtouch -e` makes). Prints the time ratio KestSNES / cat (the target is at most 1.1),
# for the threaded run and the one-thread run (KEST_THREADS=1).
# Usage: bench/scan_cold.sh [work-dir] [images]   (the images of bench/scan_plain.sh; run it first)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${1:-/tmp/kest-bench-plain}
count=${2:-600}
[ -f "$work/known/.done-$count" ] || bash "$top/bench/scan_plain.sh" "$work" "$count" >/dev/null
dir="$work/known"

evict() {
  python3 - "$dir" <<'PY'
import os, sys
d = sys.argv[1]
for n in os.listdir(d):
    p = os.path.join(d, n)
    if os.path.isfile(p):
        fd = os.open(p, os.O_RDONLY)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        os.close(fd)
PY
}

best() { # best of three cold wall-clock times of a command, in seconds
  local b=""
  for _ in 1 2 3; do
    evict
    local s e t
    s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f", e - s }')
    if [ -z "$b" ] || awk -v t="$t" -v b="$b" 'BEGIN { exit !(t < b) }'; then b=$t; fi
  done
  echo "$b"
}

bytes=$(du -sb --apparent-size "$dir" | cut -f1)
ct=$(cd "$dir" && best sh -c 'cat ./*.smc > /dev/null')
k2=$(cd "$dir" && best "$work/bin/KestSNES" list nodb)
k1=$(cd "$dir" && best env KEST_THREADS=1 "$work/bin/KestSNES" list nodb)
awk -v mb="$bytes" -v ct="$ct" -v k2="$k2" -v k1="$k1" 'BEGIN {
  printf "cold %6.0f MB  cat %6.3fs  KestSNES %6.3fs (ratio %4.2f)  one thread %6.3fs (ratio %4.2f)\n",
    mb / 1048576, ct, k2, k2 / ct, k1, k1 / ct }'
