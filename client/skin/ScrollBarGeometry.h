#pragma once
// Geometry of a skinned scroll bar along its length, free of any window.
//
// The scroll state is the Windows form: maximum is the last unit of the content and the
// position runs from minimum to maximum - page + 1.

struct ScrollBarState {
  int min = 0;
  int max = 0;
  int page = 0;
  int pos = 0;
  int trackPos = -1;  // -1 unless the thumb is being dragged
};

// Parts, numbered as the standard scroll codes.
enum ScrollBarPart {
  kPartNone = -1,
  kPartLineUp = 0,
  kPartLineDown = 1,
  kPartPageUp = 2,
  kPartPageDown = 3,
  kPartThumb = 5,
};

struct ScrollBarLayout {
  int length = 0;  // L
  int track = 0;   // L - 2w, at least 0
  int thumb = 0;   // thumb length; 0 when there is none
  int arrow = 0;   // arrow length: w, or L / 2 without a track
  int offset = 0;  // thumb offset from the end of the first arrow
  // Part boundaries: [0, arrow) line-up, [arrow, thumbStart) page-up, [thumbStart, thumbEnd)
  // thumb, [thumbEnd, L - arrow) page-down, [L - arrow, L) line-down.
  int thumbStart() const { return arrow + offset; }
  int thumbEnd() const { return arrow + offset + thumb; }
};

// The thumb length by the scroll-state rule: page x track / (max - min + 1), at least 6, and
// 0 when the track is shorter than 6.
int ScrollThumbLength(int track, const ScrollBarState& state);
// The layout for painting and hit testing (no thumb when there is nothing to scroll).
ScrollBarLayout ComputeScrollBarLayout(int length, int cell, const ScrollBarState& state);
// The part at a coordinate along the bar; -1 for a negative coordinate or past the end.
int HitTestScrollBarPart(const ScrollBarLayout& layout, int coord);
// The position a thumb drag reaches after moving delta pixels along the bar from where it
// started (startPos), clamped to [min, max - min - page + 1].
int ScrollDragPosition(int length, int cell, const ScrollBarState& state, int startPos, int delta);
