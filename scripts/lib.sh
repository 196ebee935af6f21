# shellcheck shell=bash
# Sourced by the scripts: the Debian packages they need and how they are
# installed, the emscripten environment, a quiet build into a folder, and the
# headless cycle the speed figures time.

# What every build needs: the compiler, CMake and the libraries the program
# links (FFmpeg's for video: pkg-config finds them).
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev
  libwayland-dev libpng-dev libgif-dev libavcodec-dev libavformat-dev libavutil-dev)
# What making the Debian package needs: dpkg-shlibdeps finds its dependencies,
# and CPack tells binaries by `file`.
PACKAGE_PACKAGES=(dpkg-dev file)
# What checking the installed files and the package needs besides (python3
# reads the screensaver's settings).
PACKAGE_CHECK_PACKAGES=("${PACKAGE_PACKAGES[@]}" desktop-file-utils appstream lintian groff-base man-db python3)
# The WebAssembly builds and Node.js to run them and serve the page.
WASM_PACKAGES=(cmake make emscripten nodejs)
# The ARM64 and WebAssembly builds checked against the native one.
CROSS_PACKAGES=("${BUILD_PACKAGES[@]}" "${WASM_PACKAGES[@]}" python3 g++-aarch64-linux-gnu qemu-user libpng-dev:arm64
  libgif-dev:arm64)
# The Windows program, built by mingw-w64's -posix compiler alone (its
# binutils check the DLLs it takes), and its checks under 64-bit wine: the
# native build beside it, wine's window on Xvfb, keys typed by xdotool and
# the screen read back by xwd; the installer (nsis) and the zip; the
# screensaver's checks, which compare the screen's colours (imagemagick),
# colour the root (xsetroot) and give it two monitors (Xephyr).
WINDOWS_PACKAGES=("${BUILD_PACKAGES[@]}" g++-mingw-w64-x86-64-posix wine wine64 python3 xvfb xauth xdotool x11-apps
  nsis zip imagemagick x11-xserver-utils xserver-xephyr)
# Debian's Node.js comes without npm; a Node.js from elsewhere brings its own,
# which Debian's npm package would conflict with.
NPM_PACKAGES=()
command -v npm >/dev/null || NPM_PACKAGES=(npm)
# Every test: the sanitizer build (llvm-14 brings the symbolizer, which
# turns a sanitizer's report into function, file and line), the benchmarks,
# the real window under Xvfb with a window manager, the real screensaver and
# screen locker, two monitors under Xephyr and a change of mode by xrandr
# (x11-xserver-utils), getfacl and setfacl (acl) for outputs saved with their
# access lists, ffmpeg to read the videos back, the package checks, the page
# in Debian's Chromium, the window under Wayland compositors (weston, sway,
# with grim and wtype, and the title bar SDL draws through libdecor's plugin,
# which apt brings only as a recommendation), and the Windows program under wine.
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" "${PACKAGE_CHECK_PACKAGES[@]}" "${CROSS_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" clang-14
  libclang-rt-14-dev llvm-14 libgtest-dev libbenchmark-dev libpixman-1-dev xvfb xauth xdotool x11-apps x11-xkb-utils
  openbox xscreensaver xsecurelock xserver-xephyr x11-xserver-utils acl ffmpeg chromium weston sway grim wtype
  libdecor-0-plugin-1-cairo "${NPM_PACKAGES[@]}")

# Debian's emcc optimises with Node.js modules from there.
export NODE_PATH=/usr/share/nodejs

# Installs the Debian packages named in "$@" that are missing: as root it says
# how many, what they fetch and take on disk, then installs them, apt's own
# output kept in a log; otherwise, or when apt fails, it prints the one line
# to run and returns 1.
ensure_packages() {
  local missing=() package
  for package in "$@"; do
    [[ " ${missing[*]} " == *" $package "* ]] && continue
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local line="apt-get install --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Install them with:" >&2
    if command -v sudo >/dev/null; then echo "  sudo $line" >&2; else echo "  su -c 'apt-get update && $line'" >&2; fi
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  local log plan
  log=$(mktemp /tmp/vgademo_apt_XXXXXX.log)
  # apt's plan, answered no: what it fetches and what it takes on disk.
  if LC_ALL=C apt-get update -q >"$log" 2>&1 &&
    plan=$(LC_ALL=C apt-get install --assume-no --no-install-recommends "${missing[@]}" 2>&1; true) &&
    grep -q '^After this operation' <<<"$plan"; then
    awk -v asked="${#missing[@]}" -v names="${missing[*]}" '
      / newly installed, / { n = $3 } /^Need to get / { fetch = $4 " " $5 }
      /^After this operation, / { disk = $4 " " $5 }
      END { printf "Installing %d missing Debian packages (%d with what they need: %s to fetch, %s of disk): %s\n",
                   asked, n, fetch, disk, names }' <<<"$plan"
    LC_ALL=C apt-get install -y -q --no-install-recommends "${missing[@]}" >>"$log" 2>&1 && rm -f "$log" && return 0
  fi
  grep -E '^(E|W): ' <<<"${plan:-}" >>"$log"
  grep -E '^(E|W): ' "$log" >&2 || tail -n 20 "$log" >&2
  echo "The Debian packages could not be installed (apt's output: $log). Install them by hand with:" >&2
  echo "  apt-get update && $line" >&2
  return 1
}

# Lets Debian install another architecture's libraries beside the native ones
# (multiarch, e.g. arm64 for libpng-dev:arm64): added as root, or the exact
# commands printed. The package lists are fetched by ensure_packages.
ensure_architecture() {
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Adding the Debian architecture $1"
    dpkg --add-architecture "$1"
  else
    echo "Debian does not install $1 packages here yet. Allow it with:" >&2
    echo "  sudo dpkg --add-architecture $1 && sudo apt-get update" >&2
    return 1
  fi
}

# Configures and builds into a folder, the output kept in FOLDER.log; on a
# failure it shows the log's end and returns 1. Arguments: the folder, then
# CMake options, then optionally -- and the build's own options (--target).
build_into() {
  local dir=$1 configure=() options=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
  [ $# -gt 0 ] && shift && options=("$@")
  mkdir -p "$(dirname "$dir")"
  if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "${configure[@]}" >"$dir.log" 2>&1 ||
    ! cmake --build "$dir" -j "$(nproc)" "${options[@]}" >>"$dir.log" 2>&1; then
    tail -n 40 "$dir.log" >&2
    echo "$(basename "$0"): the build in $dir failed (the whole log: $dir.log)" >&2
    return 1
  fi
}

# The headless run through the cycle of the twelve effects, a key every STEP
# polls and 50 polls a hundredth, into the array CYCLE: 12 * STEP polls.
cycle_arguments() {
  local step=$1
  CYCLE=(--headless --polls-per-hundredth 50 --max-polls $((12 * step))
    --keys "$(seq -s, "$step" "$step" $((11 * step)) | sed 's/\([0-9]*\)/\1:a/g')")
}
