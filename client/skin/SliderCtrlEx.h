#pragma once
// A slider painted in three colours (the voice panel's volume levels): the background, a
// channel in the line colour and a round thumb filled with the thumb colour.

#include <QSlider>

#include "WinTypes.h"

class CSliderCtrlEx : public QSlider {
 public:
  explicit CSliderCtrlEx(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

  // Gives the window a rounded shape (5 x 5 corners), kept when the slider is resized.
  void SetRoundRegion();
  // The thumb's rectangle in client coordinates.
  QRect ThumbRect() const;

  COLORREF m_clrThumb = 0;
  COLORREF m_clrBackground = 0xFFFFFF;
  COLORREF m_clrLine = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void DrawSlider(QPainter* dc);
  bool m_bRound = false;
};
