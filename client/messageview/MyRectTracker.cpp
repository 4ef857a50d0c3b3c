/*
 * Moves or resizes a frame by mouse in three steps: HitTest names the part under the pointer,
 * BeginTrack stores that part with the starting frame and point, and TrackTo computes the frame
 * for each new point until EndTrack. Edges are handled as exclusive right and bottom values
 * throughout.
 */
#include "MyRectTracker.h"

#include "GraffitiGeometry.h"
#include "HStrokeTracker.h"

#include <algorithm>

int CMyRectTracker::HitTest(const QPoint& pt) const {
  if (m_rect.width() <= 0 || m_rect.height() <= 0) return kHitNothing;
  HStrokeTracker handles(4);
  handles.m_rect = m_rect;
  handles.m_nStyle = HStrokeTracker::kSolidLine | HStrokeTracker::kResizeOutside;
  handles.m_nHandleSize = kHandleSize;
  // Corners have the lowest ids, so they win over side handles wherever the two overlap.
  for (int handle = kHitTopLeft; handle <= kHitLeft; ++handle)
    if (EdgeRectHolds(handles.HandleRect(handle), pt)) return handle;
  return EdgeRectHolds(m_rect, pt) ? kHitMiddle : kHitNothing;
}

bool CMyRectTracker::BeginTrack(int hit, const QPoint& pt) {
  if (hit == kHitNothing) return false;
  m_nTracking = hit;
  m_startRect = m_rect;
  m_startPoint = pt;
  return true;
}

bool CMyRectTracker::TrackTo(const QPoint& pt) {
  if (!Tracking()) return false;
  // The offset is taken from the press, not from the last move, so rounding or limiting in one
  // step does not add up over a drag.
  const QPoint d = pt - m_startPoint;
  int left = m_startRect.x(), top = m_startRect.y();
  int right = RightEdge(m_startRect), bottom = BottomEdge(m_startRect);
  const int hit = m_nTracking;
  if (hit == kHitMiddle) {
    left += d.x(), right += d.x(), top += d.y(), bottom += d.y();
  } else {
    // A dragged edge stops one pixel before the opposite one: with left 10, right 50 and an offset
    // of 60, left becomes 49.
    if (hit == kHitTopLeft || hit == kHitBottomLeft || hit == kHitLeft)
      left = std::min(left + d.x(), right - 1);
    if (hit == kHitTopRight || hit == kHitBottomRight || hit == kHitRight)
      right = std::max(right + d.x(), left + 1);
    if (hit == kHitTopLeft || hit == kHitTopRight || hit == kHitTop)
      top = std::min(top + d.y(), bottom - 1);
    if (hit == kHitBottomLeft || hit == kHitBottomRight || hit == kHitBottom)
      bottom = std::max(bottom + d.y(), top + 1);
  }
  const QRect previous = m_rect;
  m_rect = LimitTrackedFrame(EdgeRect(left, top, right, bottom), previous, m_rcLimit);
  return m_rect != previous;
}
