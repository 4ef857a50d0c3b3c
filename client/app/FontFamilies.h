#pragma once
// The screen's font face names, which the chat windows' font choosers offer. The login window
// fills the list once when it opens.

#include <QString>
#include <QStringList>

// Sorted in descending order of UTF-16 code units.
extern QStringList g_fontFamilies;

// True when a sorts before b in g_fontFamilies: a compares greater by UTF-16 code units.
bool CompareFontNamesDescending(const QString& a, const QString& b);
// Replaces g_fontFamilies with the face names of the font database, sorted.
void CollectFontFamilies();
