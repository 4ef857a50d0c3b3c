#pragma once
// Where a file that another terminal of the user announced on the data line is saved: in the
// receive folder (MobileFile) under the last component of the announced name, never outside.

#include <QString>

#include <optional>

// The longest local path, in characters, that a saved file gets.
inline constexpr qsizetype kDataLinePathLimit = 252;

// folder ends with '/'. The announced name's last component ('/' and '\' both separate); its
// part before the last dot is cut so that folder and name fit in kDataLinePathLimit; then
// "(1)", "(2)", ... goes before the extension until no file of that name exists. Nothing when
// the component is empty, "." or "..", holds a NUL, or the folder leaves no room for a name.
std::optional<QString> DataLineReceivePath(const QString& folder, const QString& announced);
