#pragma once
// What the lists of waiting messages share, in the message box window, the notice lists and
// the tray pop-up: 12-pixel 宋体, one selected row at a time, rows of one height, no frame, no
// editing, no horizontal scroll bar, and hover tracked. Returns the list's font. UI thread.

#include <QFont>

class QListView;

QFont SetUpMessageList(QListView& list);
