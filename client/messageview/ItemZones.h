#pragma once
// Where the pointer acts on a message view's embedded items: the zones of the voice icon, the
// file button and the history link, and the place of the item tool bar. Each is a pure
// function of the rectangle the view drew the item in (client coordinates).

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// An item's rectangle by its edges: right = left + width, bottom = top + height.
struct ItemBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const ItemBox&) const = default;
  static ItemBox FromRect(const QRect& rect) {
    return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
  }
  // The point lies on the item (edges included).
  bool Contains(QPoint point) const {
    return left <= point.x() && point.x() <= right && top <= point.y() && point.y() <= bottom;
  }
};

// The play icon of a voice item: its last 23 pixels.
bool InVoiceIconZone(const ItemBox& item, QPoint point);

// The start/stop button of a file item, whose card is drawn `offset` pixels below the item's
// top.
bool InFileButtonZone(const ItemBox& item, int offset, QPoint point);
// The button's rectangle in the same coordinates (for drawing).
QRect FileButtonRect(const ItemBox& item, int offset);

// The clickable words of the history link picture, by its file name ("historymore.png" has the
// narrower words).
bool InHistoryLinkZone(const ItemBox& item, const QString& path, QPoint point);

// Where the item tool bar shows for a picture: its left edge at the picture's right edge, moved
// left so that the bar ends inside the view; its top 29 pixels above the picture's bottom, but
// within the view's top and 29 pixels above the view's bottom. view: the view's window
// rectangle in the coordinates the bar is placed in; clientWidth: the view's width without its
// scroll bar; item: the picture in the view's client coordinates.
QPoint ItemToolBarPosition(const QRect& view, int clientWidth, const ItemBox& item, QSize bar);
