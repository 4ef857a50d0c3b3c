/*
 * Packs and unpacks colours with red in the lowest byte; alpha is lost on the way from QColor.
 */
#pragma once
// COLORREF values (0x00BBGGRR) and their QColor equivalents.

#include <QColor>

#include "WinTypes.h"

// Each channel is cut to 8 bits, so 256 becomes 0; RGB(255, 128, 0) gives 0x000080FF.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
  return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
  return static_cast<int>((c >> 16) & 0xFF);
}

inline QColor ColorFromRef(COLORREF c) {
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF RefFromColor(const QColor& c) {
  return RGB(c.red(), c.green(), c.blue());
}
