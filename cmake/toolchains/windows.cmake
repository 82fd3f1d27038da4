# What the Windows toolchains share.  The POSIX thread flavour of the
# compilers, since GoogleTest needs std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${CHECKOUT_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CHECKOUT_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${CHECKOUT_MINGW}-windres)
# Wine's own loader for the program's bits: /usr/bin/wine always starts the
# 32-bit one, which a kernel without 32-bit support runs under qemu-i386,
# and which starts a 64-bit program as another process and waits for it.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL x86_64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${CHECKOUT_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
