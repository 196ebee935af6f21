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
. scripts/lib.sh
ensure_architecture arm64
ensure_packages "${CROSS_PACKAGES[@]}"
arm64_run=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
headless=(-DVGADEMO_TESTS=OFF -DVGADEMO_WINDOW=OFF)

echo "== native, ARM64 and WebAssembly headless builds"
build_into build/cross/native "${headless[@]}"
build_into build/aarch64 "${headless[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
build_into build/wasm "${headless[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/wasm-node.cmake

echo "== the hard cases of the arithmetic on each target"
table=tests/arithmetic/hard_cases.txt
"${arm64_run[@]}" build/aarch64/tests/arithmetic/vgademo_check_table "$table" | sed 's/^/arm64: /'
node build/wasm/tests/arithmetic/vgademo_check_table.js "$table" | sed 's/^/wasm: /'

echo "== replays, random key scripts and refusals against the native build"
python3 tests/cross/compare_runs.py --native build/cross/native/vgademo --random "${RANDOM_RUNS:-60}" \
  --target arm64 "${arm64_run[*]} build/aarch64/vgademo" --target wasm "node build/wasm/vgademo.js"

echo "== speed on the cycle of the twelve effects, the clock moving"
cycle_arguments 100000
for target in "native:build/cross/native/vgademo" "arm64:${arm64_run[*]} build/aarch64/vgademo" \
  "wasm:node build/wasm/vgademo.js"; do
  start=$(date +%s.%N)
  ${target#*:} "${CYCLE[@]}"
  echo "${target%%:*} $(date +%s.%N) $start" | awk -v polls=$((12 * 100000)) \
    '{printf "%-6s %5.2f M polls/s\n", $1, polls / 1e6 / ($2 - $3)}'
done
