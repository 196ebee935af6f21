#!/usr/bin/env bash
# The WebAssembly build under Node.js against the native build on the
# headless cycle of the twelve effects, side by side in one run
# (bench/cross_speed.py): the short cycle that scripts/cross.sh runs, start-up
# included, and one five times as long.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" python3 emscripten nodejs
export NODE_PATH=/usr/share/nodejs  # Debian's emcc optimises with Node modules from there
jobs=$(nproc)

build() {  # build directory, then CMake options
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVGADEMO_TESTS=OFF -DVGADEMO_WINDOW=OFF "$@" >"$dir.log" 2>&1 &&
    cmake --build "$dir" -j "$jobs" --target vgademo >>"$dir.log" 2>&1 || { tail -n 40 "$dir.log" >&2; exit 1; }
}

mkdir -p build/bench-cross
build build/bench-cross/native
build build/bench-cross/wasm -DCMAKE_TOOLCHAIN_FILE=cmake/wasm-node.cmake
for polls in 1200000 6000000; do
  python3 bench/cross_speed.py --polls "$polls" --goal wasm=0.6 native:build/bench-cross/native/vgademo \
    "wasm:node build/bench-cross/wasm/vgademo.js"
done
