#include "Painters.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

constexpr QColor kWhite(255, 255, 255);

QColor ToneColor(Tone tone, const Palette& pal) {
  switch (tone) {
    case Tone::Accent:
      return pal.accent;
    case Tone::Success:
      return Palette::Success();
    case Tone::Warning:
      return Palette::Warning();
    case Tone::Danger:
      return Palette::Danger();
    case Tone::Muted:
      return Palette::InkMuted();
    case Tone::Boy:
      return QColor(38, 120, 208);
    case Tone::Girl:
      return QColor(226, 96, 140);
    case Tone::Clear:
      return QColor(0, 0, 0, 0);
  }
  return pal.accent;
}

void RoundedBox(QPainter& p, const QRectF& r, double radius, const QColor& fill,
                const QColor& border) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(border.alpha() ? QPen(border, 1) : QPen(Qt::NoPen));
  p.setBrush(fill.alpha() ? QBrush(fill) : QBrush(Qt::NoBrush));
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.restore();
}

QRectF GlyphBox(const QRectF& cell, double size) {
  return {cell.center().x() - size / 2, cell.center().y() - size / 2, size, size};
}

void AwayMark(QPainter& p, const QRectF& cell) {
  const double d = cell.width() * 0.45;
  const QRectF r(cell.right() - d, cell.bottom() - d, d, d);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(kWhite, std::max(1.0, d / 8)));
  p.setBrush(Palette::Away());
  p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
  p.restore();
}

// The red badge of a marked look (something waits), centred on the point.
void RedBadge(QPainter& p, const QPointF& centre, double radius) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(kWhite, 1.5));
  p.setBrush(Palette::Danger());
  p.drawEllipse(centre, radius, radius);
  p.restore();
}

// One cell of a strip in its state (0 normal, 1 hover, 2 pressed, 3 disabled).
void PaintCell(QPainter& p, const QRectF& cell, const CellRow& row, int state, bool checked,
               const Palette& pal) {
  const double small = std::min(cell.width(), cell.height());
  switch (row.look) {
    case Look::Push: {
      const QColor fills[4] = {Palette::Surface(), pal.Light(0.90), pal.Light(0.78),
                               Palette::Disabled()};
      const QColor borders[4] = {pal.Light(0.50), pal.Light(0.20), pal.accent, Palette::Line()};
      RoundedBox(p, cell, 2.5, fills[state], borders[state]);
      // A push button with a glyph has a menu part: the glyph in its rightmost 15 pixels,
      // behind a line.
      if (row.glyph != Glyph::None) {
        const QRectF part(cell.right() - 15, cell.top(), 15, cell.height());
        p.fillRect(QRectF(part.left(), cell.top() + 5, 1, cell.height() - 10), borders[state]);
        DrawGlyph(p, row.glyph, GlyphBox(part, 7), state == 3 ? Palette::Line() : pal.accent, 1.4);
      }
      break;
    }
    case Look::Primary: {
      // Darker when hot or pressed, so white text keeps its contrast; a disabled one keeps
      // the shape in a pale accent.
      const QColor fills[4] = {pal.accent, pal.Dark(0.12), pal.Dark(0.24), pal.Light(0.45)};
      RoundedBox(p, cell, 4, fills[state], QColor(0, 0, 0, 0));
      // A glyph button of this look (a drop arrow) shows its glyph in white.
      if (row.glyph != Glyph::None)
        DrawGlyph(p, row.glyph, GlyphBox(cell, small * 0.45), kWhite, std::max(1.4, small / 18));
      break;
    }
    case Look::Secondary: {
      const QColor fills[4] = {Palette::Band(), Palette::Surface(), Palette::Line(),
                               Palette::Disabled()};
      const QColor border = state == 3 ? Palette::Disabled() : Palette::Line().darker(108);
      RoundedBox(p, cell, 2.5, fills[state], border);
      break;
    }
    case Look::Tab: {
      if (state == 1) p.fillRect(cell, pal.Light(0.90));
      if (state == 2) {
        p.fillRect(cell, Palette::Surface());
        p.fillRect(QRectF(cell.left(), cell.bottom() - 2, cell.width(), 2), pal.accent);
      }
      break;
    }
    case Look::GlyphTab: {
      if (state == 1) p.fillRect(cell, pal.Light(0.92));
      if (state == 2) {
        p.fillRect(cell, Palette::Surface());
        p.fillRect(QRectF(cell.left(), cell.bottom() - 2, cell.width(), 2), pal.accent);
      }
      DrawGlyph(p, row.glyph, GlyphBox(cell, small * 0.5),
                state == 0 ? Palette::InkMuted() : pal.accent, 1.6);
      return;
    }
    case Look::BarButton: {
      if (state == 1 || state == 2)
        RoundedBox(p, cell.adjusted(2, 2, -2, -2), 4,
                   state == 1 ? pal.Light(0.88) : pal.Light(0.78), QColor(0, 0, 0, 0));
      const QColor glyph = state == 0   ? Palette::InkSecondary()
                           : state == 3 ? Palette::Line()
                                        : pal.accent;
      DrawGlyph(p, row.glyph, GlyphBox(cell, small * 0.5), glyph, std::max(1.4, small / 22));
      return;
    }
    case Look::HoverBox: {
      if (state == 1 || state == 2)
        RoundedBox(p, cell, 3, QColor(255, 255, 255, state == 1 ? 40 : 70), QColor(0, 0, 0, 0));
      return;
    }
    case Look::Caption:
    case Look::CaptionLabel:
    case Look::CaptionClose: {
      if (state == 1 || state == 2) {
        const QColor hot = row.look == Look::CaptionClose
                               ? (state == 1 ? Palette::Danger() : Palette::Danger().darker(115))
                               : QColor(255, 255, 255, state == 1 ? 48 : 80);
        p.fillRect(cell, hot);
      }
      const QColor glyph = state == 3 ? QColor(255, 255, 255, 120) : kWhite;
      // A labelled button keeps its glyph at the left, the window's label beside it.
      const double side = small * 0.45;
      const QRectF box = row.look == Look::CaptionLabel
                             ? QRectF(cell.left() + 8, cell.center().y() - side / 2, side, side)
                             : GlyphBox(cell, side);
      DrawGlyph(p, row.glyph, box, glyph, std::max(1.0, small / 24));
      if (checked) RedBadge(p, QPointF(box.right(), box.top()), small * 0.16);
      return;
    }
    case Look::Field: {
      if (state == 1)
        RoundedBox(p, cell.adjusted(1, 1, -1, -1), 2, pal.Light(0.90), QColor(0, 0, 0, 0));
      if (state == 2)
        RoundedBox(p, cell.adjusted(1, 1, -1, -1), 2, pal.Light(0.80), QColor(0, 0, 0, 0));
      const QColor glyph =
          state == 3 ? Palette::Line() : (state == 0 ? Palette::InkMuted() : pal.accent);
      DrawGlyph(p, row.glyph, GlyphBox(cell, small * 0.62), glyph, 1.5);
      return;
    }
    case Look::FieldFrame: {
      const QColor border = state == 0 ? Palette::Line() : pal.Light(0.30);
      RoundedBox(p, cell.adjusted(0, 0, 0, 0), 4, Palette::Surface(), border);
      p.fillRect(QRectF(cell.left() + 46, cell.top() + 9, 1, cell.height() - 18), Palette::Line());
      DrawGlyph(p, row.glyph, QRectF(cell.left() + 14, cell.center().y() - 9, 18, 18),
                state == 0 ? Palette::InkMuted() : pal.accent, 1.6);
      return;
    }
    case Look::DayCell: {
      const QColor fills[4] = {QColor(0, 0, 0, 0), pal.Light(0.82), pal.Light(0.55),
                               QColor(0, 0, 0, 0)};
      RoundedBox(p, cell, 3, fills[state], QColor(0, 0, 0, 0));
      return;
    }
    case Look::Check:
    case Look::Radio:
    case Look::Chip: {
      // A chip's box stands at the left of its cell, its caption beside it.
      const QRectF box = row.look == Look::Chip
                             ? QRectF(cell.left() + 2, cell.center().y() - 6.5, 13, 13)
                             : GlyphBox(cell, 13);
      const QColor border[4] = {QColor(150, 156, 162), pal.accent, pal.Dark(0.15), Palette::Line()};
      QColor fill = state == 3 ? Palette::Disabled() : Palette::Surface();
      if (checked && state != 3) fill = state == 2 ? pal.Dark(0.15) : pal.accent;
      p.save();
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(checked && state != 3 ? fill : border[state], 1));
      p.setBrush(fill);
      if (row.look != Look::Radio) {
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
      } else {
        p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
      }
      p.restore();
      if (checked) {
        const QColor mark = state == 3 ? Palette::InkMuted() : kWhite;
        if (row.look != Look::Radio) {
          DrawGlyph(p, Glyph::Check, box.adjusted(1, 1, -1, -1), mark, 1.6);
        } else {
          p.save();
          p.setRenderHint(QPainter::Antialiasing, true);
          p.setPen(Qt::NoPen);
          p.setBrush(mark);
          p.drawEllipse(box.center(), 2.6, 2.6);
          p.restore();
        }
      }
      return;
    }
    case Look::Status: {
      if (state > 0) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, state == 1 ? 50 : 90));
        p.drawEllipse(cell.adjusted(1, 1, -1, -1));
        p.restore();
      }
      const QRectF disc = GlyphBox(cell, small * 0.42);
      p.save();
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(kWhite, 2));
      p.setBrush(ToneColor(row.tone, pal));
      p.drawEllipse(disc);
      p.restore();
      return;
    }
    case Look::Launcher: {
      const QRectF tile(cell.left() + 7, cell.top() + 4, cell.width() - 14, cell.width() - 14);
      const QColor fills[3] = {pal.Light(0.10), pal.Light(0.25), pal.Dark(0.12)};
      RoundedBox(p, tile, 10, fills[state], QColor(0, 0, 0, 0));
      DrawGlyph(p, row.glyph, GlyphBox(tile, tile.width() * 0.55), kWhite, 2);
      if (checked) RedBadge(p, QPointF(tile.right() - 3, tile.top() + 3), 6);
      return;
    }
    case Look::Glyph: {
      const QColor colors[4] = {ToneColor(row.tone, pal), Palette::Danger(),
                                Palette::Danger().darker(120), Palette::Line()};
      DrawGlyph(p, row.glyph, GlyphBox(cell, small), colors[state], std::max(1.0, small / 7.0));
      return;
    }
    case Look::Badge:
    case Look::TrayBadge: {
      if (row.tone == Tone::Clear) return;
      p.save();
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(Qt::NoPen);
      p.setBrush(ToneColor(row.tone, pal));
      const QRectF r = cell.adjusted(small * 0.04, small * 0.04, -small * 0.04, -small * 0.04);
      if (row.look == Look::Badge) {
        p.drawEllipse(r);
      } else {
        p.drawRoundedRect(r, small * 0.22, small * 0.22);
      }
      p.restore();
      DrawGlyph(p, row.glyph, GlyphBox(cell, small * 0.62), kWhite, std::max(1.2, small / 11.0));
      if (row.away) AwayMark(p, cell);
      return;
    }
    case Look::Disc: {
      // Enabled, the disc keeps 3:1 against a white frame and under its white glyph.
      const int alpha[4] = {130, 170, 210, 40};
      p.save();
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(20, 24, 28, alpha[state]));
      p.drawEllipse(cell.adjusted(small * 0.08, small * 0.08, -small * 0.08, -small * 0.08));
      p.restore();
      DrawGlyph(p, row.glyph, GlyphBox(cell, small * 0.42),
                QColor(255, 255, 255, state == 3 ? 110 : 255), std::max(2.0, small / 14.0));
      return;
    }
    case Look::MenuIcon:
    case Look::MenuIconGray: {
      const QColor c =
          row.look == Look::MenuIcon ? ToneColor(row.tone, pal) : QColor(170, 174, 178);
      DrawGlyph(p, row.glyph, GlyphBox(cell, 16), c, 1.4);
      return;
    }
  }
}

}  // namespace

void PaintCells(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  for (const CellRow& row : image.rows) {
    for (int f = 0; f < row.frames; ++f) {
      const int cellW = row.cellW > 0 ? row.cellW : image.cellW;
      const int cellH = row.cellH > 0 ? row.cellH : image.cellH;
      const int top = row.top >= 0 ? row.top : row.row * image.cellH;
      const int left = row.left >= 0 ? row.left : row.col * cellW;
      const QRectF cell(left + f * cellW, top, cellW, cellH);
      const bool twoSets =
          row.look == Look::Check || row.look == Look::Radio || row.look == Look::Chip;
      // A launcher's or a marked row's three looks (normal, hover, pressed), then the same
      // with its mark.
      const bool markedSet = row.look == Look::Launcher || row.marked;
      // A tab strip of two frames is normal and chosen: its second frame has the chosen look.
      const bool chosenPair = row.look == Look::Tab && row.frames == 2;
      const int state = markedSet ? f % 3 : twoSets ? f % 4 : chosenPair ? 2 * f : std::min(f, 3);
      const bool checked = markedSet ? f >= 3 : twoSets && f >= 4;
      p.save();
      p.setClipRect(cell);
      PaintCell(p, cell, row, state, checked, pal);
      p.restore();
    }
  }
}

void PaintSplitButton(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  const QColor fills[3] = {pal.accent, pal.Light(0.15), pal.Dark(0.15)};
  const int w = image.width / 3;
  const int h = image.height;
  for (int f = 0; f < 3; ++f) {
    const QRectF cell(f * w, 0, w, h);
    RoundedBox(p, cell, 3, fills[f], QColor(0, 0, 0, 0));
    // The drop part: a light rule 15 pixels from the right edge and the arrow after it.
    p.fillRect(QRectF(cell.right() - 15, 5, 1, h - 10), pal.Light(0.45));
    DrawGlyph(p, Glyph::ArrowDown, GlyphBox(QRectF(cell.right() - 14, 0, 14, h), 8), kWhite, 1.5);
  }
}

void PaintDialogForm(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  // The accent title band over the top kDialogTitleBand rows of the 55-row top part, white
  // below it down to the frame: a window with a button bar paints the bar itself, so content
  // never lands on a grey band it did not ask for.
  const int w = image.width;
  const int h = image.height;
  const int band = kDialogTitleBand;
  p.fillRect(0, 0, w, h, Palette::Surface());
  p.fillRect(0, 0, w, band, pal.accent);
  // A one-pixel frame, darker beside the title band.
  p.fillRect(0, band, 1, h - band, pal.Light(0.35));
  p.fillRect(w - 1, band, 1, h - band, pal.Light(0.35));
  p.fillRect(0, h - 1, w, 1, pal.Light(0.35));
  p.fillRect(0, 0, 1, band, pal.Dark(0.12));
  p.fillRect(w - 1, 0, 1, band, pal.Dark(0.12));
  p.fillRect(0, 0, w, 1, pal.Dark(0.12));
}

void PaintTipForm(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  const int w = image.width;
  const int h = image.height;
  p.fillRect(0, 0, w, h, Palette::Surface());
  p.fillRect(0, 0, w, 36, pal.Light(0.9));
  p.fillRect(1, 36, w - 2, 1, Palette::Line());
  p.fillRect(0, 0, w, 1, pal.Light(0.35));
  p.fillRect(0, 0, 1, h, pal.Light(0.35));
  p.fillRect(w - 1, 0, 1, h, pal.Light(0.35));
  p.fillRect(0, h - 1, w, 1, pal.Light(0.35));
}

void PaintFeatureSlide(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  const int n = image.path.section(u'/', -1).section(u'.', 0, 0).right(1).toInt();
  const int w = image.width;
  const int h = image.height;
  QLinearGradient sky(0, 0, w, h);
  sky.setColorAt(0, QColor::fromHsv((200 + n * 50) % 360, 60, 250));
  sky.setColorAt(1, QColor::fromHsv((200 + n * 50) % 360, 140, 200));
  p.fillRect(0, 0, w, h, sky);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QRectF(w / 2.0 - 90, 110, 180, 180));
  QFont font = p.font();
  font.setPixelSize(120);
  font.setBold(true);
  p.setFont(font);
  p.setPen(pal.Dark(0.2));
  p.drawText(QRectF(w / 2.0 - 90, 110, 180, 180), Qt::AlignCenter, QString::number(n));
  p.restore();
}

void PaintBindGuide(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  const int w = image.width;
  const int h = image.height;
  p.fillRect(0, 0, w, h, pal.Light(0.9));
  p.fillRect(0, 0, w, 120, pal.accent);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(pal.accent);
  p.drawRoundedRect(QRectF(198, 362, 300, 40), 6, 6);
  QFont font = p.font();
  font.setPixelSize(18);
  p.setFont(font);
  p.setPen(Palette::Surface());
  p.drawText(QRectF(198, 362, 300, 40), Qt::AlignCenter, QStringLiteral("立即绑定"));
  font.setPixelSize(26);
  p.setFont(font);
  p.drawText(QRectF(0, 0, w, 120), Qt::AlignCenter, QStringLiteral("绑定手机或邮箱，帐号更安全"));
  p.restore();
  DrawGlyph(p, Glyph::Lock, GlyphBox(QRectF(w / 2.0 - 60, 170, 120, 120), 96), pal.accent, 6);
}

void PaintWeatherTipForm(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  const int w = image.width;
  const int h = image.height;
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, QColor(214, 234, 250));
  sky.setColorAt(0.45, QColor(246, 250, 254));
  sky.setColorAt(1, Palette::Surface());
  p.fillRect(0, 0, w, h, sky);
  p.fillRect(10, 28, w - 20, 1, Palette::Line());
  p.fillRect(10, 100, w - 20, 1, Palette::Line());
  p.fillRect(0, 0, w, 1, pal.Light(0.35));
  p.fillRect(0, 0, 1, h, pal.Light(0.35));
  p.fillRect(w - 1, 0, 1, h, pal.Light(0.35));
  p.fillRect(0, h - 1, w, 1, pal.Light(0.35));
}

void PaintWeather(QPainter& p, const SkinImage& image, const Palette&, int) {
  const QString base = image.path.section(u'/', -1).section(u'.', 0, 0).section(u'_', 0, 0);
  const bool unknown = base == u"d00";
  const int code = base.mid(1).toInt();
  const double s = std::min(image.width, image.height);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  const QColor sun(250, 176, 40), cloud(170, 184, 200), dark(120, 134, 150);
  const QColor rain(60, 140, 220), snow(150, 200, 240), dust(196, 160, 100);
  auto drawCloud = [&](const QColor& colour, double dy) {
    p.setBrush(colour);
    p.drawEllipse(QRectF(s * 0.12, s * (0.36 + dy), s * 0.42, s * 0.32));
    p.drawEllipse(QRectF(s * 0.32, s * (0.22 + dy), s * 0.44, s * 0.42));
    p.drawRoundedRect(QRectF(s * 0.12, s * (0.46 + dy), s * 0.76, s * 0.22), s * 0.1, s * 0.1);
  };
  if (unknown) {
    p.setBrush(cloud);
    p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
    QFont font = p.font();
    font.setPixelSize(static_cast<int>(s * 0.55));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("?"));
  } else if (code == 0) {
    p.setBrush(sun);
    p.drawEllipse(QRectF(s * 0.22, s * 0.22, s * 0.56, s * 0.56));
  } else if (code == 1) {
    p.setBrush(sun);
    p.drawEllipse(QRectF(s * 0.42, s * 0.1, s * 0.44, s * 0.44));
    drawCloud(cloud, 0.08);
  } else {
    const bool snowy = code == 6 || (code >= 13 && code <= 17) || (code >= 26 && code <= 28);
    const bool rainy = code == 3 || code == 4 || code == 5 || code == 6 ||
                       (code >= 7 && code <= 12) || code == 19 || (code >= 21 && code <= 25);
    const bool dusty = code == 20 || (code >= 29 && code <= 31);
    drawCloud(code == 2 || code == 18 || code == 53 ? cloud : dark, -0.1);
    if (rainy || snowy) {
      p.setBrush(snowy && !rainy ? snow : rain);
      const int drops = 3;
      for (int i = 0; i < drops; ++i) {
        const double x = s * (0.28 + 0.18 * i);
        p.drawEllipse(QRectF(x, s * 0.68, s * 0.1, s * (snowy ? 0.1 : 0.18)));
      }
      if (rainy && snowy) {
        p.setBrush(snow);
        p.drawEllipse(QRectF(s * 0.37, s * 0.86, s * 0.1, s * 0.1));
      }
    } else if (dusty || code == 18 || code == 53) {
      p.setBrush(dusty ? dust : cloud.lighter(110));
      for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(s * 0.16, s * (0.66 + 0.1 * i), s * 0.68, s * 0.05), 2, 2);
    }
  }
  p.restore();
}

void PaintAboutForm(QPainter& p, const SkinImage& image, const Palette& pal, int frame) {
  PaintDialogForm(p, image, pal, frame);
  const QRectF mark(image.width - 150, 70, 110, 110);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(pal.Light(0.92));
  p.drawEllipse(mark);
  p.restore();
  DrawGlyph(p, Glyph::Bubble, GlyphBox(mark, 64), pal.Light(0.55), 4);
}

void PaintLoginForm(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  // The accent band carries the logo, the avatar, the name and the status button; the fields,
  // the check boxes and the sign-in button stand on white below it.
  const int w = image.width;
  const int h = image.height;
  p.fillRect(0, 0, w, h, Palette::Surface());
  p.fillRect(0, 0, w, kLoginBandHeight, pal.accent);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setClipRect(0, 0, w, kLoginBandHeight);
  p.setPen(Qt::NoPen);
  p.setBrush(pal.Light(0.08));
  p.drawEllipse(QPointF(w - 20, 40), 150, 150);
  p.setBrush(pal.Dark(0.06));
  p.drawEllipse(QPointF(-10, kLoginBandHeight + 60), 160, 160);
  p.restore();
  p.fillRect(0, 0, w, 1, pal.Dark(0.20));
  p.fillRect(0, 0, 1, kLoginBandHeight, pal.Dark(0.20));
  p.fillRect(w - 1, 0, 1, kLoginBandHeight, pal.Dark(0.20));
  p.fillRect(0, kLoginBandHeight, 1, h - kLoginBandHeight, Palette::Line());
  p.fillRect(w - 1, kLoginBandHeight, 1, h - kLoginBandHeight, Palette::Line());
  p.fillRect(0, h - 1, w, 1, Palette::Line());
}

void PaintChatForm(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  // The conversation window: the accent title band over the caption and the top toolbar (the
  // frames of the views start at y 92), a light surface below, a darker edge all round. The
  // window stretches column 1 and row 554.
  const int w = image.width;
  const int h = image.height;
  p.fillRect(0, 0, w, h, pal.Light(0.95));
  p.fillRect(0, 0, w, 88, pal.accent);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(pal.Light(0.07));
  p.drawEllipse(QPointF(w - 60, 0), 130, 90);
  p.restore();
  p.fillRect(0, 88, w, 1, pal.Dark(0.15));
  p.fillRect(0, 0, 1, h, pal.Dark(0.20));
  p.fillRect(w - 1, 0, 1, h, pal.Dark(0.20));
  p.fillRect(0, h - 1, w, 1, pal.Dark(0.20));
}

void PaintMessageBoxForm(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  // Two panels side by side (columns 0-320 behind the lists, 480-800 behind the previews; the
  // window stretches columns 50-52 and 530-532 and rows 200-230): the accent caption band, the
  // white tab and button bands, a light surface under the lists and previews, a darker edge all
  // round and a divider in column 311, which the window draws in the gap between the list and
  // the preview (9 pixels left of the panels' join, where the preview's buttons begin).
  const int w = image.width;
  const int h = image.height;
  p.fillRect(0, 0, w, h, pal.Light(0.95));
  p.fillRect(0, 0, w, 40, pal.accent);
  p.fillRect(0, 40, w, 80, Palette::Surface());
  p.fillRect(0, 76, w, 1, pal.Light(0.80));
  p.fillRect(0, 120, w, 1, pal.Light(0.80));
  p.fillRect(311, 40, 1, h - 40, pal.Light(0.70));
  p.fillRect(0, 0, 1, h, pal.Dark(0.20));
  p.fillRect(w - 1, 0, 1, h, pal.Dark(0.20));
  p.fillRect(0, h - 1, w, 1, pal.Dark(0.20));
}

void PaintMessageManagerForm(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  // The message manager (872 x 580; the window keeps the left 300, top 200, right 140 and
  // bottom 100 pixels and stretches the rest): the accent caption and tool band, the search
  // band, the tree's panel at the left, the page band at the bottom and a darker edge.
  const int w = image.width;
  const int h = image.height;
  p.fillRect(0, 0, w, h, Palette::Surface());
  p.fillRect(0, 0, w, 84, pal.accent);
  p.fillRect(0, 84, w, 34, pal.Light(0.93));
  p.fillRect(0, 117, w, 1, Palette::Line());
  p.fillRect(0, 118, 221, h - 118, pal.Light(0.97));
  p.fillRect(220, 118, 1, h - 118, Palette::Line());
  p.fillRect(221, h - 44, w - 221, 44, Palette::Band());
  p.fillRect(221, h - 44, w - 221, 1, Palette::Line());
  p.fillRect(0, 0, 1, h, pal.Dark(0.20));
  p.fillRect(w - 1, 0, 1, h, pal.Dark(0.20));
  p.fillRect(0, h - 1, w, 1, pal.Dark(0.20));
}

void PaintMainForm(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  // Bands across the whole width (the window stretches column 1 and keeps the right part):
  // header, search band, tab row, sub-tab row, panes, bottom button bar (the last 80 rows
  // from y 607 are the window's bottom band, its bar 47 high).
  const int w = image.width;
  const int h = image.height;
  p.fillRect(0, 0, w, h, Palette::Surface());
  p.fillRect(0, 0, w, 128, pal.accent);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(pal.Light(0.07));
  p.drawEllipse(QPointF(w - 30, 10), 110, 110);
  p.restore();
  p.fillRect(0, 128, w, 32, pal.Light(0.93));
  p.fillRect(0, 159, w, 1, Palette::Line());
  p.fillRect(0, 195, w, 1, Palette::Line());
  p.fillRect(0, 196, w, 35, pal.Light(0.97));
  p.fillRect(0, 230, w, 1, Palette::Line());
  p.fillRect(0, h - 47, w, 47, Palette::Band());
  p.fillRect(0, h - 47, w, 1, Palette::Line());
  // The frame: darker beside the header.
  p.fillRect(0, 0, 1, h, Palette::Line().darker(115));
  p.fillRect(w - 1, 0, 1, h, Palette::Line().darker(115));
  p.fillRect(0, h - 1, w, 1, Palette::Line().darker(115));
  p.fillRect(0, 0, 1, 128, pal.Dark(0.20));
  p.fillRect(w - 1, 0, 1, 128, pal.Dark(0.20));
  p.fillRect(0, 0, w, 1, pal.Dark(0.20));
}

void PaintScrollBar(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  const int c = image.width / 9;  // square cells
  const QColor track = QColor(244, 245, 247);
  const QColor thumbs[3] = {QColor(196, 201, 207), pal.Light(0.45), pal.Light(0.20)};
  const QColor arrowBg[3] = {track, pal.Light(0.90), pal.Light(0.78)};
  const QColor arrows[3] = {Palette::InkMuted(), pal.accent, pal.Dark(0.15)};
  const Glyph arrowGlyphs[4] = {Glyph::ArrowUp, Glyph::ArrowDown, Glyph::ArrowLeft,
                                Glyph::ArrowRight};
  for (int row = 0; row < 3; ++row) {
    const int y = row * c;
    for (int a = 0; a < 4; ++a) {  // columns 0, 1 (vertical) and 4, 5 (horizontal)
      const int col = a < 2 ? a : a + 2;
      const QRectF cell(col * c, y, c, c);
      p.fillRect(cell, arrowBg[row]);
      DrawGlyph(p, arrowGlyphs[a], GlyphBox(cell, c * 0.8), arrows[row], 1.4);
    }
    // Tracks (columns 3 and 7) tile, so they are uniform along the bar.
    p.fillRect(QRectF(3 * c, y, c, c), track);
    p.fillRect(QRectF(7 * c, y, c, c), track);
    // Thumbs (columns 2 and 6): rounded 3-pixel ends, a uniform middle.
    for (int col : {2, 6}) {
      const QRectF cell(col * c, y, c, c);
      p.fillRect(cell, track);
      const QRectF bar =
          col == 2 ? cell.adjusted(3, 0.5, -3, -0.5) : cell.adjusted(0.5, 3, -0.5, -3);
      RoundedBox(p, bar, 2.5, thumbs[row], QColor(0, 0, 0, 0));
    }
    p.fillRect(QRectF(8 * c, y, c, c), track);
  }
}

void PaintHeaderBand(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  p.fillRect(0, 0, image.width, image.height, pal.Light(0.95));
  p.fillRect(0, image.height - 1, image.width, 1, pal.Light(0.78));
}

// The track and the done part fill the whole height, so that the percentage drawn over the
// bar stands inside it.
void PaintProgress(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  const int half = image.width / 2;
  RoundedBox(p, QRectF(0, 0, half, image.height), 4, pal.Light(0.86), QColor(0, 0, 0, 0));
  RoundedBox(p, QRectF(half, 0, half, image.height), 4, pal.accent, QColor(0, 0, 0, 0));
}

void PaintPasswordStrength(QPainter& p, const SkinImage& image, const Palette&, int) {
  const int frameWidth = image.width / 10;
  const int barWidth = (frameWidth - 4) / 3;
  const QColor lit[3] = {Palette::Danger(), Palette::Warning(), Palette::Success()};
  for (int frame = 0; frame < 10; ++frame) {
    const int bars = (frame + 2) / 3;
    for (int bar = 0; bar < 3; ++bar) {
      const QColor fill = bar < bars ? lit[bars - 1] : Palette::Disabled();
      RoundedBox(p, QRectF(frame * frameWidth + bar * (barWidth + 2), 11, barWidth, 8), 3, fill,
                 QColor(0, 0, 0, 0));
    }
  }
}

void PaintCountPill(QPainter& p, const SkinImage& image, const Palette&, int) {
  const double radius = image.height / 2.0;
  RoundedBox(p, QRectF(0, 0, image.width, image.height), radius, QColor(212, 48, 40),
             QColor(0, 0, 0, 0));
}

void PaintToolbarBand(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  p.fillRect(0, 0, image.width, image.height, pal.Light(0.45));
  p.fillRect(1, 1, image.width - 2, image.height - 2, Palette::Surface());
}

void PaintColourSwatches(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  // The editor's palette in swatch order.
  static const QColor kColours[20] = {
      {255, 255, 255}, {195, 195, 195}, {185, 122, 87},  {255, 174, 201}, {255, 201, 14},
      {239, 228, 176}, {181, 230, 29},  {153, 217, 234}, {112, 146, 190}, {200, 191, 231},
      {0, 0, 0},       {127, 127, 127}, {136, 0, 21},    {237, 28, 36},   {255, 127, 39},
      {255, 242, 0},   {34, 177, 76},   {0, 162, 232},   {63, 72, 204},   {155, 58, 157}};
  const int cell = image.width / 2;
  for (int k = 0; k < 20 && k * cell < image.height; ++k) {
    for (int frame = 0; frame < 2; ++frame) {
      const QRect box(frame * cell, k * cell, cell, cell);
      if (frame == 1) p.fillRect(box, pal.Dark(0.3));
      p.fillRect(box.adjusted(1, 1, -1, -1), frame == 1 ? Palette::Surface() : Palette::Line());
      p.fillRect(box.adjusted(2, 2, -2, -2), kColours[k]);
    }
  }
}

void PaintPenWidths(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  const int cell = image.width / 4;
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int k = 0; k * cell < image.height; ++k) {
    for (int state = 0; state < 4; ++state) {
      const QRectF box(state * cell, k * cell, cell, cell);
      if (state == 1 || state == 2)
        RoundedBox(p, box.adjusted(1, 1, -1, -1), 3, state == 1 ? pal.Light(0.88) : pal.Light(0.78),
                   state == 2 ? pal.accent : QColor(0, 0, 0, 0));
      const double radius = std::min(k + 1.0, cell / 2.0 - 2);
      p.setPen(Qt::NoPen);
      p.setBrush(state == 3 ? Palette::Line() : Palette::Ink());
      p.drawEllipse(box.center(), radius, radius);
    }
  }
}

void PaintHairline(QPainter& p, const SkinImage& image, const Palette&, int) {
  p.fillRect(0, 0, image.width, image.height, Palette::Line());
}

namespace {

// The rings around a round avatar in the rectangle: a soft halo, a white edge and a light rule.
void PaintRingAround(QPainter& p, const QRectF& avatar, const Palette& pal) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 70), 6));
  p.drawEllipse(avatar.adjusted(-2, -2, 2, 2));
  p.setPen(QPen(kWhite, 2.5));
  p.drawEllipse(avatar.adjusted(-0.5, -0.5, 0.5, 0.5));
  p.setPen(QPen(pal.Light(0.5), 1));
  p.drawEllipse(avatar.adjusted(-4.5, -4.5, 4.5, 4.5));
  p.restore();
}

}  // namespace

void PaintAvatarRing(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  // The 100-pixel login avatar sits at offset (10, 10) of the 160-pixel ring, at (2, 3) of the
  // smaller ones.
  const bool big = image.width >= 160;
  const QRectF avatar = big ? QRectF(10, 10, 100, 100)
                            : QRectF(2, 3, image.width * 75.0 / 110, image.height * 75.0 / 110);
  PaintRingAround(p, avatar, pal);
}

void PaintCardRing(QPainter& p, const SkinImage&, const Palette& pal, int) {
  // The user card centres this 102-pixel ring on its 100-pixel picture, on a light band: a thin
  // circle in the skin's light accent just around the picture.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(pal.Light(0.5), 1.5));
  p.drawEllipse(QRectF(0.75, 0.75, 100.5, 100.5));
  p.restore();
}

void PaintChatPictureRing(QPainter& p, const SkinImage&, const Palette& pal, int) {
  // The conversation window draws its 70-pixel picture at (15, 13) and this ring at (0, 0).
  PaintRingAround(p, QRectF(15, 13, 70, 70), pal);
}

void PaintListRing(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  // The list's background of the skin folder (the pane picks it by the folder's name), then
  // the hot and selected row colours ([qcolor] clr2, clr1): each cell hides the corners of the
  // square avatar under it in the colour of the row it is drawn on.
  QColor background(245, 248, 250);
  if (pal.name == u"green") background = QColor(254, 255, 250);
  if (pal.name == u"pink") background = QColor(255, 249, 251);
  if (pal.name == u"purple") background = QColor(255, 249, 253);
  const QColor rows[] = {background, pal.HotRow(), pal.SelectedRow()};
  const QColor rings[] = {QColor(255, 255, 255), pal.Light(0.5), pal.accent};
  const int cell = image.width / 3;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < 3; ++i) {
    const QRectF box(i * cell, 0, cell, image.height);
    const QRectF ring = box.adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath corners;
    corners.addRect(box);
    QPainterPath inside;
    inside.addEllipse(ring);
    p.fillPath(corners.subtracted(inside), rows[i]);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rings[i], 2.5));
    p.drawEllipse(ring);
  }
  p.restore();
}

void PaintSpinner(QPainter& p, const SkinImage& image, const Palette& pal, int frame) {
  // Turns on the login window's white, under the fields' place.
  const QRectF r(image.width * 0.2, image.height * 0.2, image.width * 0.6, image.height * 0.6);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(pal.Light(0.82), 5, Qt::SolidLine, Qt::RoundCap));
  p.drawEllipse(r);
  p.setPen(QPen(pal.accent, 5, Qt::SolidLine, Qt::RoundCap));
  const int start = 90 * 16 - frame * 360 * 16 / image.animationFrames;
  p.drawArc(r, start, -100 * 16);
  p.restore();
}

void PaintWordmark(QPainter& p, const SkinImage& image, const Palette&, int) {
  // The default mark carries the program's own name; another client type's mark is named
  // after its file.
  QString word = image.path.section(u'_', 0, 0);
  if (word == u"vantorix")
    word = QStringLiteral("Pelquardo");
  else if (!word.isEmpty())
    word[0] = word[0].toUpper();
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(image.height * 2 / 3);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kWhite);
  p.drawText(QRectF(8, 0, image.width - 8, image.height), Qt::AlignLeft | Qt::AlignVCenter, word);
}

void PaintLogo(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  const QRectF r(0, 0, image.width, image.height);
  RoundedBox(p, r, 6, kWhite, QColor(0, 0, 0, 0));
  RoundedBox(p, r.adjusted(3, 3, -3, -3), 5, pal.accent, QColor(0, 0, 0, 0));
  DrawGlyph(p, Glyph::Bubble, GlyphBox(r, image.width * 0.6), kWhite, 2);
}

QImage RenderImage(const SkinImage& image, const Palette& palette, int frame, int size) {
  SkinImage sized = image;
  if (size > 0) {
    sized.width = sized.height = sized.cellW = sized.cellH = size;
  }
  QImage out(sized.width, sized.height, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  sized.paint(p, sized, palette, frame);
  p.end();
  return out.convertToFormat(QImage::Format_ARGB32);
}

namespace {

// The system emoticons by their names in the emoticon file, in its order, and the emoji that
// stands for each.
struct EmoticonPicture {
  const char* name;
  char32_t emoji;
};
constexpr EmoticonPicture kEmoticonPictures[kSystemEmoticonFaces] = {
    {"微笑", 0x1F642}, {"大笑", 0x1F604}, {"难过", 0x1F61E}, {"眨眼", 0x1F609}, {"惊讶", 0x1F62E},
    {"生气", 0x1F620}, {"调皮", 0x1F61C}, {"无语", 0x1F611}, {"偷笑", 0x1F92D}, {"害羞", 0x1F60A},
    {"流泪", 0x1F622}, {"鼓掌", 0x1F44F}, {"点赞", 0x1F44D}, {"再见", 0x1F44B}, {"拥抱", 0x1F917},
    {"握手", 0x1F91D}, {"爱心", 0x2764},  {"玫瑰", 0x1F339}, {"咖啡", 0x2615},  {"蛋糕", 0x1F382},
    {"礼物", 0x1F381}, {"太阳", 0x2600},  {"月亮", 0x1F319}, {"晚安", 0x1F634}, {"奋斗", 0x1F4AA},
    {"疑问", 0x1F914}, {"嘘", 0x1F92B},   {"晕", 0x1F635},   {"衰", 0x1F629},   {"敲打", 0x1F528},
    {"得意", 0x1F60F}, {"酷", 0x1F60E},   {"冷汗", 0x1F630}, {"抓狂", 0x1F92F}, {"可爱", 0x1F970},
    {"白眼", 0x1F644}, {"傲慢", 0x1F624}, {"饥饿", 0x1F924}, {"困", 0x1F971},   {"惊恐", 0x1F631},
    {"流汗", 0x1F613}, {"憨笑", 0x1F601}, {"悠闲", 0x1F60C}, {"委屈", 0x1F623}, {"快哭了", 0x1F625},
    {"阴险", 0x1F608}, {"亲亲", 0x1F618}, {"吓", 0x1F628},   {"可怜", 0x1F97A}, {"西瓜", 0x1F349},
    {"啤酒", 0x1F37A}, {"篮球", 0x1F3C0}, {"加油", 0x1F64C}, {"胜利", 0x270C},  {"抱拳", 0x1F64F},
    {"憧憬", 0x1F929},
};

// The emoji font draws its pictures at this size (its one strike, 136 x 128); they are drawn
// there and scaled down smoothly.
constexpr int kEmojiPixels = 109;
constexpr int kEmojiCanvas = 136;

QFont EmojiFont() {
  QFont font(QStringLiteral("Noto Color Emoji"));
  font.setPixelSize(kEmojiPixels);
  return font;
}

// The emoji as text: a character of the first plane asks for its picture presentation.
QString EmojiText(char32_t emoji) {
  QString text = QString::fromUcs4(&emoji, 1);
  if (emoji < 0x10000) text += QChar(0xFE0F);
  return text;
}

}  // namespace

bool EmoticonFontReady() {
  const QFont font = EmojiFont();
  if (QFontInfo(font).family() != font.family()) {
    std::fprintf(stderr, "skingen: the emoji font %s is not installed (fonts-noto-color-emoji)\n",
                 qPrintable(font.family()));
    return false;
  }
  const QFontMetricsF metrics(font);
  bool ready = true;
  for (const EmoticonPicture& picture : kEmoticonPictures) {
    if (!metrics.inFontUcs4(picture.emoji)) {
      std::fprintf(stderr, "skingen: the emoji font has no picture for %s (U+%X)\n", picture.name,
                   static_cast<unsigned>(picture.emoji));
      ready = false;
    }
  }
  return ready;
}

void PaintEmoticon(QPainter& p, const SkinImage& image, const Palette&, int frame) {
  const QString base = image.path.section(u'/', -1).section(u'.', 0, 0);
  const int number = base.mid(1).toInt();
  if (number < 1 || number > kSystemEmoticonFaces) return;
  QImage drawn(kEmojiCanvas, kEmojiCanvas, QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  QPainter canvas(&drawn);
  canvas.setFont(EmojiFont());
  canvas.drawText(drawn.rect(), Qt::AlignCenter, EmojiText(kEmoticonPictures[number - 1].emoji));
  canvas.end();
  const int s = image.width;
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // An animated emoticon nods: one pixel down on every other frame.
  if (frame % 2 == 1) p.translate(0, std::max(1, s / 20));
  p.drawImage(QRect(0, 0, s, image.height),
              drawn.scaled(s, image.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  p.restore();
}

void PaintAvatar(QPainter& p, const SkinImage& image, const Palette&, int) {
  // The picture is named by its number: "header/007.jpg" is picture 7. The background hue,
  // the hair and the clothes vary with it, so neighbouring pictures look different.
  const int n = image.path.section(u'/', -1).section(u'.', 0, 0).toInt();
  const double s = image.width;
  const int hue = (n * 47 + 200) % 360;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillRect(QRectF(0, 0, s, image.height), QColor::fromHsv(hue, 70, 235));
  const bool visitor = n > kChooserAvatars;
  const QColor skin = QColor::fromHsv(25, 60 + (n % 4) * 15, 250 - (n % 3) * 25);
  const QColor hair =
      visitor ? QColor(120, 126, 132) : QColor::fromHsv((n * 13) % 40, 120, 60 + (n % 5) * 25);
  const QColor clothes = QColor::fromHsv((hue + 180) % 360, 150, 180);
  p.setPen(Qt::NoPen);
  // Long hair falls behind the shoulders (picture 2 and every third after it).
  const bool longHair = n % 3 == 2;
  if (longHair) {
    p.setBrush(hair);
    p.drawRoundedRect(QRectF(s * 0.27, s * 0.22, s * 0.46, s * 0.50), s * 0.18, s * 0.18);
  }
  p.setBrush(clothes);
  p.drawEllipse(QRectF(s * 0.14, s * 0.70, s * 0.72, s * 0.60));
  p.setBrush(skin);
  p.drawRect(QRectF(s * 0.43, s * 0.56, s * 0.14, s * 0.18));
  p.drawEllipse(QRectF(s * 0.31, s * 0.22, s * 0.38, s * 0.42));
  p.setBrush(hair);
  QPainterPath cap;
  cap.moveTo(s * 0.30, s * 0.42);
  cap.cubicTo(s * 0.26, s * 0.12, s * 0.74, s * 0.12, s * 0.70, s * 0.42);
  cap.cubicTo(s * 0.64, s * 0.30, s * 0.44, s * 0.26, s * 0.30, s * 0.42);
  p.drawPath(cap);
  const QColor ink(60, 50, 45);
  p.setBrush(ink);
  const double eye = s * 0.035;
  p.drawEllipse(QPointF(s * 0.43, s * 0.45), eye, eye);
  p.drawEllipse(QPointF(s * 0.57, s * 0.45), eye, eye);
  p.setPen(QPen(ink, std::max(1.0, s / 50), Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(s * 0.44, s * 0.48, s * 0.12, s * 0.08), 200 * 16, 140 * 16);
  p.restore();
}

void PaintPicturePlaceholder(QPainter& p, const SkinImage& image, const Palette& pal, int frame) {
  const QRectF r(0, 0, image.width, image.height);
  RoundedBox(p, r.adjusted(0.5, 0.5, -0.5, -0.5), 4, Palette::Band(), Palette::Line());
  const bool waiting = image.path.startsWith(u"downpic");
  const double glyph = std::min(image.width, image.height) * 0.5;
  QRectF box = GlyphBox(r, glyph);
  if (waiting && image.animationFrames > 1)
    box.translate(0, (frame - image.animationFrames / 2) * glyph / (2.0 * image.animationFrames));
  DrawGlyph(p, waiting ? Glyph::ArrowDown : Glyph::Close, box,
            waiting ? pal.accent : Palette::InkMuted(), 2);
}

void PaintHistoryBand(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  const QString name = image.path.section(u'/', -1);
  QString text = QStringLiteral("以上是历史消息");
  if (name == u"historymore.png") text = QStringLiteral("查看更多消息");
  if (name == u"historyall.png") text = QStringLiteral("查看全部消息");
  const bool link = name != u"historytext.png";
  QFont font(QStringLiteral("WenQuanYi Zen Hei"));
  font.setPixelSize(12);
  font.setUnderline(link);
  p.setFont(font);
  const QRectF r(0, 0, image.width, image.height);
  const QFontMetricsF metrics(font);
  const double textWidth = metrics.horizontalAdvance(text) + 16;
  if (!link) {
    const double y = image.height / 2.0;
    const double side = (image.width - textWidth) / 2;
    p.fillRect(QRectF(0, y, side, 1), Palette::Line());
    p.fillRect(QRectF(image.width - side, y, side, 1), Palette::Line());
  }
  p.setPen(link ? pal.accent : Palette::InkSecondary());
  p.drawText(r, Qt::AlignCenter, text);
}

void PaintMapUnavailable(QPainter& p, const SkinImage& image, const Palette& pal, int) {
  const QRectF whole(0, 0, image.width, image.height);
  constexpr double kHeader = 26;
  p.fillRect(whole, Palette::Band());
  p.fillRect(QRectF(0, 0, image.width, kHeader), pal.Light(0.85));
  p.fillRect(QRectF(0, kHeader, image.width, 1), Palette::Line());
  DrawGlyph(p, Glyph::Pin, QRectF(8, 5, 16, 16), pal.accent, 1.4);
  // Three short lines stand for the header's words.
  for (int i = 0; i < 3; ++i)
    p.fillRect(QRectF(32 + i * 34, 11, 26, 4), pal.Light(0.45));
  const double side = std::min(image.width, image.height) * 0.45;
  const QRectF middle(whole.center().x() - side / 2, kHeader + (image.height - kHeader - side) / 2,
                      side, side);
  DrawGlyph(p, Glyph::Pin, middle.adjusted(side * 0.15, side * 0.1, -side * 0.15, -side * 0.1),
            Palette::InkMuted(), 2);
  DrawGlyph(p, Glyph::Block, middle, Palette::Danger(), 2.5);
  p.setPen(Palette::Line());
  p.setBrush(Qt::NoBrush);
  p.drawRect(whole.adjusted(0.5, 0.5, -0.5, -0.5));
}

void PaintAssistScene(QPainter& p, const SkinImage& image, const Palette& pal, int frame) {
  // Two screens with dots running between them, toward the side that is asked (a request:
  // the peer's screen on the right; an invitation: this user's own on the left), or a pointer
  // moving over the screen that is controlled.
  const QString name = image.path.section(u'/', -1);
  const bool toOwn = name.startsWith(u"invite");
  const bool pointerRight = name.startsWith(u"controler");
  const bool pointerLeft = name.startsWith(u"controlled");
  const double w = image.width;
  const double h = image.height;
  const double screen = std::min(w * 0.3, h * 0.45);
  const QRectF left(w * 0.03, (h - screen) / 2, screen, screen);
  const QRectF right(w * 0.97 - screen, (h - screen) / 2, screen, screen);
  const int frames = std::max(1, image.animationFrames);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  DrawGlyph(p, Glyph::Monitor, left, pal.accent, std::max(2.0, screen / 16));
  DrawGlyph(p, Glyph::Monitor, right, pal.accent, std::max(2.0, screen / 16));
  if (pointerLeft || pointerRight) {
    const QRectF on = pointerRight ? right : left;
    const double t = static_cast<double>(frame) / frames;
    const QPointF tip(on.left() + on.width() * (0.3 + 0.4 * t), on.top() + on.height() * 0.35);
    const double s = screen * 0.22;
    QPolygonF arrow;
    arrow << tip << tip + QPointF(0, s) << tip + QPointF(s * 0.3, s * 0.75)
          << tip + QPointF(s * 0.7, s * 0.7);
    p.setPen(QPen(Palette::Ink(), 1));
    p.setBrush(kWhite);
    p.drawPolygon(arrow);
  }
  const double from = left.right() + screen * 0.1;
  const double to = right.left() - screen * 0.1;
  const int dots = 3;
  p.setPen(Qt::NoPen);
  for (int i = 0; i < dots; ++i) {
    const double phase =
        std::fmod(static_cast<double>(i) / dots + static_cast<double>(frame) / frames, 1.0);
    const double x = toOwn ? to - phase * (to - from) : from + phase * (to - from);
    p.setBrush(pal.Light(0.2 + 0.6 * std::abs(0.5 - phase)));
    p.drawEllipse(QPointF(x, h / 2), screen * 0.06, screen * 0.06);
  }
  p.restore();
}
