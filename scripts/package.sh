#!/usr/bin/env bash
# Builds the Debian package in Release: build/package/vgademo_<version>_<arch>.deb.
# Install it with: apt-get install ./build/package/vgademo_*.deb (as root; sudo before it otherwise)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DVGADEMO_TESTS=OFF >/dev/null
cmake --build build/package -j "$(nproc)" >/dev/null
cpack --config build/package/CPackConfig.cmake -B build/package
