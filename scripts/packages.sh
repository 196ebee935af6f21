# Sourced by the demo and test scripts: installs the Debian packages named in
# "$@" that are missing (as root), or prints the exact line to install them.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}" || {
      echo "Installing the packages failed." >&2
      return 1
    }
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}

# What every build needs: the compiler, CMake and the libraries the program
# links (FFmpeg's for video: pkg-config finds them).
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libx11-dev libxext-dev libpng-dev libgif-dev libavcodec-dev libavformat-dev
  libavutil-dev)

# What making the Debian package needs: dpkg-shlibdeps finds its dependencies,
# and CPack tells binaries by `file`.
PACKAGE_PACKAGES=(dpkg-dev file)
# What checking the installed files and the package needs besides (python3
# reads the screensaver's settings).
PACKAGE_CHECK_PACKAGES=("${PACKAGE_PACKAGES[@]}" desktop-file-utils appstream lintian groff-base man-db python3)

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

# Builds the headless program alone in Release into the build directory
# "$1", with the CMake options that follow (a toolchain file, say); the whole
# log in "$1.log", its end shown when the build fails.
build_headless() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVGADEMO_TESTS=OFF -DVGADEMO_WINDOW=OFF "$@" >"$dir.log" 2>&1 &&
    cmake --build "$dir" -j "$(nproc)" --target vgademo >>"$dir.log" 2>&1 || { tail -n 40 "$dir.log" >&2; exit 1; }
}
