#!/usr/bin/env bash
# The web page's figures in Debian's Chromium (bench/page_bench.mjs), against
# the native headless program; then what Asyncify costs the program's own
# work: the headless program under Node.js with the page's JavaScript
# exceptions, built without and with Asyncify, on the cycle of effects.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WASM_PACKAGES[@]}" chromium "${NPM_PACKAGES[@]}"
headless=(-DVGADEMO_TESTS=OFF -DVGADEMO_WINDOW=OFF)

build_into build/bench-page/native "${headless[@]}" -- --target vgademo
bash scripts/web.sh --build >/dev/null
(cd tests/web && npm ci --engine-strict --no-audit --no-fund --loglevel=error)
echo "== the page in Chromium"
VGADEMO_NATIVE="$PWD/build/bench-page/native/vgademo" node bench/page_bench.mjs

echo "== Asyncify's cost, under Node.js"
wasm=("${headless[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/wasm-node.cmake)
build_into build/bench-page/wasm "${wasm[@]}" -- --target vgademo
link=$(sed -n 's/^CMAKE_EXE_LINKER_FLAGS:STRING=//p' build/bench-page/wasm/CMakeCache.txt | sed 's/-fwasm-exceptions/-fexceptions/')
build_into build/bench-page/plain "${wasm[@]}" -DCMAKE_CXX_FLAGS="-fexceptions -flto" -DCMAKE_EXE_LINKER_FLAGS="$link" \
  -- --target vgademo
build_into build/bench-page/asyncify "${wasm[@]}" -DCMAKE_CXX_FLAGS="-fexceptions -flto" \
  -DCMAKE_EXE_LINKER_FLAGS="$link -sASYNCIFY" -- --target vgademo
cycle_arguments 500000
for variant in plain asyncify; do
  best=0
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    node "build/bench-page/$variant/vgademo.js" "${CYCLE[@]}"
    best=$(echo "$(date +%s.%N) $start $best" | awk '{r = 6 / ($1 - $2); print (r > $3 ? r : $3)}')
  done
  printf '%-9s %5.2f M polls/s\n' "$variant" "$best"
done
