# WebAssembly, built with Debian's emscripten and run under Node.js. giflib, libpng and zlib
# come built for it from Debian's source packages (scripts/cross-deps), as Emscripten's own
# ports would be downloaded from the internet.

# Debian's Node.js 20 has fetch, which Emscripten 3.1.6 would take for reading the program's
# .wasm file beside it; without it the program reads the file from the disk.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(INVMAP_CROSS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../../build-deps/wasm32-emscripten" CACHE PATH
    "giflib, libpng and zlib built for WebAssembly")
set(CMAKE_FIND_ROOT_PATH ${INVMAP_CROSS_PREFIX})

# em++ runs its JavaScript optimizer with Node.js, which finds Debian's acorn only there.
set(invmap_emscripten_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER ${invmap_emscripten_env})
set(CMAKE_CXX_LINKER_LAUNCHER ${invmap_emscripten_env})

# Errors are exceptions (Emscripten catches none unless told), for the compiler and the linker;
# vector instructions, which every browser of the last years runs, as native code has SSE2.
# No pthreads: a browser allows them only on a cross-origin isolated page, so a coder thread
# cannot start and the GIF's frames are coded on the calling thread, one after another.
set(CMAKE_C_FLAGS_INIT "-fexceptions -msimd128")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -msimd128")
# Programs for Node.js: the host's files and environment as they are, memory as the tests'
# images need, and the exit status and the last of standard output kept when main returns; the
# script quoted, as a folder name may hold a space.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fexceptions -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sEXIT_RUNTIME=1 \
--pre-js \"${CMAKE_CURRENT_LIST_DIR}/wasm32-emscripten-node.js\"")
