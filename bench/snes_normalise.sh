#!/usr/bin/env bash
# Release build of the SNES normalisation benchmark, over a generated list or the given DAT file.
# Usage: bench/snes_normalise.sh [dat-file]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$top/build/bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target snes_normalise -j2 >/dev/null
"$build/bench/snes_normalise" "$@"
