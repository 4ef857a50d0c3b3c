/*
 * Compares two frames of the same size and closes in on the difference from four sides: first row,
 * leftmost column, last row, rightmost column. Each pass relies on the bounds found before it, so
 * their order matters. Row padding takes no part, and the margin is added last.
 */
#include "ChangedRect.h"

#include <cstring>

#include "RemoteWire.h"

namespace {

constexpr int kMargin = 5;

}  // namespace

ChangedRect FindChangedRect(const std::uint8_t* current, const std::uint8_t* previous, int width,
                            int height) {
  ChangedRect rect;
  if (width <= 0 || height <= 0) return rect;
  const std::size_t stride = RemoteWire::RowBytes(width);
  const std::size_t used = 3 * static_cast<std::size_t>(width);
  const auto row = [&](const std::uint8_t* frame, int r) { return frame + stride * r; };
  const auto pixelDiffers = [&](int r, int c) {
    return std::memcmp(row(current, r) + 3 * c, row(previous, r) + 3 * c, 3) != 0;
  };

  int first = 0;
  while (first < height && std::memcmp(row(current, first), row(previous, first), used) == 0)
    ++first;
  if (first == height) return rect;

  // A row whose bytes left of the column found so far are equal cannot move it: it is passed
  // with one compare instead of one a pixel (likewise right of the last column below).
  int column = width;
  // Row first is known to differ, so column ends up below width.
  for (int r = first; r < height; ++r) {
    if (std::memcmp(row(current, r), row(previous, r), 3 * static_cast<std::size_t>(column)) == 0)
      continue;
    for (int c = 0; c < column; ++c)
      if (pixelDiffers(r, c)) {
        column = c;
        break;
      }
  }

  int last = height - 1;
  // Nothing differs left of column in any row, so the last row is sought from there on.
  const std::size_t from = 3 * static_cast<std::size_t>(column);
  while (last > first &&
         std::memcmp(row(current, last) + from, row(previous, last) + from, used - from) == 0)
    --last;

  int right = column;
  for (int r = first; r <= last; ++r) {
    // When right is already the last column, after equals used: the compare covers no bytes and
    // the row is passed.
    const std::size_t after = 3 * static_cast<std::size_t>(right + 1);
    if (std::memcmp(row(current, r) + after, row(previous, r) + after, used - after) == 0) continue;
    for (int c = width - 1; c > right; --c)
      if (pixelDiffers(r, c)) {
        right = c;
        break;
      }
  }

  // With columns 3 to 10 differing in a 100-pixel row, the width 8 grows to 11 as the left edge
  // stops at 0, then to 16: columns 0 to 15.
  rect = {first, column, right - column + 1, last - first + 1};
  for (int i = 0; i < kMargin && rect.firstColumn > 0; ++i) {
    --rect.firstColumn;
    ++rect.width;
  }
  for (int i = 0; i < kMargin && rect.firstRow > 0; ++i) {
    --rect.firstRow;
    ++rect.height;
  }
  for (int i = 0; i < kMargin && rect.firstColumn + rect.width < width; ++i)
    ++rect.width;
  for (int i = 0; i < kMargin && rect.firstRow + rect.height < height; ++i)
    ++rect.height;
  return rect;
}
