// For the few tests whose expected bytes need the x87's own transcendental instructions
// (fsin, fcos, fpatan, through MyFunc's ExtSin, ExtCos and ExtArcTan2): an emulator that
// computes them in double precision (qemu-i386 does) gives other bytes, so there such a test
// skips and says why. CTest tells a test program the emulator it runs under (T572_EMULATOR);
// natively, on every build, the tests run.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define T572_SKIP_WHERE_X87_IS_EMULATED()                                                    \
  do {                                                                                        \
    if (const char* emulator = std::getenv("T572_EMULATOR"); emulator && *emulator)           \
      GTEST_SKIP() << "its expected bytes need the x87's own fsin, fcos and fpatan, which "  \
                   << emulator << " computes in double precision";                            \
  } while (0)
