/*
 * Turns stored message text and styles into the HTML and CSS of a history page. PicTagsToHtml
 * walks the content once, sending plain stretches through escaping and emoticon replacement and
 * each picture path through FindUserPicture. FindUserPicture and ResolveAudioTags both rest on
 * ConfinedPicturePath, which decides whether a picture or clip path counts as found.
 * ResolveAudioTags edits the content in place and has to come first, since PicTagsToHtml would
 * print a voice code as plain text.
 */
#include "HistoryPageText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "FontStyle.h"
#include "StatementSupport.h"
#include "TextHelpers.h"

namespace {

const QString kPicStart = QStringLiteral("[PIC]");
const QString kPicEnd = QStringLiteral("[\\PIC]");
const QString kAudioStart = QStringLiteral("[\\INSAUDIOID:");

QString FileName(const QString& path) {
  // Both separators count, as stored paths may be Windows ones: "C:\pics\a.png" gives "a.png".
  // Without a separator both searches give -1 and the whole text is the name.
  const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  return path.mid(cut + 1);
}

QString ImageElement(const QString& path) {
  return QStringLiteral("<img src=\"%1\" />")
      .arg(HtmlAttribute(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)));
}

}  // namespace

QString StyleToCss(const QString& style) {
  FontStyle font;
  ParseFontStyleString(style, font);
  // The face goes into the CSS unquoted and unescaped, so a quote or semicolon in it could end the
  // declaration and start another.
  static const QRegularExpression safeFace(QStringLiteral("^[\\p{L}\\p{N} _-]+$"));
  const QString face =
      safeFace.match(font.faceName).hasMatch() ? font.faceName : FontStyle().faceName;
  // Integer division, then the limits: 300 gives 20, 150 gives 10 and is raised to 12, 450 gives
  // 30 and is cut to 22.
  const int size = std::clamp(font.size / 15, 12, 22);
  // The stored faces are Windows faces that Linux rarely has; the page engine's own fallback
  // is a serif face, so a sans face with Chinese characters and the generic one follow.
  QString css =
      QStringLiteral("font-family:%1,WenQuanYi Zen Hei,sans-serif;font-size:%2px;color:#%3;")
          .arg(face)
          .arg(size)
          .arg(FormatColorHex(font.color));
  if (font.italic) css += QStringLiteral("font-style:italic;");
  if (font.bold) css += QStringLiteral("font-weight:bold;");
  if (font.underline && font.strikeOut)
    css += QStringLiteral("text-decoration:underline line-through;");
  else if (font.underline)
    css += QStringLiteral("text-decoration:underline;");
  else if (font.strikeOut)
    css += QStringLiteral("text-decoration:line-through;");
  return css;
}

QString HtmlAttribute(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&':
        out += QStringLiteral("&amp;");
        break;
      case u'<':
        out += QStringLiteral("&lt;");
        break;
      case u'>':
        out += QStringLiteral("&gt;");
        break;
      case u'"':
        out += QStringLiteral("&quot;");
        break;
      case u'\'':
        out += QStringLiteral("&#39;");
        break;
      default:
        out += c;
    }
  }
  return out;
}

QString HistoryLink(const QString& action, const QString& name, const QString& value) {
  // One arg call with three texts fills the markers in a single pass, so a "%2" inside an encoded
  // value ("/" becomes "%2F") is not taken for a marker.
  return QStringLiteral("pqhistory://%1?%2=%3")
      .arg(action, name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

std::optional<QString> ConfinedPicturePath(const QString& path) {
  const QString folder = UserFolderPath();
  if (folder.isEmpty() || path.isEmpty()) return std::nullopt;
  // Resolves links and ".." before the comparison, so a path cannot begin in a picture folder and
  // end elsewhere. A file that does not exist gives an empty text.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) return std::nullopt;
  const QString user = QFileInfo(folder).canonicalFilePath();
  for (const char* sub : {"recvpic", "sendpic", "public", "customemos"}) {
    // The closing slash keeps a sibling folder such as "recvpic2" from matching "recvpic".
    const QString root = user + u'/' + QLatin1String(sub) + u'/';
    if (canonical.startsWith(root)) return canonical;
  }
  return std::nullopt;
}

std::optional<QString> FindUserPicture(const QString& path, bool alsoSent) {
  if (std::optional<QString> found = ConfinedPicturePath(path)) return found;
  const QString name = FileName(path);
  if (name.isEmpty() || name == u"." || name == u"..") return std::nullopt;
  for (const char* sub : {"recvpic", "sendpic"}) {
    // Relies on recvpic standing first in the list. It limits only this search by name; a full
    // path into sendpic has already been accepted above.
    if (!alsoSent && QLatin1String(sub) == u"sendpic") break;
    if (std::optional<QString> found =
            ConfinedPicturePath(UserFolderPath() + u'/' + QLatin1String(sub) + u'/' + name))
      return found;
  }
  return std::nullopt;
}

QString ResolveAudioTags(QString& content) {
  const QString path = ExtractBetween(content, kAudioStart, QStringLiteral("]"));
  if (path.isEmpty()) return {};
  content.remove(kAudioStart + path + u']');
  return FindUserPicture(path, false).value_or(QString());
}

QString PicTagsToHtml(const QString& content, const PictureSources& sources) {
  // Escapes a stretch of plain text, then puts the emoticons in.
  const auto text = [&](QString part) {
    EscapeText(0, part);
    for (qsizetype i = 0; i < sources.emoticonCodes.size() && i < sources.emoticonFiles.size();
         ++i) {
      QString code = sources.emoticonCodes[i];
      // An empty code must be skipped, because replacing an empty text would insert the picture
      // around every character. A code whose file is gone stays as text.
      if (code.isEmpty() || !QFileInfo(sources.emoticonFiles[i]).isFile()) continue;
      // The text is already escaped, so the code needs the same escaping to be found in it.
      EscapeText(0, code);
      part.replace(code, ImageElement(sources.emoticonFiles[i]));
    }
    return part;
  };
  QString html;
  qsizetype from = 0;
  while (true) {
    const qsizetype start = content.indexOf(kPicStart, from);
    const qsizetype end = start < 0 ? -1 : content.indexOf(kPicEnd, start + kPicStart.size());
    // An opening code without a closing one is no picture: the rest, code included, is put out as
    // text.
    if (end < 0) {
      html += text(content.mid(from));
      return html;
    }
    html += text(content.mid(from, start - from));
    // For "a[PIC]b.png[\PIC]c", start is 1 and end is 11, so the path is the 5 characters from 6,
    // and the next round starts at 17, the "c".
    const QString path = content.mid(start + kPicStart.size(), end - start - kPicStart.size());
    const std::optional<QString> found = FindUserPicture(path, true);
    // The callback may be unset, and calling an empty std::function throws, hence the test before
    // the call.
    const bool shown = found && !(sources.unavailable && sources.unavailable(*found));
    html += ImageElement(shown ? *found : sources.nullPicture);
    from = end + kPicEnd.size();
  }
}
