# How the program is linked and how it is hardened, for every platform: the
# two options CHECKOUT_LINK and CHECKOUT_HARDEN, which the release builds in
# CMakePresets.json set and a distribution's packaging passes with -D.
# Compile options go on checkoutflags, which all the project's code uses, and
# link options of the program on checkoutlink.

# On Windows the program must run on its own, without the compiler's DLLs.
# On Linux a static program starts in about half the time, as it loads no
# shared C++ library; a static position-independent one (static-pie) needs
# no C library or loader of the system's and still has its addresses
# randomised; a distribution's package links dynamically.  The sanitizers
# need dynamic linking.
if(MINGW OR (CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CHECKOUT_SANITIZE AND NOT CHECKOUT_FUZZ))
  set(link static)
else()
  set(link dynamic)
endif()
set(CHECKOUT_LINK ${link} CACHE STRING "How the program is linked: static, static-pie (Linux) or dynamic")
set_property(CACHE CHECKOUT_LINK PROPERTY STRINGS static static-pie dynamic)
if(NOT CHECKOUT_LINK MATCHES "^(static|static-pie|dynamic)$")
  message(FATAL_ERROR "CHECKOUT_LINK is ${CHECKOUT_LINK}: it must be static, static-pie or dynamic")
endif()
if(NOT CHECKOUT_LINK STREQUAL "dynamic" AND NOT (MINGW OR CMAKE_SYSTEM_NAME STREQUAL "Linux"))
  message(FATAL_ERROR "CHECKOUT_LINK=${CHECKOUT_LINK} is for Linux and MinGW only: use dynamic")
endif()
if(CHECKOUT_LINK STREQUAL "static-pie" AND NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(FATAL_ERROR "CHECKOUT_LINK=static-pie is for Linux only")
endif()
if((CHECKOUT_SANITIZE OR CHECKOUT_FUZZ) AND NOT CHECKOUT_LINK STREQUAL "dynamic")
  message(FATAL_ERROR "the sanitizers need CHECKOUT_LINK=dynamic")
endif()

add_library(checkoutlink INTERFACE)
if(CHECKOUT_LINK STREQUAL "static")
  target_link_options(checkoutlink INTERFACE -static)
elseif(CHECKOUT_LINK STREQUAL "static-pie")
  target_compile_options(checkoutflags INTERFACE -fPIE)
  target_link_options(checkoutlink INTERFACE -static-pie)
endif()

# Hardening, so that a fault in memory is harder to turn into an attack.
#
# On Linux: stack canaries, checked buffer sizes in the C library's calls
# (_FORTIFY_SOURCE), probes of every page of a large stack frame
# (stack-clash protection, where the compiler has it for the target), a
# position-independent program, and relocations made read-only once bound
# at start-up (full RELRO).  The program keeps the options it was compiled
# with in a section of its own, so that the package tests can check them.
# Where the C library has no start-up code for a static position-independent
# program (of Debian's architectures, all but amd64, arm64 and i386), a
# static program keeps the rest: its own addresses are fixed, but its stack,
# heap and mappings are still randomised by the kernel.
#
# On Windows: stack canaries, and marked as safe for a terminal server, with
# address randomisation (64-bit addresses on 64-bit Windows) and
# non-executable data, which the linker marks by default, asked for all the
# same.
option(CHECKOUT_HARDEN "Harden the program: stack canaries, address randomisation and more, per platform" OFF)
if(CHECKOUT_HARDEN AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(CheckCXXCompilerFlag)
  # A compiler that has no stack-clash protection for the target may only
  # warn, and ignore the option; GCC before 14 takes it for RISC-V without a
  # word, and adds no probe.
  set(CMAKE_REQUIRED_FLAGS -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14
     AND CMAKE_SYSTEM_PROCESSOR MATCHES "^riscv")
    set(CHECKOUT_HAVE_STACK_CLASH_PROTECTION OFF)
  else()
    check_cxx_compiler_flag(-fstack-clash-protection CHECKOUT_HAVE_STACK_CLASH_PROTECTION)
  endif()
  unset(CMAKE_REQUIRED_FLAGS)
  if(CHECKOUT_LINK STREQUAL "dynamic")
    target_compile_options(checkoutflags INTERFACE -fPIE)
    target_link_options(checkoutlink INTERFACE -pie)
  endif()
  target_compile_definitions(checkoutflags INTERFACE _FORTIFY_SOURCE=2)
  target_compile_options(checkoutflags INTERFACE -fstack-protector-strong
    $<$<BOOL:${CHECKOUT_HAVE_STACK_CLASH_PROTECTION}>:-fstack-clash-protection>
    -frecord-gcc-switches)
  target_link_options(checkoutlink INTERFACE -Wl,-z,relro,-z,now)
elseif(CHECKOUT_HARDEN AND MINGW)
  target_compile_options(checkoutflags INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-fstack-protector-strong>)
  # The canaries' runtime, for every program that has them.
  target_link_options(checkoutflags INTERFACE -fstack-protector-strong)
  target_link_options(checkoutlink INTERFACE -Wl,--tsaware,--dynamicbase,--nxcompat)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    target_link_options(checkoutlink INTERFACE -Wl,--high-entropy-va)
  endif()
elseif(CHECKOUT_HARDEN)
  message(FATAL_ERROR "CHECKOUT_HARDEN is for Linux and MinGW only")
endif()
