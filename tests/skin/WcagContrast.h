#pragma once
// WCAG 2 contrast, measured on colours and on the pixels a window draws.

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// The relative luminance of a colour: 0 black to 1 white.
inline double RelativeLuminance(const QColor& colour) {
  auto channel = [](int value) {
    const double v = value / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
         0.0722 * channel(colour.blue());
}

// The contrast ratio of two colours: 1 to 21; body text needs 4.5, a control's shape 3.
inline double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text over its paper in an area of a picture: the paper is the area's most frequent colour,
// the ink its pixel farthest from the paper in luminance (the full colour of a text's stems;
// anti-aliased edges lie between the two). Nothing drawn: both are the paper.
struct TextColours {
  QColor paper;
  QColor ink;
  double Contrast() const { return ContrastRatio(paper, ink); }
};

inline TextColours MeasureText(const QImage& image, const QRect& area) {
  const QRect bounded = area.intersected(image.rect());
  std::map<QRgb, int> counts;
  for (int y = bounded.top(); y <= bounded.bottom(); ++y) {
    for (int x = bounded.left(); x <= bounded.right(); ++x)
      ++counts[image.pixel(x, y) | 0xFF000000u];
  }
  if (counts.empty()) return {};
  const QRgb paper =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  const double paperLuminance = RelativeLuminance(QColor(paper));
  QRgb ink = paper;
  double farthest = 0;
  for (const auto& [rgb, count] : counts) {
    const double distance = std::abs(RelativeLuminance(QColor(rgb)) - paperLuminance);
    if (distance > farthest) {
      farthest = distance;
      ink = rgb;
    }
  }
  return {QColor(paper), QColor(ink)};
}

// The contrast over the paper that half of a text's stroke pixels reach: the pixels drawn
// clearly apart from the paper (a quarter of the way to the ink or more), not the faint fringe.
// Thin strokes anti-aliased into their paper stay far under their ink's contrast here, though
// their single darkest pixel reaches it.
inline double StrokeContrast(const QImage& image, const QRect& area) {
  const TextColours t = MeasureText(image, area);
  const double paper = RelativeLuminance(t.paper);
  const double reach = std::abs(RelativeLuminance(t.ink) - paper);
  std::vector<double> strokes;
  const QRect bounded = area.intersected(image.rect());
  for (int y = bounded.top(); y <= bounded.bottom(); ++y) {
    for (int x = bounded.left(); x <= bounded.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (reach > 0 && std::abs(RelativeLuminance(pixel) - paper) >= reach / 4)
        strokes.push_back(ContrastRatio(pixel, t.paper));
    }
  }
  if (strokes.empty()) return 1.0;
  std::nth_element(strokes.begin(), strokes.begin() + strokes.size() / 2, strokes.end());
  return strokes[strokes.size() / 2];
}
