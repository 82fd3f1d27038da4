# Linux on 32-bit x86, built by the native g++ with -m32.  Its programs run
# directly where the kernel runs 32-bit code, else through qemu-user as the
# kernel's handler for them (tools/install-packages registers it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# The kernel's headers for 32-bit x86 are in the 64-bit folder: Debian
# links them into /usr/include only with gcc-multilib, which cannot be
# installed beside the cross compilers.
set(CMAKE_C_FLAGS_INIT "-m32 -idirafter /usr/include/x86_64-linux-gnu")
set(CMAKE_CXX_FLAGS_INIT "-m32 -idirafter /usr/include/x86_64-linux-gnu")
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
