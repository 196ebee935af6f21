#!/usr/bin/env bash
# Builds the headless program for ARM64 (run under qemu-aarch64) and for
# WebAssembly (run by Node.js) and checks that each computes exactly what the
# native build computes: the table of hard cases of the arithmetic on the
# target, then every recorded replay, a batch of random key scripts and the
# refusals, and those runs saved by the native build (--save-run) and played
# back (--play), compared with the native build (status, report and messages
# byte for byte, screenshot pixels and palette). Last, the speed of each on the
# cycle of effects. RANDOM_RUNS sets the size of the batch (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_architecture arm64
ensure_packages "${BUILD_PACKAGES[@]}" python3 g++-aarch64-linux-gnu qemu-user libpng-dev:arm64 libgif-dev:arm64 \
  emscripten nodejs
jobs=$(nproc)
arm64_run=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
export NODE_PATH=/usr/share/nodejs  # Debian's emcc optimises with Node modules from there

build() {  # build directory, then CMake options
  local dir=$1
  shift
  if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVGADEMO_TESTS=OFF -DVGADEMO_WINDOW=OFF "$@" >"$dir.log" 2>&1 ||
    ! cmake --build "$dir" -j "$jobs" >>"$dir.log" 2>&1; then
    tail -n 40 "$dir.log" >&2
    echo "cross.sh: the build in $dir failed (the whole log: $dir.log)" >&2
    exit 1
  fi
}

echo "== native, ARM64 and WebAssembly headless builds"
mkdir -p build/cross
build build/cross/native
build build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
build build/wasm -DCMAKE_TOOLCHAIN_FILE=cmake/wasm-node.cmake

echo "== the hard cases of the arithmetic on each target"
table=tests/arithmetic/hard_cases.txt
"${arm64_run[@]}" build/aarch64/tests/arithmetic/vgademo_check_table "$table" | sed 's/^/arm64: /'
node build/wasm/tests/arithmetic/vgademo_check_table.js "$table" | sed 's/^/wasm: /'

echo "== replays, random key scripts and refusals against the native build"
python3 tests/cross/compare_runs.py --native build/cross/native/vgademo --random "${RANDOM_RUNS:-60}" \
  --target arm64 "${arm64_run[*]} build/aarch64/vgademo" --target wasm "node build/wasm/vgademo.js"

echo "== speed on the cycle of the twelve effects, the clock moving"
cycle=(--headless --polls-per-hundredth 50 --max-polls 1200000
  --keys "$(seq -s, 100000 100000 1100000 | sed 's/\([0-9]*\)/\1:a/g')")
for target in "native:build/cross/native/vgademo" "arm64:${arm64_run[*]} build/aarch64/vgademo" \
  "wasm:node build/wasm/vgademo.js"; do
  start=$(date +%s.%N)
  ${target#*:} "${cycle[@]}"
  echo "${target%%:*} $(date +%s.%N) $start" | awk '{printf "%-6s %5.2f M polls/s\n", $1, 1.2 / ($2 - $3)}'
done
