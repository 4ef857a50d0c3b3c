#pragma once
// The only regular way out of a signed-in client: tells the service that the account goes
// offline and lets that request leave (for a short while at most), closes the shared
// databases, saves the file-id counter, removes the temporary folder, releases the hot keys,
// takes the tray icon away and ends the process without running destructors. UI thread.

#include <chrono>

class CHotKeys;
class CTrayIcon;
class ProcessExit;
class UserSetup;

class CQuitSequence {
 public:
  // A normal quit ends the process with success.
  static constexpr int kExitCode = 0;
  // How long the log-off request may take to leave, behind the requests queued before it.
  static constexpr std::chrono::milliseconds kLogoffFlushTime{1000};

  // The collaborators must outlive the sequence.
  CQuitSequence(ProcessExit& exit, CHotKeys& hotKeys, CTrayIcon& tray,
                std::chrono::milliseconds flushTime = kLogoffFlushTime)
      : m_exit(exit), m_hotKeys(hotKeys), m_tray(tray), m_flushTime(flushTime) {}

  // Ends the program; the log-off request goes out only when the own presence is not
  // offline (0). Does not return in the program.
  void Run(int ownPresence, const UserSetup& setup);

 private:
  // Queues the log-off and waits until the connection has sent it and ended; false when the
  // connection was still busy at the deadline.
  bool SendLogoff() const;

  ProcessExit& m_exit;
  CHotKeys& m_hotKeys;
  CTrayIcon& m_tray;
  std::chrono::milliseconds m_flushTime;
};
