/*
 * Converts between scroll positions and pixels along a bar. The layout function produces the
 * boundaries that hit testing compares against, and the drag function reverses the same
 * proportion, so both must use the same track and thumb lengths.
 */
#include "ScrollBarGeometry.h"

#include <algorithm>

namespace {

int Scrollable(const ScrollBarState& s) {
  return s.max - s.min - s.page + 1;
}

}  // namespace

int ScrollThumbLength(int track, const ScrollBarState& state) {
  // This also keeps the clamp below valid, whose lower bound 6 must not exceed the track.
  if (track < 6) return 0;
  const int range = state.max - state.min + 1;
  const int thumb =
      range > 0 ? static_cast<int>(static_cast<long long>(state.page) * track / range) : track;
  return std::clamp(thumb, 6, track);
}

ScrollBarLayout ComputeScrollBarLayout(int length, int cell, const ScrollBarState& state) {
  ScrollBarLayout out;
  out.length = std::max(length, 0);
  out.track = std::max(out.length - 2 * cell, 0);
  out.thumb = Scrollable(state) == 0 ? 0 : ScrollThumbLength(out.track, state);
  out.arrow = out.track == 0 ? out.length / 2 : cell;
  const int free = out.track - out.thumb;
  const int p = state.trackPos != -1 ? state.trackPos : state.pos;
  const int divisor = Scrollable(state);
  // For length 200, cell 20, range 0 to 99 and page 25, the track is 160, the thumb 40 and 75
  // positions scroll; position 25 gives 120 * 25 / 75 = 40.
  out.offset =
      divisor > 0 ? static_cast<int>(static_cast<long long>(free) * p / divisor) : free / 2;
  out.offset = std::clamp(out.offset, 0, free);
  return out;
}

int HitTestScrollBarPart(const ScrollBarLayout& l, int coord) {
  if (coord < 0 || coord >= l.length) return kPartNone;
  if (coord < l.arrow) return kPartLineUp;
  if (coord >= l.length - l.arrow) return kPartLineDown;
  if (coord < l.thumbStart()) return kPartPageUp;
  if (coord < l.thumbEnd()) return kPartThumb;
  return kPartPageDown;
}

int ScrollDragPosition(int length, int cell, const ScrollBarState& state, int startPos, int delta) {
  const int track = std::max(length - 2 * cell, 0);
  const int thumb = ScrollThumbLength(track, state);
  const int span = track - thumb;
  // In that same bar, dragging 40 pixels moves 40 * 75 / 120 = 25 positions. A thumb filling the
  // track leaves no span to divide by.
  const long long moved = span == 0 ? 0 : static_cast<long long>(delta) * Scrollable(state) / span;
  const long long wanted = startPos + moved;
  const int upper = std::max(state.min, Scrollable(state));
  return static_cast<int>(std::clamp<long long>(wanted, state.min, upper));
}
