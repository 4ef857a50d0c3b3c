#include "CrashHandler.h"

#include <QDebug>
#include <QFile>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "AppPaths.h"

namespace {

struct FatalSignal {
  int number;
  const char* name;
};
constexpr FatalSignal kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
    {SIGILL, "SIGILL"},   {SIGABRT, "SIGABRT"},
};

constexpr std::size_t kMaxFrames = 64;
constexpr std::size_t kAlternateStackSize = 64 * 1024;

// Everything the handler needs is prepared at Install: it may only make async-signal-safe calls.
char g_dumpPrefix[4096];  // "<data folder>/error_"
char g_dumpFolder[4096];  // "<data folder>"
std::atomic<bool> g_handling{false};
// The crash reporter's path; used only while g_hasReporter is set.
char g_reporterPath[4096];
std::atomic<bool> g_hasReporter{false};

// Appends the decimal digits of value to buffer at position, returning the new position.
std::size_t AppendDecimal(char* buffer, std::size_t position, unsigned long value) {
  char digits[24];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0)
    buffer[position++] = digits[--count];
  return position;
}

std::size_t AppendText(char* buffer, std::size_t position, const char* text) {
  const std::size_t length = std::strlen(text);
  std::memcpy(buffer + position, text, length);
  return position + length;
}

void WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written <= 0) return;
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

void WriteText(int fd, const char* text) {
  WriteAll(fd, text, std::strlen(text));
}

// Starts the crash reporter with the dump's file name, detached: a child process of its own
// session that the default action of the signal does not reach. Only async-signal-safe calls.
void StartReporter(const char* dumpName) {
  if (!g_hasReporter.load()) return;
  if (access(g_reporterPath, X_OK) != 0) {
    WriteText(2, "crash handler: the crash reporter ");
    WriteText(2, g_reporterPath);
    WriteText(2, " is absent\n");
    return;
  }
  const pid_t child = _Fork();
  if (child < 0) {
    WriteText(2, "crash handler: the crash reporter cannot be started\n");
    return;
  }
  if (child > 0) return;
  // The child: the fatal signal is blocked in the handler, and the mask survives exec.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  setsid();
  if (chdir(g_dumpFolder) != 0) _exit(126);
  char* const arguments[] = {g_reporterPath, const_cast<char*>(dumpName), nullptr};
  execve(g_reporterPath, arguments, environ);
  _exit(127);
}

void WriteDump(int signal) {
  const char* name = "unknown";
  for (const FatalSignal& fatal : kFatalSignals) {
    if (fatal.number == signal) name = fatal.name;
  }
  char path[sizeof g_dumpPrefix + 32];
  std::size_t length = AppendText(path, 0, g_dumpPrefix);
  length = AppendDecimal(path, length, static_cast<unsigned int>(time(nullptr)));
  length = AppendText(path, length, ".dmp");
  path[length] = '\0';
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;

  char header[128];
  length = AppendText(header, 0, "signal ");
  length = AppendDecimal(header, length, static_cast<unsigned long>(signal));
  length = AppendText(header, length, " (");
  length = AppendText(header, length, name);
  length = AppendText(header, length, ")\nthread ");
  length = AppendDecimal(header, length, static_cast<unsigned long>(syscall(SYS_gettid)));
  length = AppendText(header, length, "\n");
  WriteAll(fd, header, length);

  void* frames[kMaxFrames];
  const int count = backtrace(frames, static_cast<int>(kMaxFrames));
  backtrace_symbols_fd(frames, count, fd);
  close(fd);
  StartReporter(path + std::strlen(g_dumpFolder) + 1);
}

void RestoreDefault(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void OnFatalSignal(int signal) {
  // Only the first fatal signal writes a dump; a second one (another thread, or a fault in
  // the handler) goes straight to the default action.
  if (!g_handling.exchange(true)) WriteDump(signal);
  RestoreDefault(signal);
  // The signal is blocked while the handler runs: it is delivered, now with its default
  // action, as the handler returns; a fault re-executes the failing instruction anyway.
  raise(signal);
}

// An alternate stack lets the handler run after a stack overflow. One already set for the
// thread (by a sanitizer runtime, say) is kept.
bool EnsureAlternateStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
      current.ss_size >= kAlternateStackSize) {
    return true;
  }
  // Stays for the life of the process: the handler may run until the very end.
  static char* const stack = new char[kAlternateStackSize];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = kAlternateStackSize;
  return sigaltstack(&alternate, nullptr) == 0;
}

}  // namespace

bool CrashHandler::SetReporter(const QString& path) {
  g_hasReporter = false;
  if (path.isEmpty()) return true;
  const QByteArray name = QFile::encodeName(path);
  if (static_cast<std::size_t>(name.size()) >= sizeof g_reporterPath) {
    qWarning("Crash handler: the crash reporter's path is too long");
    return false;
  }
  std::memcpy(g_reporterPath, name.constData(), static_cast<std::size_t>(name.size()) + 1);
  g_hasReporter = true;
  return true;
}

QString CrashHandler::Reporter() {
  return g_hasReporter ? QFile::decodeName(g_reporterPath) : QString();
}

bool CrashHandler::Install() {
  const QByteArray folder = QFile::encodeName(AppPaths::DataFolder());
  const QByteArray prefix = folder + "/error_";
  if (static_cast<std::size_t>(prefix.size()) >= sizeof g_dumpPrefix) {
    qWarning("Crash handler: the data folder path is too long");
    return false;
  }
  std::memcpy(g_dumpPrefix, prefix.constData(), static_cast<std::size_t>(prefix.size()) + 1);
  std::memcpy(g_dumpFolder, folder.constData(), static_cast<std::size_t>(folder.size()) + 1);

  // The first backtrace loads the unwinder, which must not happen inside the handler.
  void* frame = nullptr;
  backtrace(&frame, 1);

  if (!EnsureAlternateStack()) {
    qWarning("Crash handler: no alternate signal stack");
    return false;
  }
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  bool ok = true;
  for (const FatalSignal& fatal : kFatalSignals) {
    ok = sigaction(fatal.number, &action, nullptr) == 0 && ok;
  }
  if (!ok) qWarning("Crash handler: a signal handler could not be installed");
  return ok;
}
