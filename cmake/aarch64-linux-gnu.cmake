# ARM64 Linux with Debian's cross compiler and the arm64 libraries of Debian
# multiarch (libpng-dev:arm64, libgif-dev:arm64), linked statically so that the binary runs
# under qemu-aarch64 with nothing else to find. Headless only.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(PNG_LIBRARY /usr/lib/aarch64-linux-gnu/libpng16.a CACHE FILEPATH "libpng, static")
set(ZLIB_LIBRARY /usr/lib/aarch64-linux-gnu/libz.a CACHE FILEPATH "zlib, static")
set(GIF_LIBRARY /usr/lib/aarch64-linux-gnu/libgif.a CACHE FILEPATH "giflib, static")
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
