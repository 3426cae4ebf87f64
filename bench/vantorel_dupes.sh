#!/usr/bin/env bash
# The duplicate search (hashing only files that share a size) over three folders against
# jdupes and fdupes, non-recursive, warm page cache. Checks that the groups are the same
# as jdupes finds and prints the time ratios (target: at most 1.2 times jdupes, below fdupes).
# Needs the Debian packages jdupes and fdupes (apt-get install jdupes fdupes).
# Usage: bench/vantorel_dupes.sh [work-dir] [files] [MB]   (default 20000 files, 2048 MB)
set -euo pipefail
export LC_ALL=C
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
work=${1:-/tmp/vantorel-bench-dupes}
files=${2:-20000}
mb=${3:-2048}
for tool in jdupes fdupes; do
  command -v "$tool" >/dev/null || { echo "install $tool: apt-get install jdupes fdupes" >&2; exit 2; }
done
bench_build vantorel_repack_bench
bin="$build/bench/vantorel_repack_bench"

data="$work/data-$files-$mb"
if [ ! -f "$data/.done" ]; then
  rm -rf "$data"
  mkdir -p "$data"
  "$bin" gen-dups "$data" "$files" "$mb" 1
  touch "$data/.done"
fi
dirs=("$data/A" "$data/B" "$data/C")
cat "$data"/A/* "$data"/B/* "$data"/C/* > /dev/null # warm the page cache

best() { # best of three wall-clock times, in seconds; output of the last run in $work/out
  local b=""
  for _ in 1 2 3; do
    local s e t
    s=$(date +%s.%N); "$@" > "$work/out" 2>/dev/null; e=$(date +%s.%N)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f", e - s }')
    if [ -z "$b" ] || awk -v t="$t" -v b="$b" 'BEGIN { exit !(t < b) }'; then b=$t; fi
  done
  echo "$b"
}
groups() { # blank-line separated groups -> one line per group (paths sorted), lines sorted
  local g=() line
  while IFS= read -r line || [ ${#g[@]} -gt 0 ]; do
    if [ -z "$line" ]; then
      [ ${#g[@]} -gt 0 ] && printf '%s\n' "${g[@]}" | sort | paste -sd' '
      g=()
    else
      g+=("$line")
    fi
  done < "$1" | sort
}

rm -f "$work/v.db"
tv=$(best "$bin" dups "$work/v.db" "${dirs[@]}")
sort "$work/out" > "$work/vantorel.groups"
tj=$(best jdupes -q "${dirs[@]}")
groups "$work/out" > "$work/jdupes.groups"
tf=$(best fdupes -q "${dirs[@]}")
if cmp -s "$work/vantorel.groups" "$work/jdupes.groups"; then same=yes; else same=NO; fi
bytes=$(du -sb --apparent-size "$data" | cut -f1)
awk -v mb="$bytes" -v n="$(wc -l < "$work/vantorel.groups")" -v v="$tv" -v j="$tj" -v f="$tf" -v same="$same" -v files="$files" 'BEGIN {
  printf "%d files, %.0f MB, %d groups, same groups as jdupes: %s\n", files, mb / 1048576, n, same
  printf "vantorel %.3fs  jdupes %.3fs  fdupes %.3fs  vantorel/jdupes %.2f (<= 1.2)  vantorel/fdupes %.2f (< 1)\n",
    v, j, f, v / j, v / f }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"
