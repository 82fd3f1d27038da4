# Linux on 64-bit ARM, run under qemu-user.
set(CHECKOUT_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CHECKOUT_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
