#pragma once
// Painting shared by the small child-dialog boxes (account combo, password box): the
// one-pixel frame, the grey placeholder line and the colours of the edit inside.

#include <QFont>
#include <QLineEdit>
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
// The placeholder text in grey 0x707070 on the line where the edit (at edit in the box)
// draws its own text, so that a value typed later stands where the placeholder stood: from
// x 6 to 3 pixels before the right edge; one line, cut with an ellipsis.
void DrawChildBoxPlaceholder(QPainter* dc, const QFont& font, const QString& text,
                             const QSize& client, const QRect& edit);

// The edit paints its text over the box's own interior (no background of its own), in
// black, or in staticText while it is read-only or disabled.
void SetChildBoxEditColors(QLineEdit* edit, COLORREF staticText);
