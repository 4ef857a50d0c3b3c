#pragma once
// Placement rules of the drop-down list of the account combo, free of any window.

#include <QRect>
#include <QString>
#include <QStringList>

// Height of the list for n rows: 124, or n x row height + 4 when that is smaller, and
// row height + 4 for an empty list.
int DropListHeight(int rows, int rowHeight);
// Top of the list asked to open at y: when y + height passes the screen's bottom edge
// (screenBottom = top + height of the screen) it opens above the combo instead, at
// y - height - flipHeight - 4.
int DropListTop(int y, int height, int flipHeight, int screenBottom);
// Where a combo with this screen rectangle asks its list to open (x, y, width; the height is
// the list's own): under the combo, or in the large layout 48 pixels further left, 2 lower
// and 50 wider.
QRect DropRequestRect(const QRect& combo, bool largeLayout);
// The row a drop selects: the first whose text equals text exactly, else curSel, or row 0
// when curSel is outside the rows; -1 without rows.
int DropSelection(const QStringList& rows, const QString& text, int curSel);
