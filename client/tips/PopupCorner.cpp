/*
 * Computes the corner position for pop-ups and shows them there, or sends their text over D-Bus.
 * Callers ask PopupsCanBePlaced first and then choose ShowAtCorner or SendDesktopNotification;
 * neither function checks the platform itself.
 */
#include "PopupCorner.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include "Log.h"

QRect CornerPlace(const QRect& workArea, const QSize& size, int gap) {
  // The work area's right and bottom edges lie just outside it.
  const int right = workArea.x() + workArea.width();
  const int bottom = workArea.y() + workArea.height();
  // For a work area of 1920 x 1040 at (0, 0), a pop-up of 310 x 130 and a gap of 3, the corner is
  // (1610, 907).
  return {QPoint(right - size.width(), bottom - size.height() - gap), size};
}

QRect PopupWorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void ShowAtCorner(QWidget& popup, const QSize& size, int gap) {
  popup.setGeometry(CornerPlace(PopupWorkArea(), size, gap));
  popup.setAttribute(Qt::WA_ShowWithoutActivating);
  popup.show();
  popup.raise();
}

bool PopupsCanBePlaced() {
  return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

bool SendDesktopNotification(const QString& title, const QString& body, int timeoutMs) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    LogInfo(u"desktop notification not sent: no session bus\r\n");
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  // Order and types have to match the Notify signature: 0u is unsigned and replaces no earlier
  // notice, and the empty values mean no icon, actions or hints.
  call << QCoreApplication::applicationName() << 0u << QString() << title << body << QStringList()
       << QVariantMap() << timeoutMs;
  // Sent without waiting: the window thread never blocks on the bus.
  return bus.send(call);
}
