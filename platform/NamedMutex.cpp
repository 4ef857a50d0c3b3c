#include "NamedMutex.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Socket paths are limited to 107 bytes, so names stay short.
constexpr qsizetype kMaxFileNameLength = 64;
constexpr qsizetype kHashLength = 31;

bool KeptAsIs(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '@' || c == '-';
}

// Opens the folder without following a symbolic link and checks that it is a directory of
// this user with mode 0700, correcting the mode once when it is ours.
bool CheckPrivateFolder(const QByteArray& path) {
  const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    qWarning("Runtime folder %s cannot be opened: %s", path.constData(), std::strerror(errno));
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
  if (!ok) {
    qWarning("Runtime folder %s is not a folder of this user", path.constData());
  } else if ((st.st_mode & 07777) != 0700) {
    ok = fchmod(fd, 0700) == 0 && fstat(fd, &st) == 0 && (st.st_mode & 07777) == 0700;
    if (!ok) qWarning("Runtime folder %s cannot be made private", path.constData());
  }
  close(fd);
  return ok;
}

// A missing file is expected when the file is not created (flags without O_CREAT).
int OpenLockFile(const QString& name, int flags) {
  const QString folder = NamedMutex::RuntimeFolder();
  if (folder.isEmpty()) return -1;
  const QByteArray path =
      QFile::encodeName(folder + '/' + NamedMutex::SafeFileName(name) + ".lock");
  const int fd = open(path.constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 && ((flags & O_CREAT) != 0 || errno != ENOENT)) {
    qWarning("Lock file %s cannot be opened: %s", path.constData(), std::strerror(errno));
  }
  return fd;
}

}  // namespace

QString NamedMutex::SafeFileName(const QString& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const QByteArray utf8 = name.toUtf8();
  QString safe;
  safe.reserve(utf8.size());
  for (const char c : utf8) {
    if (KeptAsIs(c)) {
      safe += QLatin1Char(c);
    } else {
      const auto byte = static_cast<unsigned char>(c);
      safe += QLatin1Char('%');
      safe += QLatin1Char(kHex[byte >> 4]);
      safe += QLatin1Char(kHex[byte & 0xF]);
    }
  }
  if (safe.size() <= kMaxFileNameLength) return safe;
  // '~' never appears in a name kept whole, so a cut name cannot meet one.
  const QString hash = QString::fromLatin1(
      QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex().left(kHashLength));
  return safe.left(kMaxFileNameLength - kHashLength - 1) + '~' + hash;
}

QString NamedMutex::RuntimeFolder() {
  const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
  // Without a runtime folder, the temporary folder (TMPDIR, else /tmp) has one per user.
  const QString folder = xdg.startsWith('/')
                             ? QFile::decodeName(xdg) + "/pelquardo"
                             : QDir::tempPath() + QStringLiteral("/pelquardo-%1").arg(geteuid());
  const QByteArray path = QFile::encodeName(folder);
  if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
    qWarning("Runtime folder %s cannot be created: %s", path.constData(), std::strerror(errno));
    return {};
  }
  return CheckPrivateFolder(path) ? folder : QString();
}

std::unique_ptr<NamedMutex> NamedMutex::TryAcquire(const QString& name) {
  const int fd = OpenLockFile(name, O_RDWR | O_CREAT);
  if (fd < 0) return nullptr;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<NamedMutex>(new NamedMutex(fd));
}

bool NamedMutex::IsHeld(const QString& name) {
  // Nobody holds a mutex whose lock file was never created.
  const int fd = OpenLockFile(name, O_RDONLY);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // closing releases the lock taken by the test, if any
  return held;
}

NamedMutex::~NamedMutex() {
  close(m_fd);
}
