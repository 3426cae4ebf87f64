#!/usr/bin/env bash
# Release build of the lookup benchmark, run over the generated list and the given DAT files.
# Usage: bench/known_lookup.sh [dat-file ...]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$top/build/bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target known_lookup -j2 >/dev/null
"$build/bench/known_lookup" "$@"
