#pragma once
// Painting shared by the small child-dialog boxes (account combo, password box): the
// one-pixel frame and the grey placeholder line.

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include "ExControl.h"
#include "WinTypes.h"

// Without a frame element: fills the client with the active frame colour (skin clr21) or
// with border, and returns the frame width 1. With one: the element takes the active look
// (twin hover, repainted when it changes) and 0 comes back; nothing is painted.
int DrawChildBoxFrame(QPainter* dc, const QRect& client, CExControl* frameElement, bool active,
                      COLORREF border);
// The placeholder text in grey 0xB2B2B2 on the line where the edit sits: from x 6 to
// 3 pixels before the right edge, top (height - editHeight) / 2 + 1, editHeight high; one
// line, vertically centred, cut with an ellipsis.
void DrawChildBoxPlaceholder(QPainter* dc, const QFont& font, const QString& text,
                             const QSize& client, int editHeight);
