/*
 * Turns search box selections into clipboard lines and back. Both writers split typed text through
 * the same helper, while the reader takes each line whole and falls back to plain text when an
 * entry line is malformed.
 */
#include "SearchBoxLines.h"

#include <QStringList>

namespace {

const QString kIdMark = QStringLiteral("<id>");
const QString kTextMark = QStringLiteral("<txt>");

void AppendSplitText(QString& lines, const QString& text) {
  for (const QString& piece : text.split(u';')) {
    const QString trimmed = piece.trimmed();
    if (!trimmed.isEmpty()) lines += trimmed + u'\n';
  }
}

}  // namespace

QString SearchBoxPlainLines(const std::vector<SearchBoxPiece>& pieces) {
  QString text;
  // The semicolons part a name from typed text beside it: "ab" followed by the entry "Ann" becomes
  // "ab;Ann;", which splits into two lines.
  for (const SearchBoxPiece& piece : pieces)
    text += piece.entry ? u';' + piece.text + u';' : piece.text;
  QString lines;
  AppendSplitText(lines, text);
  return lines;
}

QString SearchBoxEntryLines(const std::vector<SearchBoxPiece>& pieces) {
  QString lines;
  for (const SearchBoxPiece& piece : pieces) {
    if (!piece.entry) {
      AppendSplitText(lines, piece.text);
      continue;
    }
    QString name = piece.text;
    // A line break inside a name would end the entry's line early when it is read back.
    name.replace(u'\n', u' ').replace(u'\r', u' ');
    lines += kIdMark + QString::number(piece.id) + kTextMark + name + u'\n';
  }
  return lines;
}

std::vector<SearchBoxPiece> ReadSearchBoxLines(const QString& text) {
  QStringList lines = text.split(u'\n');
  // After a final line feed the last piece is empty and is dropped here; blank lines further up
  // stay as empty text pieces.
  const QString rest = lines.takeLast().trimmed();
  if (!rest.isEmpty()) lines << rest;
  std::vector<SearchBoxPiece> pieces;
  for (QString line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
    const qsizetype mark = line.indexOf(kTextMark, kIdMark.size());
    if (line.startsWith(kIdMark) && mark >= 0) {
      const QString digits = line.mid(kIdMark.size(), mark - kIdMark.size());
      bool ok = false;
      const qint64 id = digits.toLongLong(&ok);
      // toLongLong also accepts a sign, so "+5" has to be rejected by this check.
      const bool plainDigits =
          !digits.isEmpty() &&
          std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
      if (ok && plainDigits && id > 0 && id <= INT32_MAX) {
        pieces.push_back({true, std::int32_t(id), line.mid(mark + kTextMark.size())});
        continue;
      }
    }
    pieces.push_back({false, 0, line});
  }
  return pieces;
}
