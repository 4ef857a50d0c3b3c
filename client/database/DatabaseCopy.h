#pragma once
// A new database file made from another through the engine's backup interface, never by a
// plain file copy: the source is opened read-only (keyed as CSqlite::OpenReadOnly finds it),
// the target is created keyed like it and filled page by page, then opened once the ordinary
// way, which keys it with the pass phrase setting when the source carried another key. The
// target file must not exist yet.

#include <QString>

// False, with nothing left at target, when the source cannot be read, the target exists or
// cannot be made, or the copy fails; error receives the reason.
bool CopyDatabaseFile(const QString& source, const QString& target, QString* error);
