#!/usr/bin/env bash
# Builds the headless program for ARM64 (run under qemu-aarch64) and checks
# that it computes exactly what the native build computes: the table of hard
# cases of the arithmetic on the target, then every recorded replay, a batch
# of random key scripts and the refusals, compared with the native build
# (report and messages byte for byte, screenshot pixels and palette).
# RANDOM_RUNS sets the size of the batch (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_architecture arm64
ensure_packages "${BUILD_PACKAGES[@]}" python3 g++-aarch64-linux-gnu qemu-user libpng-dev:arm64 libgif-dev:arm64
jobs=$(nproc)
arm64_run=(qemu-aarch64 -L /usr/aarch64-linux-gnu)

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

echo "== native and ARM64 headless builds"
mkdir -p build/cross
build build/cross/native
build build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake

echo "== the hard cases of the arithmetic on each target"
"${arm64_run[@]}" build/aarch64/tests/arithmetic/vgademo_check_table tests/arithmetic/hard_cases.txt | sed 's/^/arm64: /'

echo "== replays, random key scripts and refusals against the native build"
python3 tests/cross/compare_runs.py --native build/cross/native/vgademo --random "${RANDOM_RUNS:-60}" \
  --target arm64 "${arm64_run[*]} build/aarch64/vgademo"
