# Linux on 32-bit ARM with a floating-point unit (ARMv7, Debian's armhf, as
# 32-bit Raspberry Pi OS), run under qemu-user.
set(CHECKOUT_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CHECKOUT_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
