#!/usr/bin/env bash
# Builds the web page (WebAssembly by Debian's emscripten) into
# build/web/page and serves it on http://localhost:8000 (PORT sets another
# port). With --build it only builds.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
ensure_packages "${WASM_PACKAGES[@]}"

build_into build/web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm-web.cmake -DVGADEMO_TESTS=OFF -DVGADEMO_WINDOW=OFF
echo "The page is in build/web/page."
[ "${1:-}" = --build ] && exit 0
# A port that is taken or bad, serve.mjs answers in one line naming PORT.
exec node scripts/serve.mjs build/web/page "${PORT:-8000}"
