# Cross-build for 64-bit Windows with Debian's MinGW-w64 (posix threads variant).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(T572_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${T572_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${T572_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${T572_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${T572_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No DLL beside the program: the C++ runtime and winpthread go in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
