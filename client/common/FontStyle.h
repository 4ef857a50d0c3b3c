#pragma once
// The sender's font of a stored message and its text form, the style string:
// "bold,italic,underline,strikeout,size,colour,face", for example "0,0,0,0,200,26367,宋体".

#include <QString>

#include <cstdint>

struct FontStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::uint32_t color = 0;  // 0x00BBGGRR
  QString faceName = QStringLiteral("宋体");
  int size = 200;  // the chat window's character height value
};

QString MakeFontStyleString(bool bold, bool italic, bool underline, bool strikeOut, int size,
                            std::uint32_t color, const QString& faceName);
// A string of exactly seven fields fills style (a size above 330 becomes 195 and a face name
// longer than 31 characters becomes "宋体", both logged); any other string gives the
// defaults.
void ParseFontStyleString(const QString& text, FontStyle& style);
