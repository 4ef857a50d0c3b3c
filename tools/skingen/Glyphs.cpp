/*
 * Draws one of a set of line icons into a given box in a single colour. DrawGlyph sets up a
 * round-ended pen and switches on the glyph; each case gives its shape in 16 x 16 units, which
 * Grid16 maps to the box. Polyline, Chevron and TextPath build paths from those units, and solid
 * shapes go through the local fill helper, which swaps the pen for a brush and back. The painter's
 * state is saved before drawing and restored after the switch, so a case must break and not
 * return.
 */
#include "Glyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// Coordinates of the drawings are on a 16 x 16 grid, mapped into the box.
struct Grid16 {
  QRectF box;
  // Maps a grid point to the painter's coordinates. In a box 32 wide with its left edge at 10, x =
  // 4 gives 10 + 4 * 32 / 16 = 18. Across and down are scaled separately, so a box that isn't
  // square stretches the points.
  QPointF operator()(double x, double y) const {
    return {box.left() + x * box.width() / 16.0, box.top() + y * box.height() / 16.0};
  }
  // Maps both corners instead of scaling the size, so an edge at a given unit meets a line drawn
  // to the same unit.
  QRectF rect(double x, double y, double w, double h) const {
    return {operator()(x, y), operator()(x + w, y + h)};
  }
  // Taken from the width alone. Radii, default strokes and text sizes use it, so they keep their
  // proportion to the mapped points only in a square box.
  double unit() const { return box.width() / 16.0; }
};

// The path is left open: a closed outline must repeat its first point at the end, as the glyph
// cases do. An empty list gives an empty path.
QPainterPath Polyline(const Grid16& g, std::initializer_list<std::pair<double, double>> pts) {
  QPainterPath path;
  bool first = true;
  for (const auto& [x, y] : pts) {
    if (first) {
      path.moveTo(g(x, y));
      first = false;
    } else {
      path.lineTo(g(x, y));
    }
  }
  return path;
}

// Positive angles turn clockwise on screen, where y grows downwards, so 90 points left, 180 up and
// -90 right. The shift is applied before the turn and moves the \"v\" along the direction it will
// point.
QPainterPath Chevron(const Grid16& g, double angleDeg, double shift = 0) {
  // A "v" pointing down, rotated by angleDeg around the centre.
  QPainterPath path = Polyline(g, {{4.5, 6.5 + shift}, {8, 10 + shift}, {11.5, 6.5 + shift}});
  QTransform t;
  const QPointF c = g.box.center();
  // The calls take effect on a point in reverse order: the centre moves to the origin, the turn
  // follows, and the centre moves back.
  t.translate(c.x(), c.y()).rotate(angleDeg).translate(-c.x(), -c.y());
  return t.map(path);
}

// A text drawn as the glyph: its letters fitted into the grid's middle, height units high.
QPainterPath TextPath(const Grid16& g, const QString& text, bool bold, bool italic,
                      double height = 13) {
  QFont font(QStringLiteral("DejaVu Sans"));
  // The size only sets how finely the outline is measured; the scaling below replaces it. A large
  // one keeps rounding and hinting small.
  font.setPixelSize(100);
  font.setBold(bold);
  font.setItalic(italic);
  QPainterPath path;
  path.addText(0, 0, font, text);
  // The bounds of the outline itself, not the font's ascent and descent, so the visible shape is
  // what gets centred. The text must have some ink, since its height is a divisor below.
  const QRectF ink = path.boundingRect();
  // In a 16-pixel box a unit is 1, so letters 65 pixels high at the default height of 13 are
  // scaled by 13 / 65 = 0.2.
  const double scale = g.unit() * height / ink.height();
  QTransform t;
  const QPointF centre = g(8, 8);
  t.translate(centre.x(), centre.y());
  t.scale(scale, scale);
  // Called last but applied first: the middle of the ink moves to the origin, is scaled there, and
  // then lands on the grid's centre.
  t.translate(-ink.center().x(), -ink.center().y());
  QPainterPath fitted = t.map(path);
  // A wide text keeps within the grid's 13 middle units.
  if (fitted.boundingRect().width() > g.unit() * 13) {
    // Both axes shrink by the same factor to keep the letter shapes, so a wide text also ends up
    // lower than the height asked for. A text 26 units wide is halved.
    const double narrow = g.unit() * 13 / fitted.boundingRect().width();
    QTransform n;
    n.translate(centre.x(), centre.y());
    n.scale(narrow, narrow);
    n.translate(-centre.x(), -centre.y());
    fitted = n.map(fitted);
  }
  // Keeps the top edge where a text of 13 units has it and frees room below. With height 12 the
  // letters would run from 2 to 14; moved up by half a unit they run from 1.5 to 13.5.
  if (height < 13) fitted.translate(0, -g.unit() * (13 - height) / 2);
  return fitted;
}

}  // namespace

void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color,
               double strokeWidth) {
  if (glyph == Glyph::None) return;
  const Grid16 g{box};
  // A width of zero or less picks the default: 1.4 pixels in a 16-pixel box, 2.8 in a 32-pixel
  // one, and never below 1, so small icons don't fade.
  const double w = strokeWidth > 0 ? strokeWidth : std::max(1.0, g.unit() * 1.4);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  // The round cap also makes drawPoint leave a round dot as wide as the stroke, which the info,
  // question and exclamation glyphs use.
  QPen pen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // Fills without an outline, then puts the pen and the empty brush back, since some cases go on
  // to stroke lines after it.
  auto fill = [&](const QPainterPath& path) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
  };
  switch (glyph) {
    case Glyph::None:
      break;
    case Glyph::Minimise:
      p.drawLine(g(4, 11), g(12, 11));
      break;
    case Glyph::Maximise:
      p.drawRect(g.rect(4, 4, 8, 8));
      break;
    case Glyph::Restore:
      p.drawRect(g.rect(3.5, 6, 6.5, 6.5));
      // Only the visible part of the rear window: the line starts on the front window's top edge
      // at (6, 6) and ends on its right edge at (10, 10).
      p.drawPath(Polyline(g, {{6, 6}, {6, 3.5}, {12.5, 3.5}, {12.5, 10}, {10, 10}}));
      break;
    case Glyph::Close:
      p.drawLine(g(4.5, 4.5), g(11.5, 11.5));
      p.drawLine(g(11.5, 4.5), g(4.5, 11.5));
      break;
    case Glyph::Skin: {  // a T-shirt
      p.drawPath(Polyline(g, {{5.5, 3},
                              {2.5, 5},
                              {3.8, 7.5},
                              {5, 6.8},
                              {5, 13},
                              {11, 13},
                              {11, 6.8},
                              {12.2, 7.5},
                              {13.5, 5},
                              {10.5, 3},
                              {9.5, 4.5},
                              {6.5, 4.5},
                              {5.5, 3}}));
      break;
    }
    case Glyph::Gear: {
      p.drawEllipse(g.box.center(), g.unit() * 2.0, g.unit() * 2.0);
      QPainterPath teeth;
      const QPointF c = g.box.center();
      for (int i = 0; i < 8; ++i) {
        // Eight teeth 45 degrees apart, each running outwards from the ring's radius of 4.2 units
        // to 6. For i = 1 the tooth starts about 2.97 units right of and below the centre.
        const double a = i * std::numbers::pi / 4;
        teeth.moveTo(c + QPointF(std::cos(a), std::sin(a)) * g.unit() * 4.2);
        teeth.lineTo(c + QPointF(std::cos(a), std::sin(a)) * g.unit() * 6.0);
      }
      p.drawPath(teeth);
      p.drawEllipse(c, g.unit() * 4.2, g.unit() * 4.2);
      break;
    }
    case Glyph::ArrowDown:
      p.drawPath(Chevron(g, 0));
      break;
    case Glyph::ArrowUp:
      p.drawPath(Chevron(g, 180));
      break;
    case Glyph::ArrowLeft:
      p.drawPath(Chevron(g, 90));
      break;
    case Glyph::ArrowRight:
      p.drawPath(Chevron(g, -90));
      break;
    case Glyph::DoubleLeft:
      // The shift of -2 puts this chevron 2 units behind the centre, here to the right, and the
      // next one 2 units ahead of it.
      p.drawPath(Chevron(g, 90, -2));
      p.drawPath(Chevron(g, 90, 2));
      break;
    case Glyph::DoubleRight:
      p.drawPath(Chevron(g, -90, -2));
      p.drawPath(Chevron(g, -90, 2));
      break;
    case Glyph::Calendar:
      p.drawRoundedRect(g.rect(2.5, 3.5, 11, 10), g.unit(), g.unit());
      p.drawLine(g(2.5, 6.5), g(13.5, 6.5));
      p.drawLine(g(5.5, 2), g(5.5, 4.5));
      p.drawLine(g(10.5, 2), g(10.5, 4.5));
      break;
    case Glyph::Check:
      p.drawPath(Polyline(g, {{3.5, 8.5}, {6.5, 11.5}, {12.5, 4.5}}));
      break;
    case Glyph::Dot: {
      QPainterPath dot;
      dot.addEllipse(g.box.center(), g.unit() * 3, g.unit() * 3);
      fill(dot);
      break;
    }
    case Glyph::Plus:
      p.drawLine(g(8, 3.5), g(8, 12.5));
      p.drawLine(g(3.5, 8), g(12.5, 8));
      break;
    case Glyph::Info:
      p.drawEllipse(g.box.center(), g.unit() * 6.5, g.unit() * 6.5);
      p.drawLine(g(8, 7), g(8, 11.5));
      p.drawPoint(g(8, 4.8));
      break;
    case Glyph::Question: {
      p.drawEllipse(g.box.center(), g.unit() * 6.5, g.unit() * 6.5);
      QPainterPath q;
      q.moveTo(g(6, 6.3));
      // The first curve arches from the left end over to the right, the second swings back to the
      // middle and ends in the stem above the dot.
      q.cubicTo(g(6, 3.8), g(10.3, 3.8), g(10.3, 6.3));
      q.cubicTo(g(10.3, 8), g(8, 8), g(8, 9.8));
      p.drawPath(q);
      p.drawPoint(g(8, 11.8));
      break;
    }
    case Glyph::Exclamation: {
      QPainterPath tri = Polyline(g, {{8, 1.8}, {14.8, 13.8}, {1.2, 13.8}, {8, 1.8}});
      p.drawPath(tri);
      p.drawLine(g(8, 6), g(8, 9.5));
      p.drawPoint(g(8, 11.8));
      break;
    }
    case Glyph::Clock:
      p.drawEllipse(g.box.center(), g.unit() * 6, g.unit() * 6);
      p.drawPath(Polyline(g, {{8, 4.5}, {8, 8}, {10.8, 9.6}}));
      break;
    case Glyph::Person:
      p.drawEllipse(QPointF(g(8, 5.5)), g.unit() * 2.6, g.unit() * 2.6);
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 0 to
      // 180 * 16 is the upper half. The shoulders end at y = 13.5, the middle of the rectangle.
      p.drawArc(g.rect(3, 9.5, 10, 8), 0, 180 * 16);
      break;
    case Glyph::Lock:
      p.drawRoundedRect(g.rect(3.5, 7.5, 9, 6.5), g.unit(), g.unit());
      // The shackle's ends stop at y = 6.5, one unit above the body. The round caps and the body's
      // own outline bridge that gap while the stroke is at least one unit wide.
      p.drawArc(g.rect(5.2, 2.5, 5.6, 8), 0, 180 * 16);
      break;
    case Glyph::Bubble: {
      QPainterPath b;
      b.addRoundedRect(g.rect(2, 3, 12, 8), g.unit() * 2, g.unit() * 2);
      p.drawPath(b);
      p.drawPath(Polyline(g, {{5, 11}, {4.5, 14}, {8, 11}}));
      break;
    }
    case Glyph::Envelope:
      p.drawRect(g.rect(2, 4, 12, 8.5));
      p.drawPath(Polyline(g, {{2, 4}, {8, 9}, {14, 4}}));
      break;
    case Glyph::Document:
      p.drawPath(Polyline(g, {{4, 2}, {9.5, 2}, {12.5, 5}, {12.5, 14}, {4, 14}, {4, 2}}));
      p.drawPath(Polyline(g, {{9.5, 2}, {9.5, 5}, {12.5, 5}}));
      break;
    case Glyph::Folder:
      p.drawPath(Polyline(g, {{2, 4}, {6.5, 4}, {8, 5.5}, {14, 5.5}, {14, 13}, {2, 13}, {2, 4}}));
      break;
    case Glyph::Monitor:
      p.drawRoundedRect(g.rect(2, 3, 12, 8), g.unit() * 0.6, g.unit() * 0.6);
      p.drawLine(g(8, 11), g(8, 13.5));
      p.drawLine(g(5, 13.5), g(11, 13.5));
      break;
    case Glyph::Phone:
      p.drawRoundedRect(g.rect(5, 1.8, 6, 12.4), g.unit(), g.unit());
      p.drawLine(g(7.2, 12), g(8.8, 12));
      break;
    case Glyph::Grid:
      // Two by two squares of 4 units, spanning 3 to 7 and 9 to 13 each way, so the group is
      // centred on 8.
      for (double x : {3.0, 9.0}) {
        for (double y : {3.0, 9.0})
          p.drawRect(g.rect(x, y, 4, 4));
      }
      break;
    case Glyph::Search:
      p.drawEllipse(g.rect(2.5, 2.5, 8, 8));
      p.drawLine(g(9.5, 9.5), g(13.5, 13.5));
      break;
    case Glyph::Lines:
      for (double y : {4.5, 8.0, 11.5})
        p.drawLine(g(3, y), g(13, y));
      break;
    case Glyph::Door:
      p.drawPath(Polyline(g, {{9, 2.5}, {3, 2.5}, {3, 13.5}, {9, 13.5}}));
      p.drawLine(g(6.5, 8), g(14, 8));
      p.drawPath(Polyline(g, {{11.5, 5.5}, {14, 8}, {11.5, 10.5}}));
      break;
    case Glyph::Inbox:
      p.drawPath(Polyline(g, {{2, 9},
                              {5.5, 9},
                              {6.5, 11},
                              {9.5, 11},
                              {10.5, 9},
                              {14, 9},
                              {14, 13.5},
                              {2, 13.5},
                              {2, 9}}));
      p.drawPath(Polyline(g, {{2, 9}, {4, 3}, {12, 3}, {14, 9}}));
      break;
    case Glyph::Card:
      p.drawRoundedRect(g.rect(1.8, 3.5, 12.4, 9), g.unit(), g.unit());
      p.drawEllipse(QPointF(g(5.5, 7)), g.unit() * 1.4, g.unit() * 1.4);
      p.drawLine(g(8.5, 6.5), g(12, 6.5));
      p.drawLine(g(8.5, 9.5), g(12, 9.5));
      break;
    case Glyph::Book:
      p.drawRoundedRect(g.rect(3, 2, 10, 12), g.unit() * 0.6, g.unit() * 0.6);
      p.drawLine(g(5.5, 2), g(5.5, 14));
      p.drawLine(g(7.5, 5.5), g(11, 5.5));
      break;
    case Glyph::Bookmark:
      p.drawPath(Polyline(g, {{4, 2}, {12, 2}, {12, 14}, {8, 10.5}, {4, 14}, {4, 2}}));
      break;
    case Glyph::Note:
      p.drawPath(Polyline(g, {{3, 2}, {13, 2}, {13, 10}, {9, 14}, {3, 14}, {3, 2}}));
      p.drawPath(Polyline(g, {{13, 10}, {9, 10}, {9, 14}}));
      p.drawLine(g(5.5, 5.5), g(10.5, 5.5));
      break;
    case Glyph::Chart:
      p.drawLine(g(2.5, 13.5), g(13.5, 13.5));
      p.drawRect(g.rect(3.5, 8, 2.5, 5.5));
      p.drawRect(g.rect(7, 4, 2.5, 9.5));
      p.drawRect(g.rect(10.5, 6.5, 2.5, 7));
      break;
    case Glyph::Megaphone:
      p.drawPath(
          Polyline(g, {{2.5, 6}, {6, 6}, {12.5, 2.5}, {12.5, 13.5}, {6, 10}, {2.5, 10}, {2.5, 6}}));
      p.drawLine(g(5, 10), g(6.5, 14));
      break;
    case Glyph::Cable:
      p.drawRoundedRect(g.rect(2, 2, 5, 5), g.unit() * 0.6, g.unit() * 0.6);
      p.drawRoundedRect(g.rect(9, 9, 5, 5), g.unit() * 0.6, g.unit() * 0.6);
      p.drawPath(Polyline(g, {{4.5, 7}, {4.5, 11.5}, {9, 11.5}}));
      break;
    case Glyph::Moon: {
      QPainterPath moon;
      moon.addEllipse(g.rect(2.5, 2.5, 11, 11));
      QPainterPath cut;
      cut.addEllipse(g.rect(6, 0.5, 11, 11));
      // A disc centred on (8, 8) loses a second one of the same size centred on (11.5, 6), which
      // leaves a crescent open to the upper right.
      fill(moon.subtracted(cut));
      break;
    }
    case Glyph::Male:  // a ring with an arrow to the upper right
      p.drawEllipse(g.rect(2.5, 5.5, 8, 8));
      // Starts on the ring itself: the centre (6.5, 9.5) plus 4 units at 45 degrees is about (9.3,
      // 6.7).
      p.drawLine(g(9.3, 6.7), g(13.5, 2.5));
      p.drawPath(Polyline(g, {{9.5, 2.5}, {13.5, 2.5}, {13.5, 6.5}}));
      break;
    case Glyph::Female:  // a ring with a cross below it
      p.drawEllipse(g.rect(4, 1.5, 8, 8));
      p.drawLine(g(8, 9.5), g(8, 14.5));
      p.drawLine(g(5.5, 12.2), g(10.5, 12.2));
      break;
    case Glyph::Pin: {  // a map pin: a drop pointing down with a hole
      QPainterPath drop;
      drop.moveTo(g(8, 15.5));
      drop.cubicTo(g(4.5, 11), g(2.5, 8.5), g(2.5, 6));
      // The negative sweep runs clockwise from the left end over the top to the right. The arc's
      // ends lie at y = 6, where the curves on both sides join without a step.
      drop.arcTo(g.rect(2.5, 0.5, 11, 11), 180, -180);
      drop.cubicTo(g(13.5, 8.5), g(11.5, 11), g(8, 15.5));
      QPainterPath hole;
      hole.addEllipse(QPointF(g(8, 6)), g.unit() * 2, g.unit() * 2);
      fill(drop.subtracted(hole));
      break;
    }
    case Glyph::Pencil:  // a pencil leaning to the lower left
      p.drawPath(Polyline(g, {{3, 13}, {3.5, 10}, {11, 2.5}, {13.5, 5}, {6, 12.5}, {3, 13}}));
      p.drawLine(g(9.5, 4), g(12, 6.5));
      break;
    case Glyph::Smiley: {  // a round face with two eyes and a smile
      p.drawEllipse(g.rect(2, 2, 12, 12));
      QPainterPath eyes;
      eyes.addEllipse(QPointF(g(6, 6.5)), g.unit() * 1.1, g.unit() * 1.1);
      eyes.addEllipse(QPointF(g(10, 6.5)), g.unit() * 1.1, g.unit() * 1.1);
      fill(eyes);
      // From 200 degrees through 140 more to 340, which is the lower part of the ellipse. The
      // stroke relies on the pen that fill has put back.
      p.drawArc(g.rect(5, 6.5, 6, 4.5), 200 * 16, 140 * 16);
      break;
    }
    case Glyph::Eraser:  // an eraser leaning on the line it wiped
      p.drawPath(
          Polyline(g, {{2.5, 9.5}, {8.5, 3.5}, {13, 8}, {7.5, 13.5}, {6.5, 13.5}, {2.5, 9.5}}));
      p.drawLine(g(5.5, 6.5), g(10, 11));
      p.drawLine(g(7.5, 13.5), g(14, 13.5));
      break;
    case Glyph::Block:  // a ring crossed from corner to corner
      p.drawEllipse(g.rect(2.5, 2.5, 11, 11));
      // The ends lie about 5.1 units from the centre, just inside the ring's radius of 5.5, so the
      // round caps run into the ring without sticking out.
      p.drawLine(g(4.4, 11.6), g(11.6, 4.4));
      break;
    case Glyph::Letters:  // "Aa": the font
      fill(TextPath(g, QStringLiteral("Aa"), false, false));
      break;
    case Glyph::LetterColour:  // an "A" over a filled bar: the text colour
      // The height of 12 raises the foot of the letter by one unit to make room for the bar, which
      // is filled with the colour directly and needs no pen.
      fill(TextPath(g, QStringLiteral("A"), true, false, 12));
      p.fillRect(g.rect(2.5, 13, 11, 2.5), color);
      break;
    case Glyph::Bold:
      fill(TextPath(g, QStringLiteral("B"), true, false));
      break;
    case Glyph::Italic:
      fill(TextPath(g, QStringLiteral("I"), false, true));
      break;
    case Glyph::Underline:
      fill(TextPath(g, QStringLiteral("U"), false, false, 12.5));
      p.drawLine(g(4, 14.5), g(12, 14.5));
      break;
    case Glyph::Picture:  // a framed landscape: a mountain under a sun
      p.drawRect(g.rect(2, 3, 12, 10));
      p.drawPath(Polyline(g, {{2.5, 12.5}, {6.5, 7.5}, {9, 10}, {10.5, 8.5}, {13.5, 12}}));
      p.drawEllipse(QPointF(g(10.5, 5.8)), g.unit() * 1.1, g.unit() * 1.1);
      break;
    case Glyph::Capture:  // the four corners of a cut-out, crossing like crop marks
      p.drawPath(Polyline(g, {{4.5, 1.5}, {4.5, 11.5}, {14.5, 11.5}}));
      p.drawPath(Polyline(g, {{1.5, 4.5}, {11.5, 4.5}, {11.5, 14.5}}));
      break;
    case Glyph::Shake:  // a window between the lines of its shaking
      p.drawRect(g.rect(5, 3.5, 6, 9));
      p.drawLine(g(5, 6), g(11, 6));
      for (double x : {2.5, 13.5})
        p.drawLine(g(x, 5.5), g(x, 10.5));
      break;
  }
  p.restore();
}
