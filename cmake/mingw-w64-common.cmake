# The part of the MinGW-w64 toolchain files that does not depend on the target processor;
# T572_MINGW_PREFIX names the tools.
#
# The win32 thread model: the runtime's locks and once-flags are Windows' own. With the
# posix model, the x86 unwinder and the exception allocator pull in winpthreads, and with it
# imports of thread suspension, thread contexts, OpenProcess and vectored exception
# handlers, which a one-thread program does not need. (No std::thread is used.)
set(CMAKE_C_COMPILER ${T572_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${T572_MINGW_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${T572_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${T572_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No DLL beside the program: the C++ runtime goes in statically. No build
# time in the headers, so one commit links to the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
