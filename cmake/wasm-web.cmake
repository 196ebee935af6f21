# WebAssembly for the web page, with Debian's emscripten: the page's
# platform waits by giving the browser its turn (Asyncify), which cannot
# unwind through WebAssembly's own exceptions in this emscripten, so the run's
# endings are JavaScript exceptions here. No emscripten ports: they would be
# downloaded. The page's own link options are on its target (CMakeLists.txt).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -flto")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -flto")
set(VGADEMO_PAGE ON CACHE BOOL "Build the web page instead of the program")
