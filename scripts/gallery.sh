#!/usr/bin/env bash
# Renders the gallery into docs/gallery/ (a still and a looping clip of every
# effect and a contact sheet) and the icons into packaging/icons/, all from
# headless runs, so the same program always makes the same files. "--check"
# compares instead of writing.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}" python3
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVGADEMO_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target vgademo >/dev/null
python3 scripts/gallery.py build/vgademo docs/gallery "$@"
python3 scripts/icons.py build/vgademo packaging/icons "$@"
