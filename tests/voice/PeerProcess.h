#pragma once
// A SIP peer program (SIPp, baresip) started by a test: its output goes to a log file, its
// exit is awaited with a bound, and it is killed when the test lets go of it by any way out.

#include <sys/types.h>

#include <QString>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class PeerProcess {
 public:
  PeerProcess(std::vector<std::string> arguments, const QString& logPath);
  // Kills the program when it still runs.
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // The exit code once the program ended within the time; nothing when it did not (it is then
  // killed) or was ended by a signal.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  // The program's output so far.
  std::string Log() const;

 private:
  pid_t m_pid = -1;
  int m_pidFd = -1;
  QString m_logPath;
};
