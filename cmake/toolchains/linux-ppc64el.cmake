# Linux on 64-bit POWER, little-endian, whose long double is a pair of
# doubles, run under qemu-user.
set(CHECKOUT_TRIPLE powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CHECKOUT_QEMU ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
