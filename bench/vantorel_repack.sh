#!/usr/bin/env bash
# Repack To 7z of zip archives against a shell loop doing `7zz x` and `7zz a` with the same
# switches per archive (target: at most 1.1 times the loop). Repack To 7z also tests every
# new archive (`7zz t`) before a source may go; the loop does not.
# Usage: bench/vantorel_repack.sh [work-dir] [archives] [KB per archive]   (default 200, 256)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
work=${1:-/tmp/vantorel-bench-repack}
count=${2:-200}
kb=${3:-256}
bench_build vantorel_repack_bench
bin="$build/bench/vantorel_repack_bench"
switches=${SWITCHES:-"a -m0=lzma2 -t7z -mx9 -mmt$(nproc) -md=256m"}

src="$work/src-$count-$kb"
if [ ! -f "$src/.done" ]; then
  rm -rf "$src"
  "$bin" gen-zips "$src" "$count" "$kb"
  touch "$src/.done"
fi
cat "$src"/*.zip > /dev/null

loop() {
  local out=$1 tmp=$1/TEMP
  mkdir -p "$tmp"
  for z in "$src"/*.zip; do
    local n
    n=$(basename "$z" .zip)
    7zz x -y -bd -o"$tmp" "$z" > /dev/null
    # shellcheck disable=SC2086
    7zz $switches "$out/$n.7z" "$tmp/*" > /dev/null
    rm -rf "${tmp:?}"/*
  done
  rmdir "$tmp"
}

rm -rf "$work/a" "$work/b"; mkdir -p "$work/a" "$work/b"
s=$(date +%s.%N); loop "$work/a"; e=$(date +%s.%N)
tl=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", e - s }')
s=$(date +%s.%N); "$bin" repack "$src" "$work/b" "$switches"; e=$(date +%s.%N)
tv=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", e - s }')
na=$(find "$work/a" -name '*.7z' | wc -l); nb=$(find "$work/b" -name '*.7z' | wc -l)
awk -v l="$tl" -v v="$tv" -v na="$na" -v nb="$nb" -v n="$count" -v kb="$kb" 'BEGIN {
  printf "%d zips of about %d KB: shell loop %.2fs (%d archives)  Repack To 7z %.2fs (%d archives)  ratio %.2f (<= 1.1)\n",
    n, kb * 1.25, l, na, v, nb, v / l }'
echo "switches: $switches"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"
