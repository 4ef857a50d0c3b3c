#pragma once
// The installer's small service layer over files, processes and the desktop: no state of its
// own, callable from the wizard and the workers alike.

#include <QString>
#include <QStringList>

#include <sys/types.h>

class QIODevice;

// Reads one UTF-16 little-endian line: a line feed ends it (and is dropped, with one carriage
// return before it); after 32767 characters the line ends and the rest is the next line; an odd
// last byte is ignored. The length of the line, or -1 at the end of the file with nothing read.
int ReadUtf16Line(QIODevice& file, QString& line);

// The parts of the text between the separators (empty ones too); a text ending with the
// separator gives no empty last part; an empty text gives one empty part.
void SplitToVector(const QString& text, QChar separator, QStringList& parts);

// The id of a running process whose program file name is exactly the name (case counts), or 0.
// The program is read from <procRoot>/<pid>/exe, and for processes whose link cannot be read
// from <procRoot>/<pid>/comm (which the system cuts to 15 bytes).
pid_t FindProcessByName(const QString& name, const QString& procRoot = QStringLiteral("/proc"));

// Deletes a file, a link (never what it points to) or a folder with everything below it,
// without following a link anywhere. False when the path does not exist or a part stays.
bool DeletePath(const QString& path);

// Copies a regular file to a path that does not exist yet, with the source's permission bits;
// a link or anything else at the destination makes it fail rather than be written through.
// A destination left half-written by a failure is deleted. False on failure (errno tells why).
bool CopyNewFile(const QString& source, const QString& destination);

// True when every folder on the way from the root folder down to the path's parent is a real
// folder inside the root (no link on the way) and the path lies below the root.
bool IsConfinedPath(const QString& root, const QString& path);

// Tells the desktop that an entry was made or removed in the folder: runs
// update-desktop-database on it when that program is present.
void NotifyShellChanged(const QString& path);
