#!/usr/bin/env bash
# Release build of the SNES normalisation benchmark, over a generated list or the given DAT file.
# Usage: bench/snes_normalise.sh [dat-file]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
bench_build snes_normalise
"$build/bench/snes_normalise" "$@"
