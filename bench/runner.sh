#!/usr/bin/env bash
# The auditor runner, started from the window (Release, under Xvfb when available), over a folder
# of SNES images the known-image list knows, packing them into sets of five; against running
# KestSNES by hand in a copy of the same folder and packing the same sets with 7zz, same switches.
# Prints both times and the ratio (runner / by hand; the target is at most 1.1) and the load.
# Usage: bench/runner.sh [work-dir] [images] [7z switches] [screenshot.png]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
work=${1:-/tmp/kest-bench-runner}
count=${2:-500}
switches=${3:-a -t7z -mx1 -mmt2}
shot=${4:-}
bench_build KestSNES bench_fixtures vantorel_runner_bench

app="$work/app"
kest="$app/UTILS/KestTools/KestSNES"
mkdir -p "$kest" "$app/LOG" "$app/DB" "$work/src"
install -m 755 "$build/kesttools/KestSNES" "$kest/KestSNES"
install -m 755 "$top/kesttools/help" "$kest/help"
printf '[SNES]\nEXT=.smc\nDatFile=bench.dat\n' > "$kest/KestInfo.cfg"
if [ ! -f "$work/src/.done-$count" ]; then
  rm -f "$work"/src/*
  "$build/bench/bench_fixtures" packable "$work/src" "$count" 3 "$kest/bench.dat"
  touch "$work/src/.done-$count"
fi
# sets of five known images each, as the set list names them
for ((i = 0; i < count; i++)); do
  printf 'Bench Set %03d\tBench Image %05d (U)\n' $((i / 5)) "$i"
done > "$work/sets.tsv"

fresh() { rm -rf "$1"; mkdir -p "$1"; cp "$work"/src/*.smc "$1"/; sync; cat "$1"/*.smc > /dev/null; }

by_hand() { # the auditor, then every set packed from the rename folder, then the reports moved
  local dir=$1
  (cd "$dir" && "$kest/KestSNES" rename changes nodb > /dev/null 2>&1)
  local set members=() cur=""
  while IFS=$'\t' read -r set member; do
    if [ "$set" != "$cur" ] && [ ${#members[@]} -gt 0 ]; then
      (cd "$dir/SNESRen" && 7zz $switches "$dir/$cur.7z" "${members[@]}" > /dev/null && rm -f "${members[@]}")
      members=()
    fi
    cur=$set
    members+=("$member.smc")
  done < "$work/sets.tsv"
  [ ${#members[@]} -gt 0 ] && (cd "$dir/SNESRen" && 7zz $switches "$dir/$cur.7z" "${members[@]}" > /dev/null && rm -f "${members[@]}")
  mkdir -p "$work/handlog" && mv "$dir"/*.txt "$work/handlog/"
  rmdir "$dir/SNESRen"
}

run_gui() {
  if command -v xvfb-run > /dev/null; then
    xvfb-run -a -s "-screen 0 1400x900x24" "$@"
  else
    QT_QPA_PLATFORM=offscreen "$@"
  fi
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
fresh "$work/hand"
s=$(date +%s.%N); by_hand "$work/hand"; e=$(date +%s.%N)
hand=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", e - s }')
echo "by hand: $hand s, $(ls "$work/hand"/*.7z | wc -l) archives"

fresh "$work/roms"
out=$(run_gui "$build/bench/vantorel_runner_bench" "$app" "$work/roms" "$work/sets.tsv" "$switches" $shot)
echo "$out"
runner=$(echo "$out" | awk '/^runner/ { print $2 }')
echo "runner: $runner s, $(ls "$work/roms"/*.7z | wc -l) archives"
# the same archives with the same members
for a in "$work/hand"/*.7z; do
  b="$work/roms/$(basename "$a")"
  if [ "$(7zz l -ba -slt "$a" | grep -E '^(Path|CRC) =' | sort)" != "$(7zz l -ba -slt "$b" | grep -E '^(Path|CRC) =' | sort)" ]; then
    echo "differs: $(basename "$a")"; exit 1
  fi
done
awk -v r="$runner" -v h="$hand" 'BEGIN { printf "ratio runner / by hand: %.3f (target at most 1.1)\n", r / h }'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
