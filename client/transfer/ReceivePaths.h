#pragma once
// The one place where a name that a peer sent becomes a place on this disk. A received file
// name or relative path is split at '/' and '\' alike; a component that is empty, "." or "..",
// a drive ("C:"), or that holds a control character is refused, so nothing can leave the
// receive folder. An over-long component is shortened (its extension kept). Below the folder
// every component is opened with openat and O_NOFOLLOW, so a symbolic link placed inside
// cannot lead out either.

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <cstddef>
#include <optional>

// The most UTF-8 bytes of one component: the file system's limit less room for ".part".
inline constexpr std::size_t kMaxComponentBytes = 250;

// The components of a received relative path; nothing when one is refused.
std::optional<QStringList> ConfinedComponents(const QString& relative);
// A received file name as one component: nothing when it is refused or holds a separator.
std::optional<QString> ConfinedFileName(const QString& name);
// The component with its base (before an extension of at most 16 characters) cut until its
// UTF-8 form holds at most maxBytes.
QString ShortenedComponent(const QString& component, std::size_t maxBytes);
// The first of name, "base(1).ext", "base(2).ext", ... (split at the last dot) that does not
// exist in the folder.
QString FreeFileName(const QString& folder, const QString& name);

// Where a received file or folder goes in a local folder: the offered name reduced to its
// last component and confined (a refused name becomes "file"); when folder (with its closing
// '/') and name exceed 252 characters the base is cut to 252 less the folder's length, and a
// folder that leaves no room for one character gives the short name "f" instead; then the first
// name of name, "base(1).ext", "base(2).ext", ... (a folder: "name(1)", ...) that does not exist.
// The full path.
QString FreeReceivePath(const QString& folder, const QString& offeredName, bool isFolder);

// A receive folder, opened once (created with its parents when missing: it is a local choice).
// Folders and files made in it are the user's alone while it lies in the data folder, and take
// the user's umask in a folder outside it.
class ReceiveFolder {
 public:
  explicit ReceiveFolder(const QString& path);
  ~ReceiveFolder();
  ReceiveFolder(const ReceiveFolder&) = delete;
  ReceiveFolder& operator=(const ReceiveFolder&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  const QString& Path() const { return m_path; }

  // Creates the folders of these components below the folder (existing ones are kept).
  bool MakeFolders(const QStringList& components);
  // Creates (or empties) the file of these components, making its missing folders: an open
  // descriptor the caller closes, or -1 (errno set).
  int CreateFile(const QStringList& components);
  // Opens the partial file of these components for writing, keeping the bytes it holds; one
  // that does not exist yet is created as CreateFile creates files. An open descriptor the
  // caller closes, or -1 (errno set).
  int OpenPartial(const QStringList& components);
  bool Rename(const QStringList& from, const QStringList& to);
  // Renames the file of these components to name in the same folder, or, when a file of that
  // name is there, to the first free name of the series of FreeFileName; a file that appears
  // meanwhile is never replaced. The name taken, or nothing (errno set).
  std::optional<QString> RenameToFreeName(const QStringList& from, const QString& name);
  bool Remove(const QStringList& components);

 private:
  // The folder that holds the last component, opened, or -1: the folder itself, or the
  // sub-folder kept open since it was last asked for (files of one sub-folder come together);
  // valid until the next call.
  int OpenParent(const QStringList& components, bool create);
  mode_t FolderMode() const { return m_private ? 0700 : 0777; }
  mode_t FileMode() const { return m_private ? 0600 : 0666; }

  QString m_path;
  // Inside the data folder what is made is the user's alone (0700 folders, 0600 files); in a
  // folder the user chose outside it, the user's umask decides, as for any other download.
  bool m_private = false;
  int m_fd = -1;
  int m_kept = -1;  // the sub-folder last opened
  QStringList m_keptFolders;
};
