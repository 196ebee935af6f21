#!/usr/bin/env bash
# Builds everything and runs every test, stage by stage: built by g++, once
# more with the software extended precision forced, once built by clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, then its fuzz targets; the
# ARM64 and WebAssembly builds against the native one (scripts/cross.sh), the
# Windows program under wine (scripts/windows.sh), and the web page in
# Debian's Chromium against the native one. The checks of the
# installed files and the Debian package run in the g++ build, the one that is
# shipped. Every stage runs even when one before it failed; a table of the
# stages ends the output, and the status is 1 when any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
ensure_architecture arm64
ensure_packages "${TEST_PACKAGES[@]}"
jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A configuration built into build/NAME and its tests run by ctest; the
# remaining arguments go to ctest.
ctest_stage() {
  local dir=build/$1 compiler=$2 flags=$3
  shift 3
  # shellcheck disable=SC2086  # the flags are words
  cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="$compiler" $flags >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

gcc_stage() { ctest_stage gcc g++ "-DCMAKE_BUILD_TYPE=Release -DVGADEMO_BENCH=ON"; }
# The Wayland window's tests run in the shipped build alone: what they
# check is the window's, the same in every build, and SDL's Wayland driver
# (with libdecor) keeps allocations to the end that the leak checker would
# report as the program's.
soft_stage() { ctest_stage soft g++ "-DCMAKE_BUILD_TYPE=Release -DVGADEMO_SOFT_EXTENDED=ON" -LE 'window|wayland'; }
sanitize_stage() { ctest_stage sanitize clang++-14 "-DVGADEMO_SANITIZE=ON -DVGADEMO_FUZZ=ON" -LE 'package|wayland'; }

# Each fuzz target the sanitizer build made, for FUZZ_SECONDS from its corpus.
fuzz_stage() {
  local binary target found log status=0 ran=0
  for binary in build/sanitize/fuzz/vgademo_fuzz_*; do
    [ -x "$binary" ] || continue
    target=${binary##*/vgademo_fuzz_}
    found=$(mktemp -d)
    log=$(mktemp)
    ran=$((ran + 1))
    if "$binary" -max_total_time="${FUZZ_SECONDS:-30}" -max_len=512 -timeout=10 -print_final_stats=1 "$found" \
      "fuzz/corpus/$target" >"$log" 2>&1; then
      echo "fuzz target $target: passed, $(sed -n 's/^stat::number_of_executed_units: *//p' "$log") runs"
    else
      tail -n 60 "$log"
      echo "fuzz target $target: failed"
      status=1
    fi
    rm -rf "$found" "$log"
  done
  [ "$ran" -gt 0 ] || { echo "no fuzz targets in build/sanitize/fuzz: the sanitizer build did not make them"; return 1; }
  return "$status"
}

cross_stage() { bash scripts/cross.sh; }
windows_stage() { bash scripts/windows.sh --test; }

web_stage() {
  bash scripts/web.sh --build
  cd tests/web
  npm ci --engine-strict --no-audit --no-fund --loglevel=error
  VGADEMO_NATIVE="$PWD/../../build/gcc/vgademo" node --test --test-concurrency=1 --test-reporter=tap
}

# Runs one stage with its output kept, then reads from it how many tests
# passed and failed and which failed.
summary=()
failures=()
totals="0 0"
any_failed=0
run_stage() {
  local name=$1 title=$2 log
  log=$(mktemp)
  echo "== $title"
  local start=$SECONDS status=0
  set +e
  (set -e; "$name"_stage) 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  set -e
  local passed failed names
  read -r passed failed < <(count_tests "$log")
  names=$(failed_tests "$log")
  if [ "$status" -ne 0 ]; then
    any_failed=1
    [ "$failed" -gt 0 ] || failed=1  # a build or a script that failed before its tests counted them
    failures+=("$name: ${names:-status $status, see its output above}")
  fi
  totals="$((${totals% *} + passed)) $((${totals#* } + failed))"
  summary+=("$(printf '%-10s %7s %7s %5dm%02ds' "$name" "$passed" "$failed" $(((SECONDS - start) / 60)) \
    $(((SECONDS - start) % 60)))")
  rm -f "$log"
}

# "PASSED FAILED" from a stage's output: ctest's closing line, node's TAP
# totals, the fuzz targets' lines, the cross comparison's closing line.
count_tests() {
  awk '
    /^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+/ { passed += $NF - $4; failed += $4 }
    /^# pass [0-9]+$/ { passed += $3 } /^# fail [0-9]+$/ { failed += $3 }
    /^fuzz target .*: passed/ { passed++ } /^fuzz target .*: failed$/ { failed++ }
    /^[0-9]+ checks: .* give what the native build gives$/ { passed += $1 }
    /^[0-9]+ of [0-9]+ checks differ from the native build$/ { failed += $1; passed += $3 - $1 }
    END { print passed + 0, failed + 0 }' "$1"
}

# The failed tests' names, on one line.
failed_tests() {
  awk '
    /^The following tests FAILED:/ { listing = 1; next }
    listing && /^[ \t]+[0-9]+ - / { sub(/^[ \t]+[0-9]+ - /, ""); sub(/ \([^()]*\)$/, ""); names = names sep $0; sep = ", "; next }
    { listing = 0 }
    /^[ \t]*not ok [0-9]+ - / { sub(/^[ \t]*not ok [0-9]+ - /, ""); names = names sep $0; sep = ", " }
    /^fuzz target .*: failed$/ { sub(/^fuzz target /, ""); sub(/: failed$/, ""); names = names sep $0; sep = ", " }
    END { print names }' "$1"
}

run_stage gcc "g++, Release as the demo is built: build and test"
run_stage soft "g++ with the software extended precision: build and test (the window's own tests aside)"
run_stage sanitize "clang with AddressSanitizer and UndefinedBehaviorSanitizer: build and test"
run_stage fuzz "fuzzing: each target for ${FUZZ_SECONDS:-30} s from the committed corpus"
run_stage cross "ARM64 and WebAssembly against the native build"
run_stage windows "the Windows program under wine against the native build, its window on Xvfb"
run_stage web "the web page in Chromium, its deterministic runs against the native build"

echo "== summary"
printf '%-10s %7s %7s %9s\n' stage passed failed time
printf '%s\n' "${summary[@]}"
[ "$any_failed" -eq 0 ] || printf 'failed in %s\n' "${failures[@]}"
echo "$totals" | awk '{ printf "total: %d passed, %d failed\n", $1, $2 }'
exit "$any_failed"
