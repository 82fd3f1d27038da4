# Linux on 32-bit ARM without a floating-point unit (ARMv5TE, Debian's
# armel), whose doubles are computed in software, run under qemu-user.
set(CHECKOUT_TRIPLE arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(CHECKOUT_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
