/*
 * Gives tests temporary data folders, file access, a run of the sqlcipher tool and ways to wait.
 * WaitUntil turns the event loop, so windows and timers keep working, and DrainPostedMessages
 * builds on it. WaitUntilThreadBlocked instead sleeps between looks at /proc and runs no events.
 */
#include "TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "AppPaths.h"
#include "Wnd.h"

namespace {

constexpr UINT kSentinelMessage = WM_USER + 0x7F00;

// A hidden window that notes the arrival of the sentinel.
class CSentinelWindow : public CWnd {
 public:
  bool arrived = false;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kSentinelMessage) arrived = true;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Whether the thread sleeps in the kernel: the state letter after the command name in its
// stat line is S (interruptible) or D; a thread that is gone counts as not sleeping.
bool ThreadSleeps(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The command name may itself hold a closing bracket, so the last one is sought. In "12 (a) b) S
  // 1" the state is two places after it: S.
  const auto end = line.rfind(')');
  if (end == std::string::npos || end + 2 >= line.size()) return false;
  const char state = line[end + 2];
  return state == 'S' || state == 'D';
}

bool OtherThreadsSleep() {
  const pid_t self = CurrentThreadId();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    const pid_t thread = static_cast<pid_t>(std::stoi(entry.path().filename().string()));
    if (thread != self && !ThreadSleeps(thread)) return false;
  }
  // A listing that failed proves nothing about the threads, so it counts as not asleep.
  return !error;
}

}  // namespace

ScopedDataFolder::ScopedDataFolder() : m_previous(AppPaths::DataFolder()) {
  AppPaths::SetDataFolder(m_dir.path());
}

// This body runs before m_dir is destroyed, so AppPaths has left the folder by the time it is
// deleted.
ScopedDataFolder::~ScopedDataFolder() {
  AppPaths::SetDataFolder(m_previous);
}

QString RunSqlcipher(const QString& file, const QString& script) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral("sqlcipher"), {file});
  process.write(script.toUtf8());
  // Ends the tool's input; without it sqlcipher would wait for more commands until the time limit.
  process.closeWriteChannel();
  process.waitForFinished(20000);
  return QString::fromUtf8(process.readAll());
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // timeout of 0, and it gets a last look after the final slice.
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    // Wait for events for a short slice, then look again.
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

bool DrainPostedMessages(const PostPath& post, int timeoutMs) {
  CSentinelWindow sentinel;
  if (post) {
    post(sentinel.GetSafeHwnd(), kSentinelMessage);
  } else {
    PostMessage(sentinel.GetSafeHwnd(), kSentinelMessage);
  }
  return WaitUntil([&] { return sentinel.arrived; }, timeoutMs);
}

QString SourcePath(const QString& relative) {
  return qEnvironmentVariable("PQ_TEST_SOURCE_DIR") + QLatin1Char('/') + relative;
}

QByteArray ReadFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A short write gives a smaller count, and an error gives -1; both make the result false.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

pid_t CurrentThreadId() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

bool WaitUntilThreadBlocked(pid_t thread, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Sleep is only sampled: a thread seen asleep may wake right after.
  while (!(thread == 0 ? OtherThreadsSleep() : ThreadSleeps(thread))) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The kernel offers no notice of another thread going to sleep: look again shortly.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in address is still 0, which asks the kernel to pick a free one; getsockname then
  // reads back which it chose, in network byte order.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}
