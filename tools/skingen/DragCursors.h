#pragma once
// The two cursors of a contact drag out of the main window's panes (program resources 136 and
// 137): the pointer with a card and a plus sign over a chat window that takes the contacts,
// and with a no-entry sign elsewhere. 32 x 32, the hot spot at the arrow's tip (0, 0).

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

#include "Palette.h"

// Each cursor's path under the skin folder and its PNG bytes.
std::vector<std::pair<QString, QByteArray>> DrawDragCursors(const Palette& palette);
