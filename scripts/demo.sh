#!/usr/bin/env bash
# Builds the demo and runs it; arguments go to the program (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVGADEMO_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
exec build/vgademo "$@"
