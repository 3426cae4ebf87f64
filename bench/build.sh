# Sourced by every benchmark script: one Release build folder, configured the same way for all.
# bench_build <target...> configures it (once) and builds the targets; $build is the folder.
# BENCH_BUILD=<dir> uses another folder as it is configured (configured here only when new).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD:-$top/build/bench}
bench_build() {
  [ -n "${BENCH_BUILD:-}" ] && [ -f "$build/CMakeCache.txt" ] ||
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  # quiet when it builds; the compiler's words when it does not
  if ! cmake --build "$build" --target "$@" -j"$(nproc)" >"$build/bench-build.log" 2>&1; then
    grep -E 'error|FAILED' "$build/bench-build.log" | head -40 >&2
    echo "bench: the build failed (whole output: $build/bench-build.log)" >&2
    return 1
  fi
}
