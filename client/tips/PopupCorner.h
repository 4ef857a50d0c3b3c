#pragma once
// Where the pop-ups of the tray corner stand: at the bottom-right corner of the work area (the
// screen less the panels and docks), a few pixels above its bottom; several of one kind lie on
// top of each other there. They show without taking the focus. On Wayland a client cannot
// place its windows: there the notices go to the desktop's notification service instead.
// UI thread.

#include <QRect>
#include <QString>

class QWidget;

// The rectangle of a pop-up of the size at the work area's bottom-right corner, gap pixels
// above the work area's bottom.
QRect CornerPlace(const QRect& workArea, const QSize& size, int gap);

// The work area of the primary screen (empty without a screen).
QRect PopupWorkArea();

// Moves the pop-up to the corner of the current work area, shows it without activating it and
// raises it above the pop-ups already there.
void ShowAtCorner(QWidget& popup, const QSize& size, int gap);

// Whether the platform lets the program place its windows (false on Wayland).
bool PopupsCanBePlaced();

// Hands a notice to the desktop's notification service (org.freedesktop.Notifications over
// the session bus) for as long as the timeout (0: until closed); false (logged) when there is
// no session bus to send it on.
bool SendDesktopNotification(const QString& title, const QString& body, int timeoutMs);
