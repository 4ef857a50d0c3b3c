#pragma once
// The whole program (build/Pelquardo/Pelquardo) started on an X display for one account, as a
// user starts it from a launcher: the account on its command line and the password on its
// standard input ("--password-fd 0"), so that it signs in at once. Its data, config, cache and
// runtime folders lie in a folder of its own whose conf/server.ini names the stand-in service's
// route server; it has no session bus (so no keyring: its databases keep the pass phrase
// setting) and keys its files at the program's own cost. It leads a session of its own; the
// object kills it and whatever it started when it goes, and the kernel kills it when the test
// process ends in any other way. Its standard output and error go to files in its folder.

#include <QString>

#include <sys/types.h>

#include <cstdint>
#include <string>

class ProgramProcess {
 public:
  ProgramProcess(const QString& folder, const QString& account, const QString& password,
                 const std::string& display, std::uint16_t routePort);
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // The data folder (PELQUARDO_HOME).
  const QString& DataFolder() const { return m_data; }
  // The user folder of the account below the data folder (its databases).
  QString UserFolder() const;
  // What the program wrote to its standard output and error so far.
  QString Output() const;
  // Kills the program and every process of its session and waits for them.
  void Stop();

 private:
  QString m_folder;
  QString m_data;
  QString m_account;
  pid_t m_pid = -1;
};
