/*
 * Turns the arguments into a LoginStart in up to two steps. ParseCommandLine only sorts them by
 * count and, for a descriptor start, notes the account and the descriptor.
 * ReadPasswordFromDescriptor then has to run before IsAutomatic can be true for such a start,
 * because only it fills in the password's hash.
 */
#include "CommandLine.h"

#include <poll.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <optional>

#include "Log.h"
#include "Md5.h"
#include "Scramble.h"

namespace {

const QString kPasswordFdSwitch = QStringLiteral("--password-fd");

// Reads from fd up to a line end or the end of the input, at most one byte beyond limit;
// nothing when the time runs out or a read fails (the reason in error).
std::optional<QByteArray> ReadLine(int fd, int limit, int waitMs, QString& error) {
  QByteArray line;
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    // The time left counts from the first pass, so input that trickles in cannot stretch the wait:
    // after 4800 of 5000 ms the next poll gets 200.
    const int left = waitMs - static_cast<int>(clock.elapsed());
    const int polled = left > 0 ? ::poll(&ready, 1, left) : 0;
    if (polled == 0) {
      error = QStringLiteral("nothing arrived within %1 ms").arg(waitMs);
      return std::nullopt;
    }
    char buffer[256];
    // A failed poll is treated as a failed read, so errno is judged in one place and an
    // interrupted call simply tries again.
    const ssize_t got = polled < 0 ? -1 : ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = QString::fromLocal8Bit(std::strerror(errno));
      return std::nullopt;
    }
    // What follows the line end is dropped: "abc\nxyz" gives "abc".
    const qsizetype end = QByteArray::fromRawData(buffer, got).indexOf('\n');
    line.append(buffer, end < 0 ? got : end);
    if (got == 0 || end >= 0 || line.size() > limit) return line;
  }
}

}  // namespace

LoginStart ParseCommandLine(const QStringList& arguments) {
  LoginStart start;
  if (arguments.size() == 1) {
    start.startedWithArgument = true;
    start.changeAccount = arguments[0].toLower() == QStringLiteral("changeuserex");
  } else if (arguments.size() == 2) {
    start.account = arguments[0];
    start.scrambledPassword = arguments[1];
    // Counted without the program's own name, so 1 is the second argument.
    start.passwordArgument = 1;
    Md5HexUtf8(UnscrambleString(start.account, start.scrambledPassword), start.passwordMd5);
  } else if (arguments.size() == 3 && arguments[1] == kPasswordFdSwitch) {
    bool number = false;
    const int fd = arguments[2].toInt(&number);
    // A word that is no number, a negative one or an empty account leaves a normal start.
    if (number && fd >= 0 && !arguments[0].isEmpty()) {
      start.account = arguments[0];
      start.passwordFd = fd;
    }
  }
  return start;
}

bool ReadPasswordFromDescriptor(LoginStart& start) {
  QString error;
  const std::optional<QByteArray> password =
      ReadLine(start.passwordFd, kMaxDescriptorPassword, kDescriptorPasswordWaitMs, error);
  ::close(start.passwordFd);
  start.passwordFd = -1;
  if (password && password->isEmpty()) error = QStringLiteral("an empty password");
  if (password && password->size() > kMaxDescriptorPassword)
    error = QStringLiteral("a password over %1 bytes").arg(kMaxDescriptorPassword);
  // The error is empty here only for a password of 1 to 1024 bytes; a failed read has already set
  // its own.
  if (!error.isEmpty()) {
    LogError(__FILE__, __LINE__, u"no password from the descriptor of the command line: %s\r\n",
             error);
    start.account.clear();
    return false;
  }
  const QString text = QString::fromUtf8(*password);
  start.scrambledPassword = ScrambleString(start.account, text);
  Md5HexUtf8(text, start.passwordMd5);
  return true;
}
