# CMake 3.25 knows no WASI, whose programs are WebAssembly modules: they are
# named as such, and are run by a WebAssembly engine (Node's, a browser's).
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
