#pragma once
// A windowless progress bar that a window paints into its own painter (transfer and clip
// items of the message view).
//
// The skin image holds two frames side by side: the empty track and the done part. Each is
// drawn in three slices, fixed edges and a stretched middle; a bar narrower than its two
// edges takes its first half from the frame's start and the rest from the frame's end. The
// percentage is drawn centred over it; without an image only the percentage shows.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <vector>

#include "SkinGeometry.h"
#include "WinTypes.h"

class CProgressBar {
 public:
  CProgressBar() = default;
  virtual ~CProgressBar() = default;

  // Two frames of half the image's width; an empty width or height takes the frame's.
  void SetImage(const QImage* image);
  // Paints the bar; nothing when hidden or not visible.
  void Draw(QPainter* dc);
  // Repaints the bar's rectangle in the owner.
  void Invalidate() const;

  // The pieces of one frame (src) drawn into dest with fixed left and right edges.
  static std::vector<SlicePiece> ThreeSlices(const QRect& dest, const QRect& src, int left,
                                             int right);

  bool m_bHidden = false;
  bool m_bVisible = true;
  int m_nX = 0, m_nY = 0, m_nWidth = 0, m_nHeight = 0;  // in the owner's client coordinates
  const QImage* m_pImage = nullptr;                     // not owned
  int m_nFrameWidth = 0, m_nFrameHeight = 0;
  int m_nFrameCount = 2;
  COLORREF m_clrText = 0;
  int m_nPercent = 0;  // 0..100, set by the owner
  QWidget* m_pOwner = nullptr;
  int m_nLeftEdge = 7, m_nRightEdge = 7;

 private:
  void DrawFrame(QPainter* dc, int frame, int width);
  QFont m_font;
  bool m_bFontMade = false;
};
