#pragma once
// The one call through which the client asks or tells the user something.

#include <QString>

class QWidget;

// Shows the program's message box modally over parent and returns the result of the button
// that closed it ("确定" gives 1). icon 0 to 4 picks a picture of the icon strip (others: no
// icon); an empty caption shows "提示"; defaultFirst puts the focus mark on the first button
// of the two- and three-button sets; buttons is the button set (0, 1, 3, 7, 8); layout is
// the text layout (0 list, others the icon layout), with 100 added to switch off the
// automatic fitting.
int ShowMsgBox(QWidget* parent, const QString& text, int icon = 0,
               const QString& caption = QString(), int defaultFirst = 1, int buttons = 0,
               int layout = 0);
// The same, with the box the active modal dialog (ActiveModalScope.h) while it runs.
int ShowActiveMsgBox(QWidget* parent, const QString& text, int icon = 0,
                     const QString& caption = QString(), int defaultFirst = 1, int buttons = 0,
                     int layout = 0);
