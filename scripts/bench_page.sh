#!/usr/bin/env bash
# The web page's figures in Debian's Chromium (bench/page_bench.mjs), against
# the native headless program; then what Asyncify costs the program's own
# work: the headless program under Node.js with the page's JavaScript
# exceptions, built without and with Asyncify, on the cycle of effects.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" emscripten nodejs chromium
command -v npm >/dev/null || ensure_packages npm
export NODE_PATH=/usr/share/nodejs  # Debian's emcc optimises with Node modules from there
mkdir -p build/bench-page
build_headless build/bench-page/native
bash scripts/web.sh --build >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
echo "== the page in Chromium"
VGADEMO_NATIVE="$PWD/build/bench-page/native/vgademo" node bench/page_bench.mjs

echo "== Asyncify's cost, under Node.js"
build_headless build/bench-page/wasm -DCMAKE_TOOLCHAIN_FILE=cmake/wasm-node.cmake
link=$(sed -n 's/^CMAKE_EXE_LINKER_FLAGS:STRING=//p' build/bench-page/wasm/CMakeCache.txt | sed 's/-fwasm-exceptions/-fexceptions/')
build_headless build/bench-page/plain -DCMAKE_TOOLCHAIN_FILE=cmake/wasm-node.cmake -DCMAKE_CXX_FLAGS="-fexceptions -flto" \
  -DCMAKE_EXE_LINKER_FLAGS="$link"
build_headless build/bench-page/asyncify -DCMAKE_TOOLCHAIN_FILE=cmake/wasm-node.cmake -DCMAKE_CXX_FLAGS="-fexceptions -flto" \
  -DCMAKE_EXE_LINKER_FLAGS="$link -sASYNCIFY"
cycle=(--headless --polls-per-hundredth 50 --max-polls 6000000
  --keys "$(seq -s, 500000 500000 5500000 | sed 's/\([0-9]*\)/\1:a/g')")
for variant in plain asyncify; do
  best=0
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    node "build/bench-page/$variant/vgademo.js" "${cycle[@]}"
    best=$(echo "$(date +%s.%N) $start $best" | awk '{r = 6 / ($1 - $2); print (r > $3 ? r : $3)}')
  done
  printf '%-9s %5.2f M polls/s\n' "$variant" "$best"
done
