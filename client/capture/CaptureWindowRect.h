#pragma once
// A window of the frozen screen as hover detection sees it: its screen rectangle and those of
// its contained descendants (direct children in stacking order, then breadth first).

#include <QRect>

#include <cstdint>
#include <vector>

struct CaptureWindowRect {
  std::uint32_t window = 0;
  QRect rect;
  std::vector<std::uint32_t> children;
  std::vector<QRect> childRects;
};
