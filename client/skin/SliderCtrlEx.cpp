/*
 * Paints a slider in three flat colours instead of the style's look. paintEvent draws everything
 * into a buffer through DrawSlider and copies it to the screen in one step, while the style still
 * decides where the thumb is.
 */
#include "SliderCtrlEx.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionSlider>

#include "Colorref.h"
#include "SkinDraw.h"

CSliderCtrlEx::CSliderCtrlEx(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {
  // Qt no longer clears the background first, so paintEvent has to cover every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSliderCtrlEx::SetRoundRegion() {
  m_bRound = true;
  ::SetRoundRegion(5, this, true);
}

void CSliderCtrlEx::resizeEvent(QResizeEvent* event) {
  QSlider::resizeEvent(event);
  if (m_bRound) ::SetRoundRegion(5, this, true);
}

QRect CSliderCtrlEx::ThumbRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void CSliderCtrlEx::DrawSlider(QPainter* dc) {
  const int w = width();
  const int h = height();
  dc->fillRect(rect(), ColorFromRef(m_clrBackground));
  // Both corner points are inclusive: a 20 x 100 slider gets a channel from x 6 to 13 and y 4 to
  // 95.
  dc->fillRect(QRect(QPoint(6, 4), QPoint(w - 7, h - 5)), ColorFromRef(m_clrLine));
  // The half-pixel inset keeps the one-pixel outline inside the span: a thumb from x 0 to 19 gives
  // an ellipse from 2.5 to 19.5.
  const QRect thumb = ThumbRect();
  // The ellipse spans (left + 2, top - 1) to (right, bottom + 1), right and bottom excluded.
  const QRectF ellipse(thumb.left() + 2 + 0.5, thumb.top() - 1 + 0.5,
                       thumb.right() + 1 - (thumb.left() + 2) - 1.0,
                       thumb.bottom() + 2 - (thumb.top() - 1) - 1.0);
  dc->setRenderHint(QPainter::Antialiasing, true);
  dc->setPen(QPen(ColorFromRef(m_clrLine), 1));
  dc->setBrush(ColorFromRef(m_clrThumb));
  dc->drawEllipse(ellipse);
}

void CSliderCtrlEx::paintEvent(QPaintEvent*) {
  QImage buffer(size(), QImage::Format_RGB32);
  {
    QPainter memory(&buffer);
    DrawSlider(&memory);
  }
  QPainter screen(this);
  screen.drawImage(0, 0, buffer);
}
