# The part of the MinGW-w64 toolchain files that does not depend on the target processor;
# T572_MINGW_PREFIX names the tools.
set(CMAKE_C_COMPILER ${T572_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${T572_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${T572_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${T572_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No DLL beside the program: the C++ runtime and winpthread go in statically. No build
# time in the headers, so one commit links to the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
