#pragma once
// Settings files with the semantics of the Windows profile functions.
//
// Section and key names are case-insensitive and the first match wins. Values are trimmed
// and one pair of surrounding double quotes is removed on reading. A write creates the file
// and the section as needed, changes only the line of its key and keeps every other line and
// comment. Files that start with a UTF-16LE byte-order mark are read and written as UTF-16LE,
// all others as UTF-8. Every read and write holds an flock on the file, so processes that
// write different keys of one file at the same time lose nothing.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class ProfileIni {
 public:
  // The value, or def when the key is missing. bufferSize > 0 truncates the result to
  // bufferSize - 1 characters, as the caller's buffer of that many characters would.
  static QString GetString(const QString& file, const QString& section, const QString& key,
                           const QString& def = QString(), int bufferSize = 0);
  // GetString of several keys (each with its def) of one section, the file read once.
  static QStringList GetStrings(const QString& file, const QString& section,
                                const std::vector<std::pair<QString, QString>>& keys,
                                int bufferSize = 0);
  // As GetPrivateProfileInt: def when the key is missing or empty; otherwise leading blanks,
  // an optional sign and the leading digits (0x, 0o and 0b prefixes select the base); a
  // value without digits gives 0.
  static int GetInt(const QString& file, const QString& section, const QString& key, int def);
  // GetInt of several keys (each with its def) of one section, the file read once.
  static std::vector<int> GetInts(const QString& file, const QString& section,
                                  const std::vector<std::pair<QString, int>>& keys);

  // As WritePrivateProfileString: a null value (QString()) deletes the key, a null key deletes
  // the section. Returns false when the file cannot be written (its folder is never created)
  // or when a line break in the section, key or value, or an '=' in the key, would make the
  // line read back as something else.
  static bool WriteString(const QString& file, const QString& section, const QString& key,
                          const QString& value);
  static bool DeleteKey(const QString& file, const QString& section, const QString& key);
  static bool DeleteSection(const QString& file, const QString& section);

  // Section names in file order; key names of a section in file order.
  static QStringList SectionNames(const QString& file);
  static QStringList KeyNames(const QString& file, const QString& section);
  // The key/value pairs of a section in file order (as GetPrivateProfileSection: values are
  // trimmed, quotes are kept).
  static std::vector<std::pair<QString, QString>> SectionEntries(const QString& file,
                                                                 const QString& section);
  // Replaces the whole section by these pairs (as WritePrivateProfileSection).
  static bool WriteSection(const QString& file, const QString& section,
                           const std::vector<std::pair<QString, QString>>& entries);
};
