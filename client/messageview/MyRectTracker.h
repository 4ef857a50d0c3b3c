#pragma once
// The drawing editor's picture frame: a rectangle with resize handles outside it (4 pixels)
// that the mouse moves or sizes, kept inside a limit: where a drag passes the limit the frame
// keeps its previous size with that edge on the limit.

#include <QPoint>
#include <QRect>

class CMyRectTracker {
 public:
  enum Hit {
    kHitNothing = -1,
    kHitTopLeft = 0,
    kHitTopRight = 1,
    kHitBottomRight = 2,
    kHitBottomLeft = 3,
    kHitTop = 4,
    kHitRight = 5,
    kHitBottom = 6,
    kHitLeft = 7,
    kHitMiddle = 8,
  };
  static constexpr int kHandleSize = 4;

  // The frame grown by the handles.
  QRect TrueRect() const {
    return m_rect.adjusted(-kHandleSize, -kHandleSize, kHandleSize, kHandleSize);
  }
  // The handle (or the inside) under the point; kHitNothing without a frame.
  int HitTest(const QPoint& pt) const;
  // Starts following the mouse from a press on a handle or inside; false elsewhere.
  bool BeginTrack(int hit, const QPoint& pt);
  // The frame for the mouse at pt, kept inside the limit; whether it changed.
  bool TrackTo(const QPoint& pt);
  void EndTrack() { m_nTracking = kHitNothing; }
  bool Tracking() const { return m_nTracking != kHitNothing; }

  QRect m_rect;     // the frame (edge rectangle: right and bottom exclusive)
  QRect m_rcLimit;  // the frame stays inside it

 private:
  int m_nTracking = kHitNothing;
  QRect m_startRect;
  QPoint m_startPoint;
};
