# Linux on 64-bit MIPS, little-endian, run under qemu-user.
set(CHECKOUT_TRIPLE mips64el-linux-gnuabi64)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(CHECKOUT_QEMU mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
