/*
 * Turns raw message text into positions and paths that a view can replace with items.
 * FindMessageCodes gathers matches from the known codes and, when enabled, from display tags, then
 * sorts them and drops overlaps. Paths taken from the text pass a folder or file name check before
 * they are returned. Clip codes, web addresses and line breaks are handled by separate functions
 * that share no state with this search.
 */
#include "MessageCodes.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kTagOpen = QStringLiteral("[PIC]");
const QString kTagClose = QStringLiteral("[\\PIC]");

void FindOccurrences(const QString& text, const QString& code, const QString& path,
                     std::vector<CodeOccurrence>& found) {
  // An empty code would match at every position of the text.
  if (code.isEmpty()) return;
  // Resuming at the next character finds overlaps too: the code "aa" in "aaa" is reported at 0 and
  // 1.
  for (qsizetype at = text.indexOf(code); at >= 0; at = text.indexOf(code, at + 1))
    found.push_back({int(at), int(code.size()), path});
}

void FindDisplayTags(const QString& text, const QString& userFolder,
                     std::vector<CodeOccurrence>& found) {
  qsizetype from = 0;
  for (qsizetype open; (open = text.indexOf(kTagOpen, from)) >= 0;) {
    const qsizetype pathStart = open + kTagOpen.size();
    const qsizetype close = text.indexOf(kTagClose, pathStart);
    // Without a closing tag here, no later opening tag can have one either, so the search ends.
    if (close < 0) return;
    const QString path = text.mid(pathStart, close - pathStart);
    const qsizetype end = close + kTagClose.size();
    if (IsShowablePicturePath(path, userFolder))
      found.push_back({int(open), int(end - open), QString(path).replace(u'\\', u'/')});
    // The search continues behind the closing tag even when the path was refused; the refused tag
    // then stays in the message as plain text.
    from = end;
  }
}

}  // namespace

bool IsShowablePicturePath(const QString& path, const QString& userFolder) {
  if (userFolder.isEmpty() || path.isEmpty() || path.contains(QChar(0))) return false;
  const QString clean = QDir::cleanPath(QString(path).replace(u'\\', u'/'));
  const QString base = QDir::cleanPath(userFolder);
  // The slash after each name keeps a sibling such as "recvpic2" from matching. Because the path
  // was cleaned first, "recvpic/../a.png" has already become "a.png" in the user folder and
  // matches none of the three.
  for (const char16_t* folder : {u"/recvpic/", u"/sendpic/", u"/public/"}) {
    const QString prefix = base + QString::fromUtf16(folder);
    if (clean.startsWith(prefix) && clean.size() > prefix.size()) return true;
  }
  return false;
}

std::vector<CodeOccurrence> FindMessageCodes(const QString& text, const KnownCodes& known) {
  std::vector<CodeOccurrence> found;
  for (const auto& [code, path] : known.pictures)
    FindOccurrences(text, code, path, found);
  if (known.displayTags) FindDisplayTags(text, known.userFolder, found);
  // Stability settles ties: when two codes match at the same position, the one listed earlier in
  // known.pictures stays in front and is kept, even if it is shorter. Display tags come after the
  // pictures.
  std::stable_sort(
      found.begin(), found.end(),
      [](const CodeOccurrence& a, const CodeOccurrence& b) { return a.position < b.position; });
  std::vector<CodeOccurrence> kept;
  int end = 0;
  for (CodeOccurrence& occurrence : found) {
    // end is the first character behind the last kept code. After a code at 0 with length 3, one
    // at 2 is dropped and one at 3 is kept.
    if (occurrence.position < end) continue;
    end = occurrence.position + occurrence.length;
    kept.push_back(std::move(occurrence));
  }
  return kept;
}

namespace {

bool IsClipName(const QString& name) {
  static const QRegularExpression kClipName(QStringLiteral("^[0-9]+_[0-9]+\\.(wav|mp4)$"));
  return kClipName.match(name).hasMatch();
}

}  // namespace

bool IsReceivedClipPath(const QString& path, const QString& userFolder) {
  const QString folder = userFolder + QStringLiteral("/recvpic/");
  return !userFolder.isEmpty() && path.startsWith(folder) && IsClipName(path.mid(folder.size()));
}

std::optional<ClipCode> ReadClipCode(const QString& text, const QString& userFolder) {
  struct Form {
    QString marker;
    ClipCode::Kind kind;
    QString word;
    QString extension;
  };
  static const Form kForms[] = {
      {QStringLiteral("[\\INSAUDIOID:"), ClipCode::Kind::Voice, QStringLiteral("语音消息"),
       QStringLiteral("wav")},
      {QStringLiteral("[\\INSVIDEOID:"), ClipCode::Kind::Video, QStringLiteral("视频消息"),
       QStringLiteral("mp4")},
  };
  // The voice code is looked for first.
  for (const Form& form : kForms) {
    const qsizetype at = text.indexOf(form.marker);
    // Only the position is tested, not which word stands before the marker. A marker first found
    // elsewhere lets the loop try the other form.
    if (at != 0 && at != 4) continue;
    // The code ends at the first "]" after its own start.
    const qsizetype end = text.indexOf(u']', at);
    if (end < 0) continue;
    const qsizetype nameStart = at + form.marker.size();
    const QString full = text.mid(nameStart, end - nameStart);
    // lastIndexOf gives -1 when there is no separator, so adding 1 then keeps the whole name.
    const QString name = full.mid(std::max(full.lastIndexOf(u'/'), full.lastIndexOf(u'\\')) + 1);
    // The extension must fit the marker: "1_2.mp4" behind the voice marker ends the reading
    // without trying the video form.
    if (userFolder.isEmpty() || !IsClipName(name) || !name.endsWith(u'.' + form.extension))
      return std::nullopt;
    return ClipCode{form.kind, form.word, userFolder + QStringLiteral("/recvpic/") + name};
  }
  return std::nullopt;
}

std::vector<std::pair<int, int>> FindWebAddresses(const QString& text) {
  static const QRegularExpression kAddress(
      QStringLiteral("(?:https?://|www\\.)[^\\s<>\"\\[\\]，。；：！？（）、]*"
                     "[^\\s<>\"\\[\\].,;:!?)'，。；：！？（）、]"),
      QRegularExpression::CaseInsensitiveOption);
  std::vector<std::pair<int, int>> found;
  for (auto it = kAddress.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    found.emplace_back(int(match.capturedStart()), int(match.capturedLength()));
  }
  return found;
}

QString NormalizeLineBreaks(QString text) {
  // The pair goes first; otherwise "\r\n" would turn into two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}
