/*
 * Writes conversations, notices and verification requests into rich edit views as formatted
 * paragraphs. The chat and request writers clear the view, add text at its end through AppendLine
 * and finish with EndIndent; the chat writer hands message bodies to the view's own
 * AppendMessageBody in between. The plain writer instead loads RTF or inserts the subject through
 * a cursor, without indents. Names, the heading face and the user folder come from the
 * PreviewContext, whose displayName must be set before a chat or request is shown.
 */
#include "MessageBoxPreviews.h"

#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>

#include "Colorref.h"
#include "MessageCodes.h"
#include "MessageText.h"
#include "RichEditCtrlEx.h"
#include "RichEditEx.h"
#include "StoredBodyFormat.h"
#include "TextHelpers.h"
#include "TimeTexts.h"

namespace {

qreal PointsOf(int twips) {
  // A point is 20 twips, so a height of 200 gives 10 points.
  return twips / 20.0;
}

// Pixels of a paragraph indent in twips (96 pixels an inch).
qreal IndentPixels(int twips) {
  // An indent of 170 twips comes to about 11.3 pixels.
  return twips * 96.0 / 1440.0;
}

QTextCharFormat LineFormat(std::uint32_t colour, int heightTwips, const QString& face) {
  QTextCharFormat format;
  format.setForeground(ColorFromRef(colour));
  format.setFontPointSize(PointsOf(heightTwips));
  format.setFontFamilies({face});
  // Weight, italic, underline and strike-out are set outright, so that the document's default font
  // cannot supply them.
  format.setFontWeight(QFont::Normal);
  format.setFontItalic(false);
  format.setFontUnderline(false);
  format.setFontStrikeOut(false);
  return format;
}

void SetIndent(QTextCursor& cursor, int twips) {
  QTextBlockFormat block = cursor.blockFormat();
  block.setLeftMargin(IndentPixels(twips));
  cursor.setBlockFormat(block);
}

// Writes the text at the end of the view, indented, in the format.
void AppendLine(QTextEdit& view, const QString& text, const QTextCharFormat& format) {
  QTextCursor cursor(view.document());
  cursor.movePosition(QTextCursor::End);
  // The indent goes on the last paragraph before the insertion, because paragraphs started by a
  // line break in the text take over its block format.
  SetIndent(cursor, PreviewStyle::kIndentTwips);
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  cursor.insertText(plain, format);
  view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
}

// Text ending in a line break leaves an empty, still indented paragraph at the end; this sets its
// margin back to 0.
void EndIndent(QTextEdit& view) {
  QTextCursor cursor(view.document());
  cursor.movePosition(QTextCursor::End);
  SetIndent(cursor, 0);
}

QString NameOf(const PreviewContext& context, std::int32_t id) {
  const QString name = context.displayName(id);
  // An id without a display text is written as its decimal number, so a heading is never without a
  // sender.
  return name.isEmpty() ? QString::number(id) : name;
}

}  // namespace

QString PreviewBodyText(const QString& content, std::int32_t pictureOwner, const QString& userFolder) {
  // The escaping must run first: done after the conversion, it would also meet the picture tags
  // made here from the message's codes.
  return ConvertInsPicTags(userFolder + QStringLiteral("/recvpic"), EscapeTypedPictureTags(content),
                           pictureOwner);
}

void ShowChatPreview(CRichEditCtrlEx& view, const std::vector<const MsgBoxItem*>& items,
                     const PreviewContext& context) {
  view.ClearContent();
  KnownCodes known;
  known.displayTags = true;
  known.userFolder = context.userFolder;
  for (const MsgBoxItem* item : items) {
    QString body = item->content;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const bool noticeLine = item->itemType == 0 || item->itemType == 2 || item->itemType == 3 ||
                            item->itemType == 4;
    if (noticeLine) {
      body = StripEmoji(body);
      // Without a closing line break the next item would run on in the same paragraph.
      if (!body.endsWith(u'\n')) body += u'\n';
      AppendLine(view, body,
                 LineFormat(PreviewStyle::kNotice, kNoticeHeight, context.faceName));
      continue;
    }
    // Both values go in through one arg call, so a "%2" inside a display name stays text and is
    // not replaced by the time.
    const QString heading = QStringLiteral("%1  %2\n").arg(
        StripEmoji(NameOf(context, item->senderId)), FormatMessageTime(0, item->time));
    AppendLine(view, heading,
               LineFormat(PreviewStyle::kHeading, PreviewStyle::kHeadingHeight, context.faceName));
    const QString text = PreviewBodyText(body, item->senderId, context.userFolder);
    view.AppendMessageBody(text, known, StyleFormat(item->style));
    // Ends the body's paragraph, so that the next heading starts on a line of its own.
    AppendLine(view, QStringLiteral("\n"),
               LineFormat(0, PreviewStyle::kHeadingHeight, context.faceName));
  }
  EndIndent(view);
}

void ShowPlainPreview(CRichEditEx& view, const MsgBoxEntry& entry, const PreviewContext& context) {
  view.SetRtf(QString());
  const QTextCharFormat base =
      LineFormat(0, PreviewStyle::kHeadingHeight, context.faceName);
  // A body takes precedence: the subject is then not shown at all, whoever the sender is.
  if (!entry.body.isEmpty()) {
    view.SetRtf(entry.body);
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n"));
    return;
  }
  QTextCursor cursor(view.document());
  if (entry.peerId == context.ownId) {
    // For "A\r\nB\r\nC" the cut is 1: "A" becomes the orange line, and the text from position 3,
    // "B\r\nC", the grey rest. Without a "\r\n" the whole subject is orange and the rest is empty.
    const qsizetype cut = entry.subject.indexOf(QStringLiteral("\r\n"));
    const QString first = cut < 0 ? entry.subject : entry.subject.left(cut);
    const QString rest = cut < 0 ? QString() : entry.subject.mid(cut + 2);
    QTextCharFormat orange = base;
    orange.setForeground(ColorFromRef(PreviewStyle::kNotice));
    cursor.insertText(first + u'\n', orange);
    QTextCharFormat grey = base;
    grey.setForeground(ColorFromRef(PreviewStyle::kGreyRest));
    QString restText = rest;
    restText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cursor.insertText(restText, grey);
    return;
  }
  QString subject = entry.subject;
  subject.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  cursor.insertText(subject, base);
}

void ShowRequestPreview(CRichEditCtrlEx& view, const MsgBoxEntry& request, const QString& resultText,
                        const PreviewContext& context) {
  view.ClearContent();
  AppendLine(view,
             QStringLiteral("%1  %2\n").arg(NameOf(context, request.peerId),
                                            FormatMessageTime(0, request.lastTime)),
             LineFormat(PreviewStyle::kRequestHeading, PreviewStyle::kHeadingHeight,
                        context.faceName));
  // The result and the remark use this fixed face; context.faceName applies to the heading alone.
  const QTextCharFormat black = LineFormat(0, PreviewStyle::kHeadingHeight, QStringLiteral("宋体"));
  AppendLine(view, resultText + u'\n', black);
  if (!request.subject.isEmpty())
    AppendLine(view, QStringLiteral("附加信息：") + request.subject + u'\n', black);
  EndIndent(view);
}
