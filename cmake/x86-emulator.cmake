# A 32-bit x86 build (-m32) on a Linux machine whose kernel runs no 32-bit code (IA-32
# emulation off): its programs run under qemu-i386, which CTest puts before each test
# command. Where the machine runs them natively, nothing changes.
if(CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR OR NOT CMAKE_SIZEOF_VOID_P EQUAL 4
   OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
if(NOT DEFINED T572_X86_RUNS_NATIVELY)
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/x86-probe.cpp)
  file(WRITE ${probe} "int main() { return 0; }\n")
  try_run(run compiled ${CMAKE_BINARY_DIR}/CMakeFiles/x86-probe ${probe})
  if(compiled AND run EQUAL 0)
    set(T572_X86_RUNS_NATIVELY ON CACHE INTERNAL "")
  else()
    set(T572_X86_RUNS_NATIVELY OFF CACHE INTERNAL "")
  endif()
endif()
if(NOT T572_X86_RUNS_NATIVELY)
  find_program(T572_QEMU_I386 qemu-i386)
  if(NOT T572_QEMU_I386)
    message(FATAL_ERROR "This machine runs no 32-bit x86 code and qemu-i386 is missing: "
                        "install qemu-user (scripts/install-deps.sh)")
  endif()
  message(STATUS "32-bit x86 code does not run here: the tests run under ${T572_QEMU_I386}")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${T572_QEMU_I386})
endif()
