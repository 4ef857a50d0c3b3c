/*
 * Paints button and window faces in colours taken from the skin, with fixed colours to fall back
 * on. SetPrimaryButtonImage draws or reuses a cached strip of button frames and hands the button a
 * pointer to it. DrawCardBand and DrawPopupForm sample single pixels of the form picture and fill
 * plain rectangles with them.
 */
#include "FormFaces.h"

#include <map>
#include <tuple>

#include "Colorref.h"
#include "SkinFiles.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

bool Sampled(const QImage* form) {
  return form && !form->isNull();
}

// The middle of the form's title band.
QColor TitleColour(const QImage* form) {
  return Sampled(form) ? form->pixelColor(form->width() / 2, 20) : QColor(30, 112, 196);
}

QColor TowardWhite(const QColor& c, double t) {
  return QColor::fromRgbF(float(c.redF() + (1 - c.redF()) * t),
                          float(c.greenF() + (1 - c.greenF()) * t),
                          float(c.blueF() + (1 - c.blueF()) * t));
}

// Four frames (normal, hover, pressed, disabled), kept for the life of the program per colour
// and size: elements point at them.
const QImage& PrimaryStrip(const QColor& fill, const QSize& frame) {
  static std::map<std::tuple<QRgb, int, int>, QImage> strips;
  // A std::map does not move its elements as it grows, so pointers to strips handed out earlier
  // stay valid. A new key yields a null image, which marks a strip still to be drawn.
  QImage& strip = strips[{fill.rgb(), frame.width(), frame.height()}];
  if (!strip.isNull()) return strip;
  strip = QImage(frame.width() * 4, frame.height(), QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::transparent);
  const QColor fills[4] = {fill, fill.darker(114), fill.darker(130), TowardWhite(fill, 0.45)};
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    p.setBrush(fills[i]);
    p.drawRoundedRect(QRectF(i * frame.width(), 0, frame.width(), frame.height()), 3, 3);
  }
  return strip;
}

}  // namespace

void SetPrimaryButtonImage(CExControl& button, const QImage* secondary) {
  const int w = button.m_nWidth;
  const int h = button.m_nHeight;
  const QSize frame =
      Sampled(secondary) ? QSize(secondary->width() / 4, secondary->height()) : QSize(74, 27);
  const QColor fill = ColorFromRef(GetSkinColorValue(
      QStringLiteral("q-button"), QStringLiteral("clr1"), QStringLiteral("30,112,196")));
  button.SetImage(&PrimaryStrip(fill, frame), 4);
  // A width of 0 or less counts as not laid out yet, and then the size is left as it is after
  // SetImage.
  if (w > 0) {
    button.m_nWidth = w;
    button.m_nHeight = h;
  }
  button.m_clrText = button.m_clrHover = button.m_clrDisabled = kWhite;
}

void DrawCardBand(const QWidget& dialog, QPainter* dc, const QImage* form) {
  // A QRect made from two corners includes both, so the band covers columns 1 to width - 2 and
  // leaves one pixel free at each side.
  dc->fillRect(QRect(QPoint(1, 30), QPoint(dialog.width() - 2, kCardBandBottom - 1)),
               TitleColour(form));
}

void DrawPopupForm(const QWidget& popup, QPainter* dc, const QImage* form, int bandHeight) {
  const QColor band = TitleColour(form);
  // The middle of the form's left edge.
  const QColor frame =
      Sampled(form) ? form->pixelColor(0, form->height() / 2) : QColor(165, 198, 231);
  const int w = popup.width();
  const int h = popup.height();
  dc->fillRect(QRect(0, 0, w, h), Qt::white);
  dc->fillRect(QRect(0, 0, w, bandHeight), band);
  dc->fillRect(QRect(0, bandHeight, 1, h - bandHeight), frame);
  dc->fillRect(QRect(w - 1, bandHeight, 1, h - bandHeight), frame);
  dc->fillRect(QRect(0, h - 1, w, 1), frame);
}
