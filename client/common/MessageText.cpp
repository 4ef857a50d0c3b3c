/*
 * Rewrites the bracketed codes in message text by plain search and replace. The converters first
 * collect the codes from the unchanged input and then replace each in a copy, so the collection
 * never sees an inserted path. The summary does the same with a table of markers, then replaces
 * the emoticon shortcuts, a list shared under a mutex. EscapeTypedPictureTags has to run before
 * the converters, since it would break their [PIC] items as well.
 */
#include "MessageText.h"

#include <map>
#include <mutex>
#include <vector>

#include "SessionPaths.h"
#include "TextHelpers.h"
#include "WinFormat.h"

namespace {

const QString kInsPicMarker = QStringLiteral("[\\INSPICID:");
const QString kInsPic2Marker = QStringLiteral("[\\INSPIC2ID:");

std::mutex& EmoticonMutex() {
  static std::mutex mutex;
  return mutex;
}

QStringList& EmoticonList() {
  static QStringList list;
  return list;
}

// Every code "<marker>...]" of the text, in the order found.
std::vector<QString> CollectCodes(const QString& text, const QString& marker) {
  std::vector<QString> codes;
  qsizetype from = 0;
  // The search goes on right after the marker, not after the bracket, so a marker inside another
  // code is found too; one without a closing bracket is passed over.
  for (qsizetype start; (start = text.indexOf(marker, from)) >= 0; from = start + marker.size()) {
    const qsizetype end = text.indexOf(u']', start);
    if (end >= 0) codes.push_back(text.mid(start, end - start + 1));
  }
  return codes;
}

// With the picture marker, "[\INSPICID:a.png]" becomes "a.png".
QString CodeName(QString code, const QString& marker) {
  code.remove(0, marker.size());
  code.remove(u']');
  return code;
}

}  // namespace

QString ConvertInsPicTags(const QString& pictureFolder, const QString& text, std::int32_t ownerId) {
  QString result = text;
  for (const QString& code : CollectCodes(text, kInsPicMarker)) {
    const std::optional<QString> name = ConfineFileName(CodeName(code, kInsPicMarker));
    if (!name) continue;
    const QString item = ownerId == -1
                             ? WinFormat(u"[PIC]%s/%s[\\PIC]", pictureFolder, *name)
                             : WinFormat(u"[PIC]%s/%d_%s[\\PIC]", pictureFolder, ownerId, *name);
    // Replaces all occurrences at once; a code that stands twice in the text is collected twice,
    // but its second turn finds nothing left.
    result.replace(code, item);
  }
  return result;
}

QString EscapeTypedPictureTags(const QString& text) {
  QString result = text;
  result.replace(QStringLiteral("[PIC]"), QStringLiteral("[\u200BPIC]"));
  return result;
}

QString ConvertInsPic2Tags(const QString& text) {
  QString result = text;
  const QString userFolder = SessionPaths::UserFolder();
  for (const QString& code : CollectCodes(text, kInsPic2Marker)) {
    const std::int32_t number = ParseDecimalPrefix(CodeName(code, kInsPic2Marker));
    const QString path = WinFormat(u"%s/public/%lu", userFolder, number);
    result.replace(code, WinFormat(u"[PIC]%s[\\PIC]", path));
  }
  return result;
}

QString MessageToPlainSummary(const QString& text) {
  struct Marker {
    const char16_t* marker;
    const char16_t* word;
  };
  static const Marker kMarkers[] = {{u"[/:", u"[表情]"},
                                    {u"[PIC]", u"[图片]"},
                                    {u"[\\INSAUDIOID:", u"[语音]"},
                                    {u"[\\INSPIC2ID:", u"[图片]"},
                                    {u"[\\INSPICID:", u"[图片]"}};
  // Items in ascending order of their text (UTF-16 code units), each replaced once.
  std::map<QString, QString> items;
  for (const Marker& m : kMarkers) {
    const QString marker = QString::fromUtf16(m.marker);
    qsizetype from = 0;
    for (qsizetype start; (start = text.indexOf(marker, from)) >= 0;) {
      // Searching past the marker matters for "[PIC]/a/b.png[\PIC]": the bracket of "[PIC]" itself
      // is skipped, and the item runs to the end of "[\PIC]".
      const qsizetype end = text.indexOf(u']', start + marker.size());
      if (end < 0) break;
      items.emplace(text.mid(start, end - start + 1), QString::fromUtf16(m.word));
      from = end + 1;
    }
  }
  QString result = text;
  for (const auto& [item, word] : items)
    result.replace(item, word);

  if (result.contains(u'/')) {
    const QString emoticonWord = QStringLiteral("[表情]");
    for (const QString& shortcut : EmoticonShortcuts()) {
      // An empty search text would match at every position and fill the result with the word.
      if (!shortcut.isEmpty()) result.replace(shortcut, emoticonWord);
    }
  }
  return result;
}

// Hands out a copy, so the caller loops over it without holding the lock.
QStringList EmoticonShortcuts() {
  std::lock_guard lock(EmoticonMutex());
  return EmoticonList();
}

void SetEmoticonShortcuts(const QStringList& shortcuts) {
  std::lock_guard lock(EmoticonMutex());
  EmoticonList() = shortcuts;
}
