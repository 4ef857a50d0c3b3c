#pragma once
// Where the parts of the group administration window go for a mode and a client size, and
// where the link texts of its group list lie. Pure functions.

#include <QPoint>
#include <QRect>
#include <QSize>

struct SuperAdminLayout {
  QRect minimise, maximise, close, title;
  // Mode 0: the hint, the three labels and boxes, find and reset, the footer.
  QRect hint, numberLabel, nameLabel, masterLabel;
  QRect numberBox, nameBox, masterBox;
  QRect find, reset, footer;
  // Mode 1: the hand-over and close buttons.
  QRect handOver, closeButton;
  QRect list;
};

inline constexpr QSize kSuperAdminMinimumSize{759, 400};

SuperAdminLayout ComputeSuperAdminLayout(int mode, QSize client);
// A size below the minimum raised to it.
QSize ClampSuperAdminSize(QSize size);
// Whether a point (list coordinates) lies on the link text of a cell of column 4, 5 or 6 of the
// group list: from 11 pixels right of the cell's left edge to 34, 45 or 82 pixels right of it,
// ending 6 pixels above the cell's bottom.
bool IsOnGroupLink(int column, const QRect& cell, QPoint point);
