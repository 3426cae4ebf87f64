# Sourced by every benchmark script: one Release build folder, configured the same way for all.
# bench_build <target...> configures it (once) and builds the targets; $build is the folder.
# BENCH_BUILD=<dir> uses another folder as it is configured (configured here only when new).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD:-$top/build/bench}
bench_build() {
  [ -n "${BENCH_BUILD:-}" ] && [ -f "$build/CMakeCache.txt" ] ||
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" --target "$@" -j"$(nproc)" >/dev/null
}
