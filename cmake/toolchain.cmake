# The toolchain of every target of cmake/targets.tsv but the native build,
# from its row, which CHECKOUT_TARGET names (its preset sets it, and
# try_compile's projects get it too).
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
if(NOT CHECKOUT_TARGET)
  message(FATAL_ERROR "CHECKOUT_TARGET must name a target of cmake/targets.tsv, as its preset does")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CHECKOUT_TARGET)
foreach(column IN ITEMS system toolchain triplet processor runs qemu)
  checkout_targets(checkout_${column} ${column} target=${CHECKOUT_TARGET})
endforeach()
set(CMAKE_SYSTEM_NAME ${checkout_system})
set(CMAKE_SYSTEM_PROCESSOR ${checkout_processor})

if(checkout_toolchain STREQUAL "clang-libc++")
  # clang and LLVM's libc++, the library of macOS, on x86-64 Linux.  Named
  # a system of its own so that the build is treated as one for another
  # machine: GoogleTest is built from source against libc++, and only the
  # tests that every target runs are run.
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
elseif(checkout_toolchain STREQUAL "clang-wasi")
  # clang's WebAssembly target with Debian's WASI C library and LLVM's
  # libc++ for it, built without exceptions, which WebAssembly has not here.
  # CMake has no platform file for WASI: this folder's Platform/ has one.
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_C_COMPILER_TARGET ${checkout_triplet})
  set(CMAKE_CXX_COMPILER_TARGET ${checkout_triplet})
  set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
  list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
  # GNU ar gives WebAssembly objects no index, which the linker needs.
  find_program(CMAKE_AR llvm-ar REQUIRED)
  find_program(CMAKE_RANLIB llvm-ranlib REQUIRED)
elseif(checkout_toolchain STREQUAL "gcc")
  # Debian's cross compiler for the triplet; for Windows MinGW-w64's, in
  # its POSIX thread flavour, since GoogleTest needs std::mutex.
  if(checkout_system STREQUAL "Windows")
    set(CMAKE_C_COMPILER ${checkout_triplet}-gcc-posix)
    set(CMAKE_CXX_COMPILER ${checkout_triplet}-g++-posix)
    set(CMAKE_RC_COMPILER ${checkout_triplet}-windres)
  else()
    set(CMAKE_C_COMPILER ${checkout_triplet}-gcc)
    set(CMAKE_CXX_COMPILER ${checkout_triplet}-g++)
  endif()
  set(CMAKE_FIND_ROOT_PATH /usr/${checkout_triplet})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
else()
  message(FATAL_ERROR "cmake/targets.tsv gives ${CHECKOUT_TARGET} the toolchain ${checkout_toolchain}, which cmake/toolchain.cmake does not know")
endif()

# The tests run under qemu-user with the triplet's libraries, under Node,
# or under Wine.  32-bit x86 Linux programs run here: directly where the
# kernel runs 32-bit code, else through qemu-user as the kernel's handler
# for them (harness/system/provision registers it).
if(checkout_runs STREQUAL "qemu")
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${checkout_qemu} -L /usr/${checkout_triplet})
elseif(checkout_runs STREQUAL "node")
  # Node's WASI, as a command runs: web/wasi.mjs.  Node 18 warns that WASI
  # is experimental on standard error, which is the program's too.
  find_program(CHECKOUT_NODE node REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CHECKOUT_NODE} --no-warnings
    ${CMAKE_CURRENT_LIST_DIR}/../web/wasi.mjs)
elseif(checkout_runs STREQUAL "wine")
  # Wine's own loader for the program's bits: /usr/bin/wine always starts
  # the 32-bit one, which a kernel without 32-bit support runs under
  # qemu-i386, and which starts a 64-bit program as another process and
  # waits for it.
  if(checkout_processor STREQUAL "x86_64")
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR wine)
  endif()
endif()
