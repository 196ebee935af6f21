#!/usr/bin/env bash
# Builds the web page (WebAssembly by Debian's emscripten) into
# build/web/page and serves it on http://localhost:8000 (PORT sets another
# port). With --build it only builds.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages cmake make emscripten nodejs
export NODE_PATH=/usr/share/nodejs  # Debian's emcc optimises with Node modules from there

log=build/web.log
mkdir -p build
if ! cmake -S . -B build/web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm-web.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVGADEMO_TESTS=OFF -DVGADEMO_WINDOW=OFF >"$log" 2>&1 || ! cmake --build build/web -j "$(nproc)" >>"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "web.sh: the page's build failed (the whole log: $log)" >&2
  exit 1
fi
echo "The page is in build/web/page."
[ "${1:-}" = --build ] && exit 0
exec node scripts/serve.mjs build/web/page "${PORT:-8000}"
