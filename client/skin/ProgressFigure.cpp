/*
 * Draws a bar's figure in two colours split at the edge of the fill. The same text is painted once
 * per region under a clip, so a digit crossing the edge changes colour within itself. The colour
 * over the fill is picked by contrast ratio.
 */
#include "ProgressFigure.h"

#include <QRegion>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Relative luminance as WCAG defines it: 0 for black, 1 for white.
double Luminance(const QColor& colour) {
  const auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

QColor FigureColourOnFill(const QColor& fill, const QColor& text) {
  const QColor white(Qt::white);
  // Over a fill of 194,221,248 white reaches about 1.4 and black about 15, so black text stays. A
  // tie keeps the text colour.
  return Contrast(fill, white) > Contrast(fill, text) ? white : text;
}

void DrawProgressFigure(QPainter* dc, const QRect& rect, int alignment, const QString& figure,
                        const QRect& done, const QColor& fill, const QColor& text) {
  // Measured with the painter's current font, so the caller sets the font first.
  const QString shown =
      dc->fontMetrics().elidedText(figure, Qt::ElideRight, std::max(rect.width(), 0));
  const QRect over = done.intersected(rect);
  const std::pair<QRegion, QColor> parts[] = {
      {QRegion(rect).subtracted(QRegion(over)), text},
      {QRegion(over), FigureColourOnFill(fill, text)},
  };
  for (const auto& [clip, colour] : parts) {
    if (clip.isEmpty()) continue;
    dc->save();
    dc->setClipRegion(clip, Qt::IntersectClip);
    dc->setPen(colour);
    dc->drawText(rect, alignment | Qt::TextSingleLine, shown);
    dc->restore();
  }
}
