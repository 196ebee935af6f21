#!/usr/bin/env bash
# Builds everything and runs every test: once built by g++, once more with
# the software extended precision forced, once built by clang under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the ARM64 and
# WebAssembly builds against the native one (scripts/cross.sh), and the web
# page in Debian's Chromium against the native one. The checks of
# the installed files and the Debian package run in the g++ build, the one
# that is shipped.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" python3 clang-14 libclang-rt-14-dev libgtest-dev libbenchmark-dev libpixman-1-dev \
  xvfb xauth xdotool x11-apps x11-xkb-utils openbox xscreensaver acl ffmpeg "${PACKAGE_CHECK_PACKAGES[@]}"
jobs=$(nproc)

echo "== g++, Release as the demo is built: build and test"
cmake -S . -B build/gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release -DVGADEMO_BENCH=ON >/dev/null
cmake --build build/gcc -j "$jobs"
ctest --test-dir build/gcc --output-on-failure -j "$jobs"

echo "== g++ with the software extended precision: build and test (the window's own tests aside)"
cmake -S . -B build/soft -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release -DVGADEMO_SOFT_EXTENDED=ON >/dev/null
cmake --build build/soft -j "$jobs"
ctest --test-dir build/soft --output-on-failure -j "$jobs" -LE window

echo "== clang with AddressSanitizer and UndefinedBehaviorSanitizer: build and test"
cmake -S . -B build/sanitize -DCMAKE_CXX_COMPILER=clang++-14 -DVGADEMO_SANITIZE=ON -DVGADEMO_FUZZ=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -LE package

echo "== fuzzing: each target for ${FUZZ_SECONDS:=30} s from the committed corpus"
for target in key_script command_line drawing replay; do
  found=$(mktemp -d)
  log=$(mktemp)
  status=0
  build/sanitize/fuzz/vgademo_fuzz_$target -max_total_time="$FUZZ_SECONDS" -max_len=512 -timeout=10 \
    -print_final_stats=1 "$found" fuzz/corpus/$target >"$log" 2>&1 || status=$?
  grep -E '^stat::number_of_executed_units' "$log" | sed "s/^/$target: /" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log" >&2
    echo "fuzz target $target failed (status $status)" >&2
    exit 1
  fi
  rm -rf "$found" "$log"
done

echo "== ARM64 and WebAssembly against the native build"
bash scripts/cross.sh

echo "== the web page in Chromium, its deterministic runs against the native build"
ensure_packages chromium
command -v npm >/dev/null || ensure_packages npm
bash scripts/web.sh --build
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error &&
  VGADEMO_NATIVE="$PWD/../../build/gcc/vgademo" node --test --test-concurrency=1)
