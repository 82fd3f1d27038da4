# Windows on x86-64, cross-built with Debian's MinGW-w64 and run under Wine.
set(CHECKOUT_MINGW x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/windows.cmake)
