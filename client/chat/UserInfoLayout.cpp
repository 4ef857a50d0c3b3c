/*
 * Turns the panel's width or height into the rectangles and lines the user card draws, keeping no
 * state.
 */
#include "UserInfoLayout.h"

#include <algorithm>

namespace UserInfoLayout {

namespace {

constexpr int kFirstDescriptionTop = 269;
constexpr int kFootRoom = 75;

// Both columns hang on this value: width 300 gives 89, so labels start at 74, values at 109, and
// values 174 wide end 17 pixels before the right edge.
int Column(int width) {
  return (width - 122) / 2;
}

}  // namespace

QRect AvatarRect(int width) {
  return QRect((width - 102) / 2 + 4, 25, 100, 100);
}

QRect RingRect(int width) {
  return AvatarRect(width).adjusted(-1, -1, 1, 1);
}

QRect NameRect(int width, bool visitor) {
  return QRect(2, visitor ? 160 : 139, width - 4, 22);
}

int LabelLeft(int width) {
  return Column(width) - 15;
}

int ValueLeft(int width) {
  return Column(width) + 20;
}

int ValueWidth(int width) {
  return width - Column(width) - 37;
}

// Height 400 leaves 325, so tops 269, 294 and 319 fit: four lines all show, while of five the
// fourth becomes "...".
QStringList FitDescription(const QStringList& lines, int height) {
  QStringList shown;
  for (int i = 0; i < lines.size(); ++i) {
    if (kFirstDescriptionTop + kDescriptionLineHeight * i <= height - kFootRoom) {
      shown << lines[i];
      continue;
    }
    shown << (i == lines.size() - 1 ? lines[i] : QStringLiteral("..."));
    break;
  }
  return shown;
}

QRect RemarkRect(int remarkWidth, int width) {
  return QRect(41, 213, std::min(remarkWidth, width - 50), 25);
}

QRect EditRemarkRect(int remarkWidth, int width) {
  return QRect(std::min(remarkWidth + 40, width - 20) + 3, 216, 16, 16);
}

}  // namespace UserInfoLayout
