#include "DetachedProgram.h"

#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace {

// In the child between fork and exec: system calls only.
void CloseInheritedDescriptorsOnExec() {
  if (close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  // A kernel without the call: every descriptor up to the limit, one by one.
  rlimit limit{};
  const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                          ? limit.rlim_cur
                          : rlim_t{65536};
  for (rlim_t fd = STDERR_FILENO + 1; fd < last; ++fd) {
    const int flags = fcntl(static_cast<int>(fd), F_GETFD);
    if (flags >= 0) fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
  }
}

// Reads exactly one value from fd; false at its end or on an error.
template <typename T>
bool ReadValue(int fd, T& value) {
  ssize_t got;
  do {
    got = read(fd, &value, sizeof value);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof value);
}

// Closes both ends of pipes opened with pipe2.
struct PipeEnds {
  int ends[2] = {-1, -1};
  ~PipeEnds() {
    for (int& end : ends)
      if (end >= 0) close(end);
  }
  bool Open() { return pipe2(ends, O_CLOEXEC) == 0; }
  void CloseWrite() {
    close(ends[1]);
    ends[1] = -1;
  }
};

}  // namespace

bool StartDetachedProgram(const QString& program, const QStringList& arguments, qint64* pid) {
  const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
  if (path.isEmpty()) return false;
  // Everything the children use is made before the fork.
  std::vector<QByteArray> texts{QFile::encodeName(path)};
  for (const QString& argument : arguments)
    texts.push_back(argument.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& text : texts)
    argv.push_back(text.data());
  argv.push_back(nullptr);
  // The middle child reports the program's pid, the program a failed exec's error; a pipe that
  // ends without a report means exec succeeded (its end closes on exec).
  PipeEnds pidPipe, execPipe;
  if (!pidPipe.Open() || !execPipe.Open()) return false;

  const pid_t middle = fork();
  if (middle < 0) return false;
  if (middle == 0) {
    // The program leads a session of its own and is the child of no process of ours.
    setsid();
    const pid_t started = fork();
    if (started == 0) {
      CloseInheritedDescriptorsOnExec();
      execve(argv[0], argv.data(), environ);
      const int error = errno;
      (void)!write(execPipe.ends[1], &error, sizeof error);
      _exit(127);
    }
    (void)!write(pidPipe.ends[1], &started, sizeof started);
    _exit(started < 0 ? 1 : 0);
  }
  pidPipe.CloseWrite();
  execPipe.CloseWrite();
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  pid_t started = -1;
  if (!ReadValue(pidPipe.ends[0], started) || started < 0) return false;
  int execError = 0;
  if (ReadValue(execPipe.ends[0], execError)) return false;
  if (pid) *pid = started;
  return true;
}
