#pragma once
// Whether a database file of the user folder is one the program can use, judged once per
// sign-in before anything of the session opens it.
//
// The file is opened as every open of the program opens it (keyed, a plaintext file converted,
// an old key replaced) on a connection of its own, and its catalogue is read. It is damaged
// when it does not open as a database (no database at all, a page that does not decrypt, a file
// shorter than its header says) or lacks one of the tables it must hold; a zero-length file is
// an empty database and so lacks every table. A failure that says nothing about the file's
// content (no room, no memory, no rights to open it, another connection's lock) leaves it
// unjudged, and it is kept as it is.

#include <QString>
#include <QStringList>

#include <optional>

enum class DatabaseFileState { Usable, Damaged, Unjudged };

// The names of the tables the file holds, read without changing it; nothing when it does not
// read as a database.
std::optional<QStringList> DatabaseTables(const QString& path);

// Judges the file at path, which must hold every table named in tables.
DatabaseFileState CheckDatabaseFile(const QString& path, const QStringList& tables);
