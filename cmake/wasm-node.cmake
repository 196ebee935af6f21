# WebAssembly with Debian's emscripten, run by Node.js: one .js file with the
# module inside (a separate .wasm may fail to load), the real file system
# (NODERAWFS), WebAssembly's own exceptions, which end every run, and
# link-time inlining of the software extended precision into the effects.
# Headless only, and no emscripten ports: they would be downloaded.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions -flto")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fwasm-exceptions -flto -sNODERAWFS -sSINGLE_FILE -sEXIT_RUNTIME -sALLOW_MEMORY_GROWTH -sENVIRONMENT=node -sEXPORTED_FUNCTIONS=_main,_malloc,_free")
