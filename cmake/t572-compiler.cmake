# Refuses, at configure time, a compiler that cannot build the library: it needs the x87's
# 80-bit long double and its instructions, which GCC and Clang give (MinGW-w64 on Windows)
# and Visual Studio's compilers (MSVC, clang-cl) do not.
if(MSVC)
  message(FATAL_ERROR
    "The t572 library needs GCC or Clang with the x87's 80-bit long double, which Visual "
    "Studio's compilers (MSVC, clang-cl) do not have; on Windows use MinGW-w64 from MSYS2 "
    "(https://www.msys2.org): in its \"MSYS2 MINGW32\" shell, for 32-bit programs like "
    "Jw_cad's, run \"pacman -S mingw-w64-i686-gcc mingw-w64-i686-cmake "
    "mingw-w64-i686-ninja\" and configure there (cmake -G Ninja ...), or in \"MSYS2 "
    "UCRT64\" with the mingw-w64-ucrt-x86_64- packages for 64-bit ones.")
endif()
