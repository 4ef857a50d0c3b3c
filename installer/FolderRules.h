#pragma once
// The rules of install folders and the texts the pages build from them.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace FolderRules {

// One path component: white space trimmed at both ends, it must not be empty nor hold any of
// / * " : ? < > |, a carriage return, a line feed or a tab.
bool IsValidFolderName(const QString& name);
// An absolute path whose every component is a valid folder name.
bool IsValidInstallPath(const QString& path);
// The install folder always ends in the product folder: unchanged when its last component is
// the product folder name (case aside), else the name is appended.
QString ApplyProductFolderRule(const QString& path, const QString& productFolder);
// "4.66G", "1024.00M", "2.00K", "1024B".
QString FormatSizeText(std::uint64_t bytes);
// The text split into k lines at its line feeds; a part without a line feed left is empty and
// the remainder goes on; the last part takes whatever remains.
QStringList SplitLines(const QString& text, int k);

}  // namespace FolderRules
