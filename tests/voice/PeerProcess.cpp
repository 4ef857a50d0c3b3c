/*
 * Runs a child program with its output in a log file and holds a pidfd for it, so that poll can
 * bound the wait for its end. m_pid goes back to -1 once the child is reaped, which keeps the
 * destructor from signalling a process id the system may have reused.
 */
#include "PeerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

#include "ChildProcess.h"

PeerProcess::PeerProcess(std::vector<std::string> arguments, const QString& logPath)
    : m_logPath(logPath) {
  const int log =
      ::open(logPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  m_pid = SpawnChild(std::move(arguments), log, log, 0, nullptr, false, input);
  if (log >= 0) ::close(log);
  if (input >= 0) ::close(input);
  if (m_pid > 0) m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
}

PeerProcess::~PeerProcess() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  if (m_pidFd >= 0) ::close(m_pidFd);
}

std::optional<int> PeerProcess::WaitForExit(std::chrono::milliseconds timeout) {
  // Without a pidfd there is no waiting; a running child is left to the destructor.
  if (m_pid <= 0 || m_pidFd < 0) return std::nullopt;
  pollfd ended{m_pidFd, POLLIN, 0};
  // A time-out (0) and a failed poll (-1) both end the child.
  if (::poll(&ended, 1, static_cast<int>(timeout.count())) != 1) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    return std::nullopt;
  }
  int status = 0;
  ::waitpid(m_pid, &status, 0);
  m_pid = -1;
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

std::string PeerProcess::Log() const {
  QFile log(m_logPath);
  return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
}
