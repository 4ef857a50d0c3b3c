#pragma once
// Copying a file to a new name, the bytes moved by the kernel where it can (a picture of a few
// megabytes copied while a message goes costs about a millisecond, not several).

#include <QString>

// Copies the file to a path where nothing lies yet; false, leaving nothing at the target, when
// the source cannot be read, the target exists or the copy fails. The copy is the user's alone
// (mode 0600).
bool CopyToNewFile(const QString& from, const QString& to);
