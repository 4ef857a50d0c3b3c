/*
 * Draws two 32 x 32 drag cursors in memory and returns each as PNG bytes paired with its path.
 * DrawDragCursors runs Cursor once per state; Cursor paints the shared card and pointer onto a
 * transparent image, adds a plus or a no-entry badge, and Png encodes the result. The painters
 * each set their own pen and brush, so none relies on what the one before it left behind.
 */
#include "DragCursors.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = 32;

// The arrow pointer: white with a dark outline, its tip at (0, 0).
void PaintArrow(QPainter& p) {
  QPainterPath arrow;
  // Half coordinates put the 1-pixel pen on whole pixels: a line at x = 0.5 covers 0 to 1, so the
  // upright edge stays sharp under antialiasing.
  arrow.moveTo(0.5, 0.5);
  arrow.lineTo(0.5, 17.5);
  arrow.lineTo(4.5, 13.5);
  arrow.lineTo(7.5, 20.5);
  arrow.lineTo(10.0, 19.5);
  arrow.lineTo(7.0, 12.5);
  arrow.lineTo(12.5, 12.5);
  arrow.closeSubpath();
  p.setPen(QPen(QColor(20, 20, 20), 1.0));
  p.setBrush(Qt::white);
  p.drawPath(arrow);
}

// The dragged contacts: a small card in the accent colour under the arrow.
void PaintCard(QPainter& p, const Palette& palette) {
  p.setPen(QPen(palette.Dark(0.2), 1.0));
  p.setBrush(palette.Light(0.85));
  p.drawRoundedRect(QRectF(10.5, 14.5, 13, 10), 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(palette.accent);
  p.drawEllipse(QRectF(12.5, 16.5, 4, 4));
  p.drawRect(QRectF(18, 17, 4, 1.5));
  p.drawRect(QRectF(18, 20, 3, 1.5));
}

void PaintPlus(QPainter& p, const Palette& palette) {
  p.setPen(QPen(Qt::white, 1.0));
  p.setBrush(palette.accent);
  p.drawEllipse(QRectF(20.5, 20.5, 10, 10));
  p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(25.5, 22.5), QPointF(25.5, 28.5));
  p.drawLine(QPointF(22.5, 25.5), QPointF(28.5, 25.5));
}

void PaintNoEntry(QPainter& p) {
  p.setPen(QPen(Qt::white, 1.0));
  p.setBrush(Qt::white);
  // With its pen this white disc spans 19 to 32, the edge of the image. The red ring spans 20 to
  // 31 and leaves a white rim one pixel wide.
  p.drawEllipse(QRectF(19.5, 19.5, 12, 12));
  p.setPen(QPen(Palette::Danger(), 2.0));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(21, 21, 9, 9));
  p.drawLine(QPointF(22.5, 28.5), QPointF(28.5, 22.5));
}

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QImage Cursor(const Palette& palette, bool allowed) {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Painted from back to front: the badge goes last because its disc covers the card's lower right
  // corner at (23.5, 24.5).
  PaintCard(p, palette);
  PaintArrow(p);
  if (allowed) {
    PaintPlus(p, palette);
  } else {
    PaintNoEntry(p);
  }
  return image;
}

}  // namespace

std::vector<std::pair<QString, QByteArray>> DrawDragCursors(const Palette& palette) {
  return {{QStringLiteral("cursor/cursor_136.png"), Png(Cursor(palette, true))},
          {QStringLiteral("cursor/cursor_137.png"), Png(Cursor(palette, false))}};
}
