/*
 * Flushes all open output streams first, because _Exit need not write out stdio buffers.
 */
#include "SystemProcessExit.h"

#include <cstdio>
#include <cstdlib>

void SystemProcessExit::Exit(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}
