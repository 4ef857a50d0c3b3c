#pragma once
// The current skin: its folder, colour table, tint, packed images and the style sheet of the
// scroll bars of the HTML views.
//
// A skin lives in <program folder>/skin/<name>/: skincolor.ini (colours), kivdata (pictures
// stored back to back) and kivindex.ini (one section per picture with its byte position
// "start", default 1, and its length "offset", default 0 = not in the pack). The skin name
// that selects the tint is <program folder>/skin/skin.ini [SKINSET] vantorixq.

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>

#include <optional>

#include "WinTypes.h"

// The current skin folder (ending in '/') and its pack files; start-up and the skin chooser
// set them through SetSkinFolder.
extern QString g_strSkinFolder;
extern QString g_strSkinDataPath;   // <skin folder>/kivdata
extern QString g_strSkinIndexPath;  // <skin folder>/kivindex.ini

// Points the three paths above at <program folder>/skin/<skinName>/.
void SetSkinFolder(const QString& skinName);

// The colour table of the current skin, filled by LoadSkinColors. Painting code reads the
// values directly: g_skinColors.qcolor[9] is [qcolor] clr9.
struct SkinColorTable {
  COLORREF qcolor[22] = {};  // [qcolor] clr1..clr21 at indexes 1..21 (index 0 unused)
  COLORREF tab[5] = {};      // [q-tab] clr1..clr4 at indexes 1..4 (index 0 unused)
  COLORREF tabBack = 0;      // [q-tabback] clr1
};
extern SkinColorTable g_skinColors;

// Tint of the current skin: 0 default, 1 green, 2 pink, 3 purple.
extern int g_nSkinTint;

// [section] key of the current skin's skincolor.ini as "r,g,b" (def when missing).
COLORREF GetSkinColorValue(const QString& section, const QString& key, const QString& def);
// Fills g_skinColors from the current skin (defaults for what is missing), then LoadSkinTint.
void LoadSkinColors();
// Reads skin/skin.ini [SKINSET] vantorixq of the program folder into g_nSkinTint.
void LoadSkinTint();
// The chosen skin's name: skin/skin.ini [SKINSET] vantorixq of the program folder, "default"
// when none is chosen.
QString ChosenSkinName();

// The scroll-bar style sheet of the HTML views for a skin name.
QString GetScrollbarCss(const QString& skinName);
// The same style sheet as the web engine of the page views reads it: the rules above, then
// their colours as ::-webkit-scrollbar rules (the engine ignores the scrollbar-*-color family).
QString GetWebScrollbarCss(const QString& skinName);

// The bytes of one picture of a pack, or nothing: when the index has no length for the
// section, when the pack cannot be opened (logged), or when the index entry does not lie
// inside the pack (a damaged index is refused and logged, never read past the pack's end).
std::optional<QByteArray> ReadPackEntry(const QString& section, const QString& indexPath,
                                        const QString& packPath);
// The picture of a pack entry, or a null image. Loads of the same picture share its pixels
// (decoded once while any copy of it lives); a load of a picture another thread is decoding
// waits for that decoding. Any thread.
QImage LoadImageFromPack(const QString& section, const QString& indexPath, const QString& packPath);
// The icon of a pack entry (the bytes of an .ico file), or a null icon. The icon is decoded
// from memory; no temporary file is written.
QIcon ExtractIconFromPack(const QString& section, const QString& indexPath,
                          const QString& packPath);
// The icon of a pack entry as a size x size picture, or a null image.
QImage ExtractIconImageFromPack(const QString& section, const QString& indexPath,
                                const QString& packPath, int size);
