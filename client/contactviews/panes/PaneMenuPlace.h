#pragma once
// Where the menu of the organisation pane's empty area opens: three pixels right of the
// cursor, never left of the screen coordinate 0.

#include <QPoint>

QPoint PaneMenuPlace(const QPoint& cursor);
