# Linux on x86-64 with clang and LLVM's libc++, the library of macOS.  Named
# a system of its own so that the build is treated as one for another
# machine: GoogleTest is built from source against libc++, and only the
# tests that every target runs are run.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
