#pragma once
// The installer's string table: every text the user sees, addressed by index. The table file
// is "install" in the language folder (installer folder + "/language/" + the language named by
// language/language.ini, "cn" by default), UTF-16 little-endian, one entry per line.
//
// An empty line is an empty entry; the table ends at the end of the file (a blank line in the
// middle does not empty every later entry). In every line "\n" becomes a line feed and then
// "\\" one backslash. A placeholder "%s" in an entry is filled by plain substitution
// (FillText), never by a formatting function, so a table text cannot reach the program's
// memory.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace LanguageStrings {

struct Folders {
  QString installer;
  QString language;
  QString skin;
};

// Start-up: the installer folder from the program path, the log, the language and the table.
// False (after a plain message box unless quiet) ends the program.
bool LoadLanguage(const QString& programPath, bool quiet = false);
// Loads the table file; false with a log line when it cannot be opened.
bool LoadLanguageStrings(const QString& tablePath);
// The entries of a table file's bytes.
QStringList ParseTable(const QByteArray& bytes);
// The entry at the index, or an empty text.
QString GetLanguageString(int index);
// Replaces the table in memory (tests and the start-up).
void SetTable(const QStringList& entries);
const Folders& GetFolders();
void SetFolders(const Folders& folders);

// The text with its first "%s" replaced by the argument (the rest of the text unchanged).
QString FillText(const QString& text, const QString& argument);

}  // namespace LanguageStrings
