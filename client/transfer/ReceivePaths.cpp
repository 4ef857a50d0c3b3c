/*
 * Turns names sent by a peer into local paths and does the file work below the receive folder. The
 * text functions split, refuse, shorten and number names; ReceiveFolder makes, opens, renames and
 * removes entries relative to directory descriptors. Its methods do not check components again, so
 * they need lists that went through ConfinedComponents. They reach the last component through
 * OpenParent, which keeps one sub-folder descriptor that the next call may close.
 */
#include "ReceivePaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include "AppPaths.h"

namespace {

bool IsRefused(const QString& component) {
  if (component.isEmpty() || component == u"." || component == u"..") return true;
  // Matches any name that starts with a letter and a colon, so "C:notes.txt" is refused as well as
  // "C:".
  if (component.size() >= 2 && component[1] == u':' && component[0].isLetter()) return true;
  for (const QChar c : component) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
  }
  return false;
}

QByteArray Native(const QString& component) {
  return component.toUtf8();
}

// The name of the series name, "base(1).ext", "base(2).ext", ... (split at the last dot) with
// this number (0: the name itself).
QString NumberedName(const QString& name, int n) {
  if (n == 0) return name;
  // A leading dot does not start an extension: ".profile" becomes ".profile(1)", while "a.tar.gz"
  // becomes "a.tar(1).gz".
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString base = dot > 0 ? name.left(dot) : name;
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  return QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(extension);
}

}  // namespace

std::optional<QStringList> ConfinedComponents(const QString& relative) {
  QString unified = relative;
  unified.replace(u'\\', u'/');
  // The split keeps empty parts, so "/a", "a//b", "a/" and an empty path each hold an empty
  // component and are refused.
  QStringList components = unified.split(u'/');
  for (QString& component : components) {
    if (IsRefused(component)) return std::nullopt;
    component = ShortenedComponent(component, kMaxComponentBytes);
  }
  return components;
}

std::optional<QString> ConfinedFileName(const QString& name) {
  auto components = ConfinedComponents(name);
  if (!components || components->size() != 1) return std::nullopt;
  return components->front();
}

QString ShortenedComponent(const QString& component, std::size_t maxBytes) {
  if (static_cast<std::size_t>(component.toUtf8().size()) <= maxBytes) return component;
  const qsizetype dot = component.lastIndexOf(u'.');
  QString extension = dot > 0 && component.size() - dot <= 16 ? component.mid(dot) : QString();
  QString base = component.left(component.size() - extension.size());
  while (!base.isEmpty() &&
         static_cast<std::size_t>((base + extension).toUtf8().size()) > maxBytes) {
    // A surrogate pair goes as a whole, so that no half character is left. At 250 bytes, 300
    // letters "a" with ".txt" end as 246 letters and ".txt".
    base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
  }
  return base + extension;
}

QString FreeFileName(const QString& folder, const QString& name) {
  QString candidate = name;
  for (int n = 1; QFileInfo::exists(folder + u'/' + candidate); ++n)
    candidate = NumberedName(name, n);
  return candidate;
}

QString FreeReceivePath(const QString& folder, const QString& offeredName, bool isFolder) {
  constexpr qsizetype kMaxPathLength = 252;
  // Without a separator both searches give -1 and the whole name is taken; a name that ends in one
  // leaves an empty part, which becomes "file".
  const qsizetype cut = std::max(offeredName.lastIndexOf(u'/'), offeredName.lastIndexOf(u'\\'));
  QString name = ConfinedFileName(offeredName.mid(cut + 1)).value_or(QStringLiteral("file"));
  const qsizetype dot = isFolder ? -1 : name.lastIndexOf(u'.');
  QString base = dot > 0 ? name.left(dot) : name;
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
  if (prefix.size() + name.size() > kMaxPathLength) {
    // The room is for the base alone; extension and number come on top. A prefix of 200 and a name
    // of 76 characters plus ".txt" leave a base of 52.
    const qsizetype room = kMaxPathLength - prefix.size();
    base = room >= 1 ? base.left(room) : QStringLiteral("f");
  }
  QString candidate = base + extension;
  for (int n = 1; QFileInfo::exists(prefix + candidate); ++n)
    candidate = QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(extension);
  return prefix + candidate;
}

ReceiveFolder::ReceiveFolder(const QString& path)
    : m_path(path), m_private(AppPaths::IsInDataFolder(path)) {
  if (m_private) {
    AppPaths::MakePrivateFolder(path);
  } else {
    QDir().mkpath(path);
  }
  // When this fails m_fd stays -1, and OpenParent then turns down each call.
  m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

ReceiveFolder::~ReceiveFolder() {
  if (m_kept >= 0) ::close(m_kept);
  if (m_fd >= 0) ::close(m_fd);
}

int ReceiveFolder::OpenParent(const QStringList& components, bool create) {
  if (m_fd < 0 || components.isEmpty()) return -1;
  if (components.size() == 1) return m_fd;
  const QStringList folders = components.mid(0, components.size() - 1);
  // "a/b/x" followed by "a/b/y" asks for the same folders, so the second call gets the kept
  // descriptor.
  if (m_kept >= 0 && folders == m_keptFolders) return m_kept;
  int fd = m_fd;
  // O_NOFOLLOW covers only the last part of a path, so the walk opens one component at a time.
  for (const QString& folder : folders) {
    const QByteArray name = Native(folder);
    const auto open = [&] {
      return ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    };
    int next = open();
    if (next < 0 && errno == ENOENT && create) {
      ::mkdirat(fd, name.constData(), FolderMode());  // one made meanwhile is kept
      next = open();
    }
    const int error = errno;
    // The step before is closed, but not m_fd, which the object holds until its end; errno is
    // saved because close may change it.
    if (fd != m_fd) ::close(fd);
    errno = error;
    fd = next;
    if (fd < 0) break;
  }
  const int error = errno;
  if (m_kept >= 0) ::close(m_kept);
  errno = error;
  // A failed walk stores -1 here, so the names kept beside it are not matched later.
  m_kept = fd;
  m_keptFolders = folders;
  return fd;
}

bool ReceiveFolder::MakeFolders(const QStringList& components) {
  const int parent = OpenParent(components, true);
  if (parent < 0) return false;
  const QByteArray name = Native(components.back());
  ::mkdirat(parent, name.constData(), FolderMode());
  // The look at the disk decides, not the result of mkdirat: a folder already there is a success,
  // a file or symbolic link of that name is not.
  struct stat info {};
  return ::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(info.st_mode);
}

int ReceiveFolder::CreateFile(const QStringList& components) {
  const int parent = OpenParent(components, true);
  if (parent < 0) return -1;
  return ::openat(parent, Native(components.back()).constData(),
                  O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, FileMode());
}

int ReceiveFolder::OpenPartial(const QStringList& components) {
  const int parent = OpenParent(components, true);
  if (parent < 0) return -1;
  // Without O_TRUNC the old bytes stay, and writing starts at offset 0 unless the caller seeks.
  return ::openat(parent, Native(components.back()).constData(),
                  O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, FileMode());
}

std::optional<QString> ReceiveFolder::RenameToFreeName(const QStringList& from,
                                                       const QString& name) {
  const int parent = OpenParent(from, false);
  if (parent < 0) return std::nullopt;
  const QByteArray source = Native(from.back());
  for (int n = 0;; ++n) {
    const QString candidate = NumberedName(name, n);
    const QByteArray target = Native(candidate);
    // The rename itself fails with EEXIST when the name is taken, so test and claim are one step.
    // With "a.txt" and "a(1).txt" there, n reaches 2.
    int result =
        ::renameat2(parent, source.constData(), parent, target.constData(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
      // A file system without that rename: a second link that cannot replace either.
      result = ::linkat(parent, source.constData(), parent, target.constData(), 0);
      if (result == 0) ::unlinkat(parent, source.constData(), 0);
    }
    if (result == 0) return candidate;
    if (errno != EEXIST) return std::nullopt;
  }
}

bool ReceiveFolder::Rename(const QStringList& from, const QStringList& to) {
  const bool sameFolder =
      from.size() == to.size() && from.mid(0, from.size() - 1) == to.mid(0, to.size() - 1);
  // The source's folder is held apart while the target's is opened.
  const int fromParent = sameFolder ? OpenParent(from, false) : ::dup(OpenParent(from, false));
  const int toParent = sameFolder ? fromParent : OpenParent(to, true);
  // Unlike RenameToFreeName, renameat replaces a file already at the target.
  const bool renamed = fromParent >= 0 && toParent >= 0 &&
                       ::renameat(fromParent, Native(from.back()).constData(), toParent,
                                  Native(to.back()).constData()) == 0;
  // Only the duplicate is closed here; within one folder the descriptor is still the object's.
  if (!sameFolder && fromParent >= 0) ::close(fromParent);
  return renamed;
}

bool ReceiveFolder::Remove(const QStringList& components) {
  const int parent = OpenParent(components, false);
  return parent >= 0 && ::unlinkat(parent, Native(components.back()).constData(), 0) == 0;
}
