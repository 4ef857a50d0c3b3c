#pragma once
// The two emoticon sets and their files.
//
// The system set lists the program's emoticons (pictures in the program folder's
// skin/emoticons/, thumbnails of the same name in skin/emoticons/small/) in the user's own
// order, in <user folder>/emoticon.ini; the custom set lists the user's own pictures, copied
// into <user folder>/customemos/, in customemos/emoticon.ini. Each file holds [General] Count
// and, for i = 1 ... Count, [Emoticons] EmoticonI (the picture's file name), MeaningI (the
// name) and SubstituteI (the system code, or the custom keyboard shortcut). Keys above Count
// are never read and never removed.
//
// Every reader reads the whole file once. Count is bounded: the system set by its 300 picker
// cells, the custom set by kCustomEmoticonLimit, so a corrupt Count cannot make a reader run
// for billions of entries. A picture name that would leave its folder reads as empty.

#include <QString>

#include <vector>

struct EmoticonEntry {
  QString file;  // the picture's file name in its set's folder; empty when none
  QString name;
  QString code;  // system set: the code in message text; custom set: the shortcut

  bool operator==(const EmoticonEntry&) const = default;
};

enum class EmoticonSetKind { System, Custom };

inline constexpr int kSystemEmoticonLimit = 300;
inline constexpr int kCustomEmoticonLimit = 10000;
// A custom picture must be smaller than this.
inline constexpr qint64 kCustomPictureLimit = 1'048'576;
inline constexpr int kEmoticonNameLength = 20;
inline constexpr int kEmoticonShortcutLength = 6;

// Where a set lives: its emoticon file and its picture folder (ending with '/').
struct EmoticonSetPaths {
  QString iniFile;
  QString pictureFolder;
  // The system set's thumbnails (ending with '/'); empty for the custom set.
  QString thumbnailFolder;
  int limit = kCustomEmoticonLimit;

  // The set of the signed-in user (empty paths before sign-in).
  static EmoticonSetPaths Of(EmoticonSetKind kind);
  // The same for a given user folder (no trailing '/').
  static EmoticonSetPaths Of(EmoticonSetKind kind, const QString& userFolder);
};

class EmoticonFile {
 public:
  // The emoticon file of a folder: folder + "/emoticon.ini" (a trailing '/' is not doubled).
  static QString FileIn(const QString& folder);

  // [General] Count as written, or 0 when it is missing or not above 0, capped at limit.
  static int ReadCount(const QString& file, int limit);
  // Entries 1 ... Count in file order; a missing key reads as empty and the entry stays.
  // Values are cut to 255 characters.
  static std::vector<EmoticonEntry> Read(const QString& file, int limit);

  // Rewrites the set: Count = the number of entries, then each entry's picture name, and its
  // name and code each enclosed in double quotes so that blanks at their ends survive. Keys
  // above the new Count stay. False when the file could not be written.
  static bool Rewrite(const QString& file, const std::vector<EmoticonEntry>& entries);
  // Writes the entry as number Count + 1 and then raises Count; the new number, or 0 when
  // the file could not be written.
  static int Append(const QString& file, const EmoticonEntry& entry, int limit);

  // Whether some entry 1 ... Count of folder's emoticon file has exactly this code (case
  // counts); false for a missing file.
  static bool IsShortcutInEmoticonFile(const QString& folder, const QString& shortcut);
};
