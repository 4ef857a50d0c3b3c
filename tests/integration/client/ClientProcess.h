#pragma once
// A scripted client (ScriptedClient) as a child process of a check or a benchmark: started
// with a data folder and a runtime folder of its own that reach the stand-in service's route
// port, told commands line by line, its answers read as lines. Its standard error goes to a
// file beside its data folder. The process ends when the object goes (its input closes, which
// ends the client; killed after 30 s).

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <optional>

class ClientProcess {
 public:
  // Starts program (the scripted client's program) with these arguments after the data
  // folder folder; false from Started() when the data folder could not be laid out. A password,
  // when given, is the first line of the program's input (never on its command line). The
  // client draws offscreen, or on the X server of display (":<n>") when one is given.
  ClientProcess(const QString& program, const QStringList& arguments, const QString& folder,
                std::uint16_t routePort, const QString& password = {}, const QString& display = {});
  ~ClientProcess();
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;

  bool Started() const { return m_ok; }
  // The process's id (0 when it is not running).
  qint64 Pid() const { return m_process.processId(); }
  // Ends the process at once, as kill -9 does (nothing of it runs after the signal), and
  // waits until it is gone.
  void Kill();
  void Tell(const QByteArray& line);
  // The words after the first unread line whose first word is word (and whose second is
  // number, unless it is below 0); nothing when the time ran out or the process ended first.
  // Other lines are kept for later calls.
  std::optional<QList<QByteArray>> WaitFor(const QByteArray& word, int number, int timeoutMs);
  // Tells the command and collects the lines that start with word until "done <command>":
  // their words after the first; nothing on "failed" (kept as LastFailure) or when the time
  // ran out.
  std::optional<QList<QList<QByteArray>>> Ask(const QByteArray& command, const QByteArray& word,
                                              int timeoutMs);
  const QString& ErrorFile() const { return m_errorFile; }
  const QString& LastFailure() const { return m_failure; }

  // The data folder's files to reach the service: conf/server.ini naming the route server and
  // no proxy, and the debug switch that keeps that server.
  // They are made the user's alone (0700 folders, 0600 files), as the program makes its own.
  static bool PrepareDataFolder(const QString& folder, std::uint16_t routePort);
  // Every file, folder and link at or below folder (links not followed) whose mode lets a user
  // other than its owner read, write or enter it, as "<octal mode> <path>".
  static QStringList PathsOpenToOthers(const QString& folder);

 private:
  // Reads what arrived within the time; false when nothing came.
  bool ReadLines(int timeoutMs);

  QProcess m_process;
  std::deque<QByteArray> m_lines;
  QString m_errorFile;
  QString m_failure;
  bool m_ok = false;
};
