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
mkdir -p build/bench-cross
build_headless build/bench-cross/native
build_headless build/bench-cross/wasm -DCMAKE_TOOLCHAIN_FILE=cmake/wasm-node.cmake
for polls in 1200000 6000000; do
  python3 bench/cross_speed.py --polls "$polls" --goal wasm/native=0.6 native:build/bench-cross/native/vgademo \
    "wasm:node build/bench-cross/wasm/vgademo.js"
done
