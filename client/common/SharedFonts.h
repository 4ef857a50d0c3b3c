#pragma once
// Fonts of the skinned windows.
//
// The skins name Windows faces ("宋体", "Tahoma", "微软雅黑"); MakeSkinFont maps them to the
// installed fonts through Qt's substitution table (the CJK faces to WenQuanYi Zen Hei, the
// Latin ones to DejaVu Sans) so that the drawing code keeps the skins' face names. Heights
// are pixel heights and weights the Windows weights (400 normal, 600 semi-bold).

#include <QFont>
#include <QPaintDevice>
#include <QString>

QFont MakeSkinFont(int pixelHeight, int weight, bool underline, const QString& face);

// A single line of text fitted into room pixels as the font sets it on the device (null: the
// screen): the text whole while its letters end within the room, otherwise cut with "…"; and
// the whole pixels the shown text takes.
struct FittedText {
  QString text;
  int width = 0;
};
FittedText FitText(const QFont& font, const QPaintDevice* device, const QString& text, int room);

// The five program-wide fonts, created once by CreateSharedFonts:
// 0: 12 px "宋体" 600, 1: 15 px "Tahoma" 600, 2: 12 px "宋体" 400, 3: 15 px "Tahoma" 600,
// 4: 15 px "Tahoma" 400.
void CreateSharedFonts();
const QFont& SharedFont(int index);
