#include "FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <cerrno>
#include <vector>

namespace {

// Copies what is left of in to out with reads and writes; false on an error.
bool CopyByReading(int in, int out) {
  std::vector<char> buffer(1 << 20);
  while (true) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(out, buffer.data() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      written += put;
    }
  }
}

// Copies in to out inside the kernel; where the file systems do not allow that, the rest goes
// by reading (both continue from the files' offsets).
bool CopyContents(int in, int out) {
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  while (true) {
    const ssize_t moved = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
    if (moved == 0) return true;
    if (moved > 0) continue;
    if (errno == EINTR) continue;
    return CopyByReading(in, out);
  }
}

}  // namespace

bool CopyToNewFile(const QString& from, const QString& to) {
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat status {};
  if (::fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(in);
    return false;
  }
  const QByteArray target = QFile::encodeName(to);
  const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  const bool copied = CopyContents(in, out);
  ::close(in);
  const bool closed = ::close(out) == 0;
  if (copied && closed) return true;
  ::unlink(target.constData());
  return false;
}
