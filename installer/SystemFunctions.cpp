/*
 * Provides file, process and desktop helpers that work directly on Qt, the C++ library and Linux
 * system calls. The functions stand alone, except that CopyNewFile opens and creates the files and
 * leaves the transfer to CopyContent. Failures come back as return values, and after a failed
 * CopyNewFile errno holds the cause, so callers must read it before another call changes it.
 */
#include "SystemFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

int ReadUtf16Line(QIODevice& file, QString& line) {
  constexpr int kMaxLine = 32767;
  line.clear();
  bool readAny = false;
  while (line.size() < kMaxLine) {
    char pair[2];
    if (file.read(pair, 2) < 2) {
      // A last line without a line feed still counts, while a file ending in one gives no extra
      // empty line: "a", line feed gives "a" and then -1.
      return readAny ? static_cast<int>(line.size()) : -1;
    }
    readAny = true;
    const QChar c(static_cast<char16_t>(static_cast<unsigned char>(pair[0]) |
                                        (static_cast<unsigned char>(pair[1]) << 8)));
    if (c == QLatin1Char('\n')) {
      if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
      }
      return static_cast<int>(line.size());
    }
    line.append(c);
  }
  return static_cast<int>(line.size());
}

void SplitToVector(const QString& text, QChar separator, QStringList& parts) {
  qsizetype start = 0;
  // The body runs at least once, which gives the empty text its one part. "a,,b," gives "a", ""
  // and "b". Parts are added to what the list already holds.
  do {
    const qsizetype at = text.indexOf(separator, start);
    if (at < 0) {
      parts.append(text.mid(start));
      return;
    }
    parts.append(text.mid(start, at - start));
    start = at + 1;
  } while (start < text.size());
}

pid_t FindProcessByName(const QString& name, const QString& procRoot) {
  if (name.isEmpty()) {
    return 0;
  }
  const QDir root(procRoot);
  const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    const int pid = entry.toInt(&numeric);
    if (!numeric || pid <= 0) {
      continue;
    }
    const QString dir = root.filePath(entry);
    QString program = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
    if (!program.isEmpty()) {
      program = QFileInfo(program).fileName();
      // Linux appends this mark to the link's target once the program file was deleted or replaced
      // while running.
      program.remove(QStringLiteral(" (deleted)"));
      if (program == name) {
        return pid;
      }
      // A readable link decides alone; the shortened name in comm could match a different, longer
      // program name.
      continue;
    }
    QFile comm(dir + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly)) {
      const QString shortName = QString::fromLocal8Bit(comm.readAll()).trimmed();
      // The wanted name is cut to 15 bytes as well: "installer-helper" is compared as
      // "installer-helpe".
      if (!shortName.isEmpty() &&
          shortName == QString::fromLocal8Bit(name.toLocal8Bit().left(15))) {
        return pid;
      }
    }
  }
  return 0;
}

bool DeletePath(const QString& path) {
  std::error_code error;
  const std::filesystem::path target(QFile::encodeName(path).toStdString());
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // existing and gets deleted.
  if (!std::filesystem::exists(std::filesystem::symlink_status(target, error))) {
    return false;
  }
  // remove_all removes a link itself and never descends through one.
  std::filesystem::remove_all(target, error);
  return !error;
}

namespace {

// Copies what is left of the open source into the open destination: in the kernel where the
// file systems allow it, else through a buffer.
bool CopyContent(int from, int to) {
  while (true) {
    // The null offsets make the call advance both files' own positions, so the buffer loop below
    // can go on where the kernel stopped.
    const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (copied == 0) return true;
    if (copied > 0) continue;
    if (errno == EINTR) continue;
    // These errors mean the kernel cannot copy between these files this way; others, such as a
    // full disk, end the copy.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    break;
  }
  char buffer[1 << 16];
  while (true) {
    const ssize_t read = ::read(from, buffer, sizeof buffer);
    if (read == 0) return true;
    if (read < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the data: of 65536 bytes it may accept 4096, and the loop goes
    // on from there. An interrupted write is repeated.
    for (ssize_t done = 0; done < read;) {
      const ssize_t written = ::write(to, buffer + done, size_t(read - done));
      if (written < 0 && errno != EINTR) return false;
      if (written > 0) done += written;
    }
  }
}

}  // namespace

bool CopyNewFile(const QString& source, const QString& destination) {
  const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  struct stat info {};
  if (::fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISREG(info.st_mode) ? errno : EINVAL;
    ::close(from);
    errno = error;
    return false;
  }
  const QByteArray target = QFile::encodeName(destination);
  // O_EXCL makes the creation fail when the name is already taken. The mask 0777 leaves out the
  // set-user-id, set-group-id and sticky bits.
  const int to = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        info.st_mode & 0777);
  if (to < 0) {
    const int error = errno;
    ::close(from);
    errno = error;
    return false;
  }
  bool copied = CopyContent(from, to);
  // Saved at once because the close and unlink calls below can overwrite errno.
  int error = errno;
  // Some file systems report a failed write only at close, so its result counts too, but it does
  // not replace an earlier error.
  if (::close(to) != 0 && copied) {
    copied = false;
    error = errno;
  }
  ::close(from);
  // Reached only after the exclusive open succeeded, so the file deleted here is the one this call
  // created.
  if (!copied) {
    ::unlink(target.constData());
    errno = error;
  }
  return copied;
}

bool IsConfinedPath(const QString& root, const QString& path) {
  const QString cleanRoot = QDir::cleanPath(root);
  const QString cleanPath = QDir::cleanPath(path);
  // The added slash keeps "/opt/app2" from passing as a path below "/opt/app".
  if (QFileInfo(cleanRoot).isSymLink() || !cleanPath.startsWith(cleanRoot + QLatin1Char('/'))) {
    return false;
  }
  const QStringList parts = cleanPath.mid(cleanRoot.size() + 1).split(QLatin1Char('/'));
  if (parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral("."))) {
    return false;
  }
  QString walk = cleanRoot;
  // The last part is left out, as it may not exist yet: for "/opt/app/a/b.txt" under "/opt/app"
  // only "/opt/app/a" is examined. A missing folder on the way gives false.
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    walk += QLatin1Char('/') + parts.at(i);
    const QFileInfo info(walk);
    if (info.isSymLink() || !info.isDir()) {
      return false;
    }
  }
  return true;
}

void NotifyShellChanged(const QString& path) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
  if (tool.isEmpty()) {
    return;
  }
  const QFileInfo info(path);
  // The path of an entry already removed is no folder, so its parent is used.
  const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  // Waits until the tool has ended and ignores its result.
  QProcess::execute(tool, {QStringLiteral("-q"), folder});
}
