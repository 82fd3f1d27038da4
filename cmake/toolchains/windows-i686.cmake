# Windows on 32-bit x86, cross-built with Debian's MinGW-w64 and run under Wine.
set(CHECKOUT_MINGW i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/windows.cmake)
