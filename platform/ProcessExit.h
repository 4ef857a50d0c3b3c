#pragma once
// The end of the process from the quit operation: the process ends at once with the code,
// without running destructors of windows and globals. SystemProcessExit ends the process;
// FakeProcessExit records the call for tests.

class ProcessExit {
 public:
  virtual ~ProcessExit() = default;
  // Does not return in the program; a test's stand-in returns.
  virtual void Exit(int code) = 0;
};
