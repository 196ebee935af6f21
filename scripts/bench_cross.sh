#!/usr/bin/env bash
# The WebAssembly build under Node.js against the native build on the
# headless cycle of the twelve effects, side by side in one run
# (bench/cross_speed.py): the short cycle that scripts/cross.sh runs, start-up
# included, and one five times as long.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WASM_PACKAGES[@]}" python3
headless=(-DVGADEMO_TESTS=OFF -DVGADEMO_WINDOW=OFF)
build_into build/bench-cross/native "${headless[@]}" -- --target vgademo
build_into build/bench-cross/wasm "${headless[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/wasm-node.cmake -- --target vgademo
for polls in 1200000 6000000; do
  python3 bench/cross_speed.py --polls "$polls" --goal wasm/native=0.6 native:build/bench-cross/native/vgademo \
    "wasm:node build/bench-cross/wasm/vgademo.js"
done
