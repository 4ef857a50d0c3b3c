#pragma once
// Where a link control goes when it is sized to its text.

#include <QMargins>
#include <QRect>
#include <QSize>

// Static-control styles that decide which edge or centre a link keeps.
constexpr unsigned SS_CENTER = 0x0001;
constexpr unsigned SS_RIGHT = 0x0002;
constexpr unsigned SS_NOTIFY = 0x0100;
constexpr unsigned SS_CENTERIMAGE = 0x0200;

// The rectangle (in the parent) of a link at `current` sized to text of the given extent
// plus its frame: horizontally it keeps its centre with SS_CENTER, its right edge with
// SS_RIGHT, else its left edge; vertically its centre with SS_CENTERIMAGE, else its top.
QRect FitLinkToText(const QRect& current, const QSize& textExtent, const QMargins& frame,
                    unsigned style);
