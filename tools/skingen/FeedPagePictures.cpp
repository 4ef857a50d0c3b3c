/*
 * Draws the small pictures of the feed pages and returns them as file names with encoded bytes.
 * DrawFeedPagePictures pairs each name with a drawing function, a size and a colour. Gif runs the
 * function on a transparent canvas, Jpeg on a filled square with white as the ink. The button
 * drawings use a 16 x 16 coordinate space, which the 36-pixel pictures reuse by scaling the
 * painter. Each picture gets its own painter, so pens, brushes and transforms don't carry over.
 */
#include "FeedPagePictures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

#include "ImageFiles.h"

namespace {

using Draw = std::function<void(QPainter&, const QColor&)>;

QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so the fill is needed before anything is painted over
  // it.
  image.fill(Qt::transparent);
  return image;
}

QByteArray Gif(int width, int height, const QColor& ink, const Draw& draw) {
  QImage image = Canvas(width, height);
  {
    // The inner scope ends the painter before the encoder reads the pixels.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, ink);
  }
  // The encoder makes pixels with alpha below 128 transparent and the others opaque, so the
  // antialiased edges turn hard. The delay of 8 counts only with several frames; for this single
  // one a delay of 0 is written.
  return EncodeGif({image}, 8);
}

QByteArray Jpeg(int size, const QColor& background, const Draw& draw) {
  // JPEG has no alpha channel, so the drawing is blended straight into an opaque background.
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(background);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QColor(255, 255, 255));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 92);
  return bytes;
}

QPen Stroke(const QColor& ink, double width) {
  return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An arrow leaving a box: forward.
void Forward(QPainter& p, const QColor& ink) {
  p.setPen(Stroke(ink, 1.6));
  p.drawPolyline(QPolygonF({{7, 3}, {2.5, 3}, {2.5, 13.5}, {12.5, 13.5}, {12.5, 9}}));
  p.drawLine(QPointF(7, 9), QPointF(13.5, 2.5));
  p.drawPolyline(QPolygonF({{9, 2.5}, {13.5, 2.5}, {13.5, 7}}));
}

// A heart: like.
void Like(QPainter& p, const QColor& ink) {
  QPainterPath heart;
  heart.moveTo(8, 14);
  // The left half runs up from the tip to the notch at (8, 5), and the next two curves mirror it
  // about x = 8 back to the tip.
  heart.cubicTo(1, 9, 1, 3.5, 4.5, 3);
  heart.cubicTo(6.5, 2.7, 7.6, 4, 8, 5);
  heart.cubicTo(8.4, 4, 9.5, 2.7, 11.5, 3);
  heart.cubicTo(15, 3.5, 15, 9, 8, 14);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(heart);
}

// A speech bubble: comment.
void Comment(QPainter& p, const QColor& ink) {
  p.setPen(Stroke(ink, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(2, 2.5, 12, 8.5), 2.5, 2.5);
  // The tail starts and ends at y = 11, the bubble's lower edge (2.5 + 8.5).
  p.drawPolyline(QPolygonF({{5, 11}, {4.5, 14}, {8.5, 11}}));
}

// A bin: delete.
void Delete(QPainter& p, const QColor& ink) {
  p.setPen(Stroke(ink, 1.5));
  p.drawLine(QPointF(2.5, 4), QPointF(13.5, 4));
  p.drawLine(QPointF(6, 2.5), QPointF(10, 2.5));
  p.drawPolyline(QPolygonF({{4, 4}, {5, 14}, {11, 14}, {12, 4}}));
  p.drawLine(QPointF(7, 6.5), QPointF(7, 11.5));
  p.drawLine(QPointF(9, 6.5), QPointF(9, 11.5));
}

// A picture frame with a mountain; crossed out for an empty file.
void Placeholder(QPainter& p, const QColor& ink, bool crossed) {
  p.fillRect(QRectF(0, 0, 100, 100), Palette::Band());
  p.setPen(Stroke(ink, 3));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(22, 26, 56, 48), 5, 5);
  p.drawPolyline(QPolygonF({{28, 68}, {44, 48}, {56, 60}, {62, 54}, {72, 68}}));
  p.drawEllipse(QPointF(62, 38), 5, 5);
  if (crossed) {
    p.setPen(Stroke(Palette::Danger(), 4));
    p.drawLine(QPointF(30, 30), QPointF(70, 70));
  }
}

void Glyph(QPainter& p, const QColor& ink, const QString& text) {
  // No family is named, so the letter's shape comes from the application's default font. QFont
  // needs a QGuiApplication to exist.
  QFont font;
  font.setPixelSize(22);
  font.setBold(true);
  p.setFont(font);
  p.setPen(ink);
  p.drawText(QRectF(0, 0, 36, 36), Qt::AlignCenter, text);
}

}  // namespace

std::vector<std::pair<QString, QByteArray>> DrawFeedPagePictures(const Palette& palette) {
  const QColor ink = palette.accent;
  const QColor grey = Palette::InkMuted();
  // Takes a plain function pointer, which Gif receives as a Draw, so only functions with exactly
  // these two parameters fit here.
  auto gif16 = [](const QColor& colour, void (*draw)(QPainter&, const QColor&)) {
    return Gif(16, 16, colour, draw);
  };
  return {
      {QStringLiteral("zf_01.gif"), gif16(ink, Forward)},
      {QStringLiteral("zf_01-hui.gif"), gif16(grey, Forward)},
      {QStringLiteral("z_01.gif"), gif16(ink, Like)},
      {QStringLiteral("z_01-hui.gif"), gif16(Palette::Danger(), Like)},
      {QStringLiteral("pl_01.gif"), gif16(ink, Comment)},
      {QStringLiteral("sc_01.gif"), gif16(grey, Delete)},
      {QStringLiteral("img_no1.gif"),
       Gif(100, 100, grey, [](QPainter& p, const QColor& c) { Placeholder(p, c, false); })},
      {QStringLiteral("img_no2.gif"),
       Gif(100, 100, grey, [](QPainter& p, const QColor& c) { Placeholder(p, c, true); })},
      {QStringLiteral("mention.jpg"),
       Jpeg(36, ink, [](QPainter& p, const QColor& c) { Glyph(p, c, QStringLiteral("@")); })},
      {QStringLiteral("good.jpg"), Jpeg(36, Palette::Danger(),
                                        [](QPainter& p, const QColor& c) {
                                          // The transform applies the scale to a point first and
                                          // then the shift: the 16-unit drawing becomes 32 pixels
                                          // with a margin of 2 on each side of the 36. The heart's
                                          // tip (8, 14) lands on (18, 30).
                                          p.translate(2, 2);
                                          p.scale(2, 2);
                                          Like(p, c);
                                        })},
      {QStringLiteral("forwarding.jpg"), Jpeg(36, Palette::Success(),
                                              [](QPainter& p, const QColor& c) {
                                                // The scale also doubles the pen, so the 1.6 stroke
                                                // comes out 3.2 pixels wide.
                                                p.translate(2, 2);
                                                p.scale(2, 2);
                                                Forward(p, c);
                                              })},
      // The notch above a forwarded item's grey block.
      {QStringLiteral("zhuanfa.gif"), Gif(40, 5, QColor(245, 245, 245),
                                          [](QPainter& p, const QColor& c) {
                                            p.setPen(Qt::NoPen);
                                            p.setBrush(c);
                                            // A triangle with its tip at the top, x = 12, and its
                                            // 12-pixel base on the bottom edge; the rest of the
                                            // strip stays transparent.
                                            p.drawPolygon(QPolygonF({{12, 0}, {18, 5}, {6, 5}}));
                                          })},
  };
}
