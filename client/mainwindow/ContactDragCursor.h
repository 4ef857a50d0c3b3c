#pragma once
// The pointer of a contact drag out of the main window's panes: the program's cursor 136 over
// a chat window that takes the contacts, 137 elsewhere. They are drawn into the program
// folder (skin/cursor/cursor_136.png and cursor_137.png, hot spot at the top-left corner); a
// missing file gives the desktop's copy or forbidden cursor and is logged. UI thread.

#include <QCursor>

QCursor ContactDragCursor(bool overChatWindow);
