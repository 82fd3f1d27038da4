# Linux on 32-bit x86, whose doubles are computed on the x87 unit in 80 bits
# (Debian's cross compiler targets the i686 without SSE).  Its programs run
# directly where the kernel runs 32-bit code, else through qemu-user as the
# kernel's handler for them (harness/install-packages registers it).
set(CHECKOUT_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
