#pragma once
// On a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes error_<time>.dmp into
// the data folder (the signal and a readable backtrace), starts the crash reporter when one
// is set, then lets the process end as it would have without the handler.

#include <QString>

class CrashHandler {
 public:
  // Installs the handler; the dump folder is the data folder at the time of the call.
  static bool Install();
  // After a dump, the handler starts this crash reporter (without a shell, in the dump folder,
  // in a session of its own) with the dump's file name as its only argument. An empty path
  // starts none. False when the path is too long; a reporter that is absent or cannot be
  // started when the crash comes is reported on standard error and skipped.
  static bool SetReporter(const QString& path);
  // The crash reporter set; empty when none.
  static QString Reporter();
};
