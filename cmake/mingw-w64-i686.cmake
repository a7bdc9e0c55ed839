# Cross-build for 32-bit x86 Windows with Debian's MinGW-w64: the
# shipped t572.exe, which runs on 32- and 64-bit Windows and on Windows on ARM.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(T572_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
# Doubles in SSE2 registers, rounded to 53 bits at every step as on x64, so both builds
# write the same answer bytes; long double stays in the x87 unit (64-bit mantissa) in both.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
