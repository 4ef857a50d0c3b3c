#pragma once
// The chat font a conversation window types in: the size the font bar offers for a stored
// height and the height of a chosen size, and the input's format of the user's font. The
// height is in twips; the size shown to the user is in pixels, so the height is the size
// times 15. Pure functions.

#include <QString>
#include <QTextCharFormat>

#include "Colorref.h"

struct ChatFontSize {
  int size = 12;     // the size combo's entry, 12 to 22
  int height = 180;  // size x 15
};

// The size combo's entry for a stored height (clamped to 12 ... 22) and the height it stands
// for: 100 gives 12 and 180, 400 gives 22 and 330.
ChatFontSize FitChatFontSize(int storedHeight);
// The height of a size combo text: its number times 15; 0 for a text that is no number.
int HeightOfSizeText(const QString& text);

struct ChatFont {
  COLORREF colour = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int height = 180;
  QString face = QStringLiteral("宋体");
};

// The input's character format of the font.
QTextCharFormat InputFormat(const ChatFont& font);

struct MessageFont;
// The 80-byte record of a message in the font; byte 0 marks an automatic reply.
MessageFont FontRecordOf(const ChatFont& font, bool autoReply);
// The font's style string, "bold,italic,underline,strikeout,height,colour,face"; a comma in
// the face would split its fields and is left out.
QString StyleStringOf(const ChatFont& font);
