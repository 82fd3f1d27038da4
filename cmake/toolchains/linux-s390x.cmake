# Linux on IBM Z, big-endian, run under qemu-user.
set(CHECKOUT_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CHECKOUT_QEMU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
