#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all once: every figure as a
# ratio to its peers and limits, then each goal met or missed. Arguments go
# to Google Benchmark, e.g. --benchmark_filter=Conversion.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev libpixman-1-dev xvfb xauth xdotool xscreensaver-data
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVGADEMO_TESTS=OFF -DVGADEMO_BENCH=ON >/dev/null
cmake --build build/bench -j "$(nproc)" >/dev/null
exec build/bench/bench/vgademo_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.1 "$@"
