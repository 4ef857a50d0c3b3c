#pragma once
// Rules of the owner-painted tree's rows, free of any widget: the delete glyph's place and
// hit zone on a row, and the keyboard moves of the hot row.

#include <QRect>

#include <vector>

#include "TreeItemWalk.h"

// The zone of a row (full row rectangle) where a press hits the delete glyph: x from
// right - 19 to right - 8 and y from top + 10 to bottom - 11, both ends included, where
// right = x + width and bottom = y + height.
QRect DeleteGlyphHitZone(const QRect& row);
// Where the 9 x 7 delete glyph is drawn on a row whose text starts at textTop.
QRect DeleteGlyphRect(const QRect& row, int textTop);
// The right end of a row's text when the row carries a delete glyph.
int GlyphRowTextRight(const QRect& row);

// The hot item after a keyboard move over the items in collection order. Forward: the first
// item when there is no hot item or the hot item is not in the list, else the next one (the
// last stays). Backward: the last item in those cases, else the previous one (the first
// stays). None for an empty list.
HTREEITEM StepHotItem(const std::vector<HTREEITEM>& items, HTREEITEM hot, bool forward);
