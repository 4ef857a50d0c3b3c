/*
 * Reads and writes numbered emoticon entries in ini files and works out where each set keeps its
 * files. Reading takes the bounded Count first, then looks up each numbered key in a lower-cased
 * copy of the section. Writing loads the section, changes the affected keys in place, hands the
 * whole section back and stores Count last. Nothing is cached between calls, so each operation
 * starts from the file's current content.
 */
#include "EmoticonFile.h"

#include <QHash>

#include <algorithm>
#include <utility>

#include "AppPaths.h"
#include "Log.h"
#include "ProfileIni.h"
#include "SessionPaths.h"

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kCount = QStringLiteral("Count");
const QString kSection = QStringLiteral("Emoticons");

// The reader's buffer of 256 characters.
constexpr int kValueLength = 255;

// A file name that stays in its folder: no separator, not "." or "..".
bool IsPlainFileName(const QString& name) {
  // An empty name passes, as it stands for an entry without a picture.
  return name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\');
}

// As the profile reader gives a value: one pair of enclosing quotes removed, then cut.
QString ReadValue(const QString& raw) {
  QString value = raw;
  // The size test keeps a lone quote from counting as both ends. Quotes go before the cut: a raw
  // value of 257 characters, two of them quotes, keeps its full 255, whereas cutting first would
  // lose the closing quote and leave the opening one in the text.
  if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
    value = value.mid(1, value.size() - 2);
  return value.left(kValueLength);
}

// The section's values by lower-cased key; the first of equal keys wins, as for the reader.
using Values = QHash<QString, QString>;

Values SectionValues(const QString& file) {
  Values values;
  for (const auto& [key, value] : ProfileIni::SectionEntries(file, kSection)) {
    const QString lower = key.toLower();
    if (!values.contains(lower)) values.insert(lower, value);
  }
  return values;
}

QString Key(const char* stem, int number) {
  return QLatin1String(stem) + QString::number(number);
}

QString Quoted(const QString& text) {
  return u'"' + text + u'"';
}

// Sets the section's keys of entry number to the entry, keeping every other key in place.
void SetEntry(std::vector<std::pair<QString, QString>>& section, QHash<QString, qsizetype>& where,
              int number, const EmoticonEntry& entry) {
  // Reading removes exactly one pair of quotes, so a code that is itself \"x\" is stored with two
  // pairs and comes back with its own intact. The file name is written bare.
  const std::pair<const char*, QString> keys[] = {{"Emoticon", entry.file},
                                                  {"Meaning", Quoted(entry.name)},
                                                  {"Substitute", Quoted(entry.code)}};
  for (const auto& [stem, value] : keys) {
    const QString key = Key(stem, number);
    const auto found = where.constFind(key.toLower());
    if (found != where.cend()) {
      // Only the value changes; the key keeps its spelling and its place in the file.
      section[static_cast<std::size_t>(*found)].second = value;
    } else {
      where.insert(key.toLower(), static_cast<qsizetype>(section.size()));
      // The index stored just before is the size ahead of this append, which is the new pair's own
      // position.
      section.emplace_back(key, value);
    }
  }
}

// Writes entries first .. first + size - 1 into the section in one write.
bool WriteEntries(const QString& file, int first, const std::vector<EmoticonEntry>& entries) {
  // The section is written back as a whole, so it has to start with everything already in it,
  // including entries outside the range being written.
  std::vector<std::pair<QString, QString>> section = ProfileIni::SectionEntries(file, kSection);
  QHash<QString, qsizetype> where;
  for (qsizetype i = 0; i < static_cast<qsizetype>(section.size()); ++i) {
    const QString lower = section[static_cast<std::size_t>(i)].first.toLower();
    // Of duplicate keys the first is indexed, the same one SectionValues picks, so an update lands
    // on the value that readers see.
    if (!where.contains(lower)) where.insert(lower, i);
  }
  for (std::size_t i = 0; i < entries.size(); ++i)
    SetEntry(section, where, first + static_cast<int>(i), entries[i]);
  return ProfileIni::WriteSection(file, kSection, section);
}

}  // namespace

EmoticonSetPaths EmoticonSetPaths::Of(EmoticonSetKind kind) {
  return Of(kind, SessionPaths::UserFolder());
}

EmoticonSetPaths EmoticonSetPaths::Of(EmoticonSetKind kind, const QString& userFolder) {
  EmoticonSetPaths paths;
  if (userFolder.isEmpty()) return paths;
  if (kind == EmoticonSetKind::System) {
    paths.iniFile = EmoticonFile::FileIn(userFolder);
    paths.pictureFolder = AppPaths::ProgramPath(QStringLiteral("skin/emoticons")) + u'/';
    paths.thumbnailFolder = AppPaths::ProgramPath(QStringLiteral("skin/emoticons/small")) + u'/';
    paths.limit = kSystemEmoticonLimit;
  } else {
    paths.pictureFolder = userFolder + QStringLiteral("/customemos/");
    paths.iniFile = EmoticonFile::FileIn(paths.pictureFolder);
    paths.limit = kCustomEmoticonLimit;
  }
  return paths;
}

QString EmoticonFile::FileIn(const QString& folder) {
  return folder.endsWith(u'/') ? folder + QStringLiteral("emoticon.ini")
                               : folder + QStringLiteral("/emoticon.ini");
}

int EmoticonFile::ReadCount(const QString& file, int limit) {
  const int count = ProfileIni::GetInt(file, kGeneral, kCount, 0);
  if (count <= 0) return 0;
  if (count > limit) {
    LogInfo(u"emoticon file %s: Count %d cut to %d\r\n", file, count, limit);
    return limit;
  }
  return count;
}

std::vector<EmoticonEntry> EmoticonFile::Read(const QString& file, int limit) {
  std::vector<EmoticonEntry> entries;
  const int count = ReadCount(file, limit);
  if (count == 0) return entries;
  const Values values = SectionValues(file);
  const auto value = [&values](const char* stem, int number) {
    // SectionValues stores lower-cased keys, so the lookup must lower its key too.
    return ReadValue(values.value(Key(stem, number).toLower()));
  };
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    EmoticonEntry entry{value("Emoticon", i), value("Meaning", i), value("Substitute", i)};
    // Only the file name is dropped. The entry stays in the list so that entry number i remains at
    // index i - 1.
    if (!IsPlainFileName(entry.file)) entry.file.clear();
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool EmoticonFile::Rewrite(const QString& file, const std::vector<EmoticonEntry>& entries) {
  // Entries go before Count, and a failed entry write skips Count, so a new Count is not stored
  // for entries that were never written. Shrinking from 5 entries to 3 leaves the keys of 4 and 5
  // in the file, where the new Count hides them.
  const bool written = WriteEntries(file, 1, entries) &&
                       ProfileIni::WriteString(file, kGeneral, kCount,
                                               QString::number(entries.size()));
  if (!written) LogInfo(u"emoticon file %s could not be written\r\n", file);
  return written;
}

int EmoticonFile::Append(const QString& file, const EmoticonEntry& entry, int limit) {
  const int number = ReadCount(file, limit) + 1;
  // A full set also gives 0, without a log line: with a limit of 300 and a Count of 300, number is
  // 301 and nothing is written.
  if (number > limit) return 0;
  // Keys left over from an earlier, longer set are overwritten here. Until Count is raised the new
  // entry lies above it and readers do not see it.
  if (!WriteEntries(file, number, {entry}) ||
      !ProfileIni::WriteString(file, kGeneral, kCount, QString::number(number))) {
    LogInfo(u"emoticon file %s could not be written\r\n", file);
    return 0;
  }
  return number;
}

bool EmoticonFile::IsShortcutInEmoticonFile(const QString& folder, const QString& shortcut) {
  // Codes are compared as Read returns them, without their quotes and cut to length. An entry with
  // no Substitute key has an empty code, so an empty shortcut matches it.
  const std::vector<EmoticonEntry> entries = Read(FileIn(folder), kCustomEmoticonLimit);
  return std::any_of(entries.begin(), entries.end(),
                     [&shortcut](const EmoticonEntry& entry) { return entry.code == shortcut; });
}
