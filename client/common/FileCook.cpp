/*
 * Wraps a POSIX file descriptor, reporting failures through results and errno, and measures free
 * space and folder contents. Open and Write share one path for failures: they check errno, then
 * ask HasEnoughDiskSpace, and let CountDiskFull set the flag and perhaps post the tip. ErrnoKeeper
 * guards that path so that the caller still sees the original error. Read, Write and the position
 * calls need a successful Open first.
 */
#include "FileCook.h"

#include <QDesktopServices>
#include <QUrl>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "AppPaths.h"
#include "FolderEntry.h"
#include "TipMessage.h"

namespace {

constexpr std::uint64_t kDefaultSpaceLimit = 0x80000;

// An exhausted quota counts as a full disk, even though the file system itself may have room.
bool IsDiskFullErrno(int error) {
  return error == ENOSPC || error == EDQUOT;
}

// Keeps errno of a failed call across the free-space query that follows it.
class ErrnoKeeper {
 public:
  ErrnoKeeper() : m_saved(errno) {}
  ~ErrnoKeeper() { errno = m_saved; }

 private:
  int m_saved;
};

int OpenFlagsFor(UINT flags) {
  int result = O_CLOEXEC;
  // modeRead is 0 and cannot be tested as a bit, so reading is what remains when neither write bit
  // is set. For example, 0x1001 (create and write) gives O_WRONLY, O_CREAT and O_TRUNC.
  if (flags & CFileCook::modeReadWrite) {
    result |= O_RDWR;
  } else if (flags & CFileCook::modeWrite) {
    result |= O_WRONLY;
  } else {
    result |= O_RDONLY;
  }
  if (flags & CFileCook::modeCreate) {
    result |= O_CREAT;
    if (!(flags & CFileCook::modeNoTruncate)) result |= O_TRUNC;
  }
  return result;
}

namespace fs = std::filesystem;

fs::path NativePath(const QString& path) {
  return fs::path(path.toStdString());
}

// Every entry below a folder, without following symbolic links.
template <typename Visit>
void ForEachEntryBelow(const QString& folder, Visit visit) {
  std::error_code error;
  fs::recursive_directory_iterator it(NativePath(folder),
                                      fs::directory_options::skip_permission_denied, error);
  // An error ends the walk, and whatever was visited before it stays counted.
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error))
    visit(*it);
}

}  // namespace

CFileCook::CFileCook(const QString& tipText) : m_tipText(tipText) {}

CFileCook::~CFileCook() {
  Close();
}

bool CFileCook::Open(const QString& path, UINT flags) {
  if (path.isEmpty()) return false;
  // An empty path has already returned, so it leaves a currently open file alone.
  Close();
  m_diskFull = false;
  m_path = path;

  const QByteArray native = path.toUtf8();
  int fd;
  do {
    fd = ::open(native.constData(), OpenFlagsFor(flags), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    struct stat status {};
    // Opening a folder read-only succeeds on Linux, so it has to be detected afterwards.
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
      ::close(fd);
      // Set after the close, which could change errno itself.
      errno = EISDIR;
      return false;
    }
    m_fd = fd;
    m_isOpen = true;
    return true;
  }
  ErrnoKeeper keepErrno;
  // The limit is 1 because 0 would stand for the 512 KB default. The query matters only when errno
  // does not already name a full disk.
  if (IsDiskFullErrno(errno) || !HasEnoughDiskSpace(path, 1)) CountDiskFull();
  return false;
}

UINT CFileCook::Read(void* buffer, UINT count) {
  if (!buffer || count == 0 || !m_isOpen) return 0;
  auto* bytes = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < count) {
    const ssize_t got = ::read(m_fd, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    // Bytes read before the error are not reported, although the buffer and the file position have
    // already changed.
    if (got < 0) return 0;
    if (got == 0) break;
    done += static_cast<UINT>(got);
  }
  return done;
}

void CFileCook::Write(const void* buffer, UINT count) {
  m_diskFull = false;
  if (!buffer || count == 0) return;
  if (!m_isOpen) {
    errno = EBADF;
    return;
  }
  const auto* bytes = static_cast<const char*>(buffer);
  UINT done = 0;
  while (done < count) {
    // A write may take only part: if 4096 of 10000 bytes go out, the next round offers the
    // remaining 5904.
    const ssize_t put = ::write(m_fd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that takes nothing sets no errno, so it is reported as a full disk.
      if (put == 0) errno = ENOSPC;
      ErrnoKeeper keepErrno;
      if (IsDiskFullErrno(errno) || !HasEnoughDiskSpace(m_path, 1)) CountDiskFull();
      // What was written before the failure stays in the file.
      return;
    }
    done += static_cast<UINT>(put);
  }
}

void CFileCook::Close() {
  if (!m_isOpen) return;
  m_isOpen = false;
  ::close(m_fd);
  m_fd = -1;
}

std::int64_t CFileCook::GetLength() const {
  struct stat status {};
  if (!m_isOpen || ::fstat(m_fd, &status) != 0) return -1;
  return status.st_size;
}

std::int64_t CFileCook::GetPosition() const {
  return m_isOpen ? ::lseek(m_fd, 0, SEEK_CUR) : -1;
}

std::int64_t CFileCook::Seek(std::int64_t offset, SeekPosition from) {
  return m_isOpen ? ::lseek(m_fd, offset, from) : -1;
}

void CFileCook::CountDiskFull() {
  ++m_tipCount;
  m_diskFull = true;
  // Events count with the tip off too, so switching it on after the first one posts nothing.
  if (m_tipCount == 1 && m_showTip) {
    PostTip(m_tipText);
  }
}

bool HasEnoughDiskSpace(const QString& path, std::uint64_t limit) {
  if (limit == 0) limit = kDefaultSpaceLimit;
  const QString target = path.isEmpty() ? AppPaths::ProgramFolder() : path;
  if (target.isEmpty()) return true;
  // The nearest folder of the path that exists lies on the file system the path would use.
  std::error_code error;
  fs::path folder = fs::absolute(NativePath(target), error);
  if (error) return true;
  // For /home/a/new/x.bin with only /home/a present, this climbs two levels. It stops at the root,
  // which has no relative part.
  while (!fs::exists(folder, error) && folder.has_relative_path())
    folder = folder.parent_path();
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return true;
  const std::uint64_t freeBytes =
      static_cast<std::uint64_t>(info.f_bfree) * static_cast<std::uint64_t>(info.f_frsize);
  // More than 4 GB free is enough for any limit.
  if (freeBytes >> 32) return true;
  return freeBytes > limit;
}

std::uint64_t GetFolderSize(const QString& folder) {
  std::uint64_t total = 0;
  ForEachEntryBelow(folder,
                    [&](const fs::directory_entry& entry) { total += FolderEntrySize(entry); });
  return total;
}

std::uint32_t CountFolderFiles(const QString& folder) {
  std::uint32_t count = 0;
  ForEachEntryBelow(folder, [&](const fs::directory_entry& entry) {
    if (!IsRealFolder(entry)) ++count;
  });
  return count;
}

void OpenFolderInExplorer(const QString& folder) {
  // fromLocalFile keeps characters such as # in a folder name from being read as URL syntax.
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
