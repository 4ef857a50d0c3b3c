#include "ChatMessageBody.h"

#include <QFont>
#include <QTextCursor>

#include "Colorref.h"
#include "FontStyle.h"
#include "MessageCodes.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"

QTextCharFormat MessageBodyFormat(const QString& style) {
  FontStyle font;
  ParseFontStyleString(style, font);
  QTextCharFormat format;
  format.setFontFamilies({font.faceName});
  // A received record may carry no height: the default one then.
  format.setFontPointSize((font.size > 0 ? font.size : FontStyle{}.size) / 20.0);
  format.setFontWeight(font.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(font.italic);
  format.setFontUnderline(font.underline);
  format.setFontStrikeOut(font.strikeOut);
  format.setForeground(ColorFromRef(font.color));
  return format;
}

void AppendStyledBody(CRichEditCtrlEx& view, const QString& text, const QString& style) {
  KnownCodes known;
  known.displayTags = true;
  known.userFolder = SessionPaths::UserFolder();
  // Lines of the view are blocks, as the notice lines write them: the body starts one.
  QTextCursor end(view.document());
  end.movePosition(QTextCursor::End);
  if (!end.atStart()) end.insertBlock();
  QString body = text;
  while (body.endsWith(u'\n') || body.endsWith(u'\r'))
    body.chop(1);
  view.AppendMessageBody(body, known, MessageBodyFormat(style));
}
