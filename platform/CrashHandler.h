#pragma once
// On a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes error_<time>.dmp into
// the data folder (the signal and a readable backtrace), then lets the process end as it
// would have without the handler.

class CrashHandler {
 public:
  // Installs the handler; the dump folder is the data folder at the time of the call.
  static bool Install();
};
