# What the Linux cross toolchains share: Debian's cross compiler for the
# triple, and qemu-user (qemu-CHECKOUT_QEMU) to run the tests with the
# triple's libraries, where the toolchain names one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CHECKOUT_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${CHECKOUT_TRIPLE}-g++)
if(CHECKOUT_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CHECKOUT_QEMU} -L /usr/${CHECKOUT_TRIPLE})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${CHECKOUT_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
