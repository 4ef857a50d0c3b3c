#pragma once
// Ends the process: flushes the standard streams and calls _Exit, so that no destructor of a
// window, a global or a detached thread's object runs while other threads still use them.

#include "ProcessExit.h"

class SystemProcessExit : public ProcessExit {
 public:
  [[noreturn]] void Exit(int code) override;
};
