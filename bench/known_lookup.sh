#!/usr/bin/env bash
# Release build of the lookup benchmark, run over the generated list and the given DAT files.
# Usage: bench/known_lookup.sh [dat-file ...]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
bench_build known_lookup
"$build/bench/known_lookup" "$@"
