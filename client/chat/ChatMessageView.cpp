// The message view's host: lines, bodies and the "不再提醒" notice at the end of the view, the
// view following the end while the user has not scrolled up.

#include "ChatMessageView.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "AppPaths.h"
#include "ChatLocations.h"
#include "ChatTexts.h"
#include "FontStyle.h"
#include "GoogleMapInfo.h"
#include "RichEditCtrlEx.h"
#include "StoredBodyFormat.h"
#include "TimingMarks.h"

namespace {

const QString kNotRemind = QStringLiteral("不再提醒");

// The text without the line breaks at its end.
QString WithoutTrailingBreaks(QString text) {
  while (text.endsWith(u'\n') || text.endsWith(u'\r'))
    text.chop(1);
  return text;
}

}  // namespace

void ChatMessageView::AppendLine(const QString& text, COLORREF colour, int height) {
  if (!m_view) return;
  const bool atEnd = m_view->IsScrolledToBottom();
  StartParagraph();
  QTextCursor cursor(m_view->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(ColorFromRef(colour));
  format.setFontPointSize(height / 20.0);
  format.setFontFamilies({QStringLiteral("宋体")});
  QString line = NormalizeNoticeText(text);
  line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (line.endsWith(QChar(u'\n'))) line.chop(1);
  cursor.insertText(line, format);
  if (atEnd) m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
}

void ChatMessageView::ScrollToEnd() {
  if (!m_view) return;
  QScrollBar* bar = m_view->verticalScrollBar();
  bar->setValue(bar->maximum());
}

void ChatMessageView::Clear() {
  if (!m_view) return;
  m_view->ClearContent();
  m_view->HidePopup();
}

void ChatMessageView::StartParagraph() {
  if (!m_view) return;
  QTextCursor cursor(m_view->document());
  cursor.movePosition(QTextCursor::End);
  if (cursor.atStart()) return;
  cursor.insertBlock();
  // A new paragraph starts on the left, also when it follows the centred history separator.
  QTextBlockFormat block = cursor.blockFormat();
  block.setAlignment(Qt::AlignLeft);
  cursor.setBlockFormat(block);
}

void ChatMessageView::AppendStoredBody(const QString& body, const QString& style) {
  if (!m_view) return;
  StartParagraph();
  // The line ends with the paragraph: a body's own line breaks at its end would add empty lines.
  m_view->AppendMessageBody(WithoutTrailingBreaks(body), StoredBodyCodes(true), StyleFormat(style));
}

void ChatMessageView::AppendOwnBody(const QString& text,
                                    const std::vector<std::pair<QString, QString>>& pictures,
                                    const QString& style) {
  if (!m_view) return;
  StartParagraph();
  KnownCodes known = StoredBodyCodes(false);
  known.pictures.insert(known.pictures.end(), pictures.begin(), pictures.end());
  QString body = text;
  while (body.endsWith(u'\n'))
    body.chop(1);
  m_view->AppendMessageBody(body, known, StyleFormat(style));
  TimingMarks::Mark("own.appended");
}

void ChatMessageView::AppendNotRemind(const QString& text, const QString& style) {
  if (!m_view) return;
  const bool atEnd = m_view->IsScrolledToBottom();
  StartParagraph();
  m_view->AppendMessageBody(text + QStringLiteral("  "), StoredBodyCodes(false),
                            StyleFormat(style));
  QScrollBar* bar = m_view->verticalScrollBar();
  const int kept = bar->value();
  m_view->AppendLink(kNotRemind);
  // The link is not left selected, and the view stays where it was.
  QTextCursor end = m_view->textCursor();
  end.movePosition(QTextCursor::End);
  m_view->setTextCursor(end);
  bar->setValue(atEnd ? bar->maximum() : kept);
}

void ChatMessageView::ShowNewMessageTip(std::int32_t sender, const QString& text) {
  if (!m_view || m_view->IsScrolledToBottom()) return;
  m_view->ShowNewMessageStrip(sender, text);
}

void ChatMessageView::DisableNotRemindLinks() {
  if (!m_view) return;
  QScrollBar* bar = m_view->verticalScrollBar();
  const int kept = bar->value();
  QTextCursor selection = m_view->textCursor();
  // Every link of the view that reads "不再提醒", wherever later text has moved it.
  std::vector<std::pair<int, int>> links;
  for (QTextBlock block = m_view->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.charFormat().isAnchor() && fragment.text() == kNotRemind)
        links.emplace_back(fragment.position(), fragment.position() + fragment.length());
    }
  }
  for (const auto& [start, end] : links)
    m_view->DisableLink(start, end);
  // The clicked link is not left selected.
  if (selection.selectionEnd() - selection.selectionStart() == kNotRemind.size())
    selection.setPosition(selection.selectionEnd());
  m_view->setTextCursor(selection);
  bar->setValue(kept);
}

void ChatMessageView::AppendLocation(const MapPictureRequest& map, bool fetched) {
  if (!m_view) return;
  const LocationText location{map.coord1, map.coord2, map.zoom, map.tag};
  // The font of a location line: no effects, height 200, black, "宋体".
  const QString style =
      MakeFontStyleString(false, false, false, false, 200, 0, QStringLiteral("宋体"));
  StartParagraph();
  QTextCursor end(m_view->document());
  end.movePosition(QTextCursor::End);
  m_view->setTextCursor(end);
  m_view->InsertPicture(
      fetched ? map.picturePath
              : AppPaths::ProgramPath(QStringLiteral("skin/other/map_unavailable.png")));
  AppendStoredBody(LocationLine(location), style);
  ScrollToEnd();
}
