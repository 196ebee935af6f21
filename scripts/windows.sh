#!/usr/bin/env bash
# Builds the Windows program with Debian's mingw-w64: build/windows/vgademo.exe,
# linked statically so that it needs no DLL but Windows's own. With --test it
# then checks it under wine: the table of hard cases of the arithmetic, and
# every command line scripts/cross.sh compares for the other targets
# (recorded replays, random key scripts, refusals, their saved runs played
# back) against the native headless build, byte for byte; then the window on
# a private X server (tests/windows/). RANDOM_RUNS sets the size of the batch
# of random key scripts (default 60). With --bench it measures instead the
# CPU share of its window at classic speed against the native window's
# (bench/windows_share.py, for bench/RESULTS.md).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
testing=0 benching=0
case "${1:-}" in
  "") ;;
  --test) testing=1 ;;
  --bench) benching=1 ;;
  *) echo "usage: bash scripts/windows.sh [--test | --bench]" >&2; exit 2 ;;
esac
ensure_packages "${WINDOWS_PACKAGES[@]}"

# The DLLs a Windows program may take: the system's own, never one that
# would have to travel beside it (the compiler's runtimes).
SYSTEM_DLLS="kernel32.dll user32.dll gdi32.dll msvcrt.dll ole32.dll shell32.dll advapi32.dll"

# The program and the screensaver with their packages, and with --test the
# test probes beside them.
build_program() {
  echo "== the Windows program, built by mingw-w64"
  build_into build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVGADEMO_TESTS=OFF \
    -DVGADEMO_WINDOWS_PROBE="$([ "$testing" = 1 ] && echo ON || echo OFF)"
  # The version Explorer shows is the project's.
  local version file dll status=0
  version=$(sed -n 's/^project(vgademo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  for file in build/windows/vgademo.exe build/windows/vgademo.scr; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z'); do
      [[ " $SYSTEM_DLLS " == *" $dll "* ]] || { echo "$file takes $dll, which is not Windows's own" >&2; status=1; }
    done
    python3 -c 'import re, sys; data = open(sys.argv[1], "rb").read()  # the value after its name, padded to 32 bits
key, value = ("ProductVersion\0".encode("utf-16-le"), sys.argv[2].encode("utf-16-le"))
sys.exit(not re.search(re.escape(key) + b"(\0\0)?" + re.escape(value) + b"\0\0", data))' "$file" "$version" ||
      { echo "$file carries no version resource of $version" >&2; status=1; }
    [ "$status" -eq 0 ] || return 1
    echo "$file: $(stat -c %s "$file") bytes, version $version, only Windows's own DLLs"
  done
}

# A wine prefix of its own for the checks, made from nothing and removed at
# the end; wine's windows are unmanaged, so that none waits on a window
# manager to go.
start_wine() {
  scratch=$(mktemp -d /tmp/vgademo_wine_XXXXXX)
  export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
  wineboot --init >"$scratch/wineboot.log" 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
}

compare_headless() {
  echo "== the hard cases of the arithmetic under wine"
  wine build/windows/tests/arithmetic/vgademo_check_table.exe tests/arithmetic/hard_cases.txt | sed 's/^/windows: /'
  echo "== replays, random key scripts and refusals under wine against the native build"
  build_into build/cross/native -DVGADEMO_TESTS=OFF
  python3 tests/cross/compare_runs.py --native build/cross/native/vgademo --random "${RANDOM_RUNS:-60}" \
    --target windows "wine build/windows/vgademo.exe" --windows windows
}

window_tests() {
  echo "== the window under wine on Xvfb"
  python3 tests/windows/window_test.py build/windows
}

# The native window beside the Windows one, built where the g++ stage builds it.
cpu_share() {
  echo "== the window's CPU share at classic speed, under wine and on Linux"
  build_into build/gcc -DVGADEMO_BENCH=ON -- --target vgademo vgademo_window
  python3 bench/windows_share.py build/gcc/vgademo build/windows/vgademo.exe "${SHARE_SECONDS:-60}"
}

# The screensaver and the installer under wine, in the same prefix.
saver_tests() {
  echo "== the screensaver and the installer under wine"
  bash tests/windows/saver_test.sh build/windows --prefix "$WINEPREFIX"
}

build_program
if [ "$testing" = 1 ]; then
  start_wine
  compare_headless
  window_tests
  saver_tests
elif [ "$benching" = 1 ]; then
  start_wine
  cpu_share
fi
