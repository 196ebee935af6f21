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
port=${PORT:-8000}
# Something answering on the port already: say so, and how to pick another.
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "web.sh: port $port is taken; serve on another with, e.g., PORT=8080 bash scripts/web.sh" >&2
  exit 1
fi
exec node scripts/serve.mjs build/web/page "$port"
