#pragma once
// Free names for new files and folders.
//
// A name is reduced to its last component ('/' and '\' both separate), so that a name from
// outside never leaves the folder; an empty name, "." or ".." becomes "_".

#include <QString>

// The full path of a file in folder (which ends with '/') that does not exist yet: the name,
// else the name with "(1)", "(2)", ... before its extension. When folder and name together
// exceed 252 characters, the base name is cut to fit. chosen receives the file name.
QString MakeUniqueFileName(const QString& name, const QString& folder, QString& chosen);

// The same for a new folder in parent (ending with '/'): the suffix goes at the end, and no
// name is cut. A file of the name blocks it as well as a folder.
QString MakeUniqueFolderName(const QString& name, const QString& parent, QString& chosen);
