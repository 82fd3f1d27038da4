# Linux on 64-bit RISC-V, run under qemu-user.
set(CHECKOUT_TRIPLE riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CHECKOUT_QEMU riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux.cmake)
