/*
 * Supplies the contact list tests with input, a message sink, sample data and image checks.
 * SendMouse and RowCentre turn a tree item into a real mouse event on the control's viewport,
 * while RecordingOwner stands as the owner window and keeps what the controls send to it.
 * MakeTestPictures paints images in plain colours, and Person and Department build records to fill
 * a list with. After a list is drawn to an image, HasColour and IsGreyOnly scan an area of it for
 * those colours. The helpers share no state; only RecordingOwner keeps anything between calls.
 */
#include "ContactViewsTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

#include "contactviews/trees/ContactViewMessages.h"

void SendMouse(QAbstractScrollArea* control, QEvent::Type type, const QPoint& point,
               Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  QWidget* viewport = control->viewport();
  const QPoint global = viewport->mapToGlobal(point);
  // A release event names the button that went up but must report none as still held; for the
  // other types the same button counts as held.
  Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, QPointF(point), QPointF(global), button, buttons, modifiers);
  QApplication::sendEvent(viewport, &event);
}

QPoint RowCentre(const COwnerDrawTree& tree, HTREEITEM item) {
  QRect row;
  // A failed lookup marks the test as failed but does not stop it, because this function has to
  // return a point; that point is then meaningless.
  EXPECT_TRUE(tree.GetItemRect(item, &row, false));
  return row.center();
}

int RecordingOwner::Count(UINT message) const {
  int count = 0;
  for (const SentMessage& sent : messages)
    count += sent.message == message ? 1 : 0;
  return count;
}

LRESULT RecordingOwner::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Kept before anything else is done, so the vector holds the messages in order of arrival.
  messages.push_back({message, wParam, lParam});
  if (message == UM_FILES_DROPPED) {
    // The record behind lParam is taken here and copied to drops; tests should read it there and
    // treat the lParam kept in messages as a plain number.
    if (auto record = UM_FILES_DROPPED.Take(lParam)) drops.push_back(*record);
  }
  // The base class is not called, so every message ends here with the result 0.
  return 0;
}

namespace {

QImage Filled(int width, int height, const QColor& colour) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// Three rings side by side: a 2-pixel frame in normal, hot and selected colours.
QImage Rings(int size) {
  QImage image(size * 3, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  const QColor colours[] = {QColor(200, 200, 200), QColor(120, 170, 230), QColor(40, 110, 220)};
  for (int i = 0; i < 3; ++i) {
    painter.setPen(QPen(colours[i], 2));
    // The rectangle is inset so that the 2-pixel pen stays in its own cell: with size 40 the
    // second ring starts at x 41 and is 38 wide, within the cell from 40 to 79.
    painter.drawRect(QRect(i * size + 1, 1, size - 2, size - 2));
  }
  return image;
}

}  // namespace

ContactListPictures MakeTestPictures() {
  ContactListPictures pictures;
  for (int i = 0; i < 4; ++i)
    pictures.colourAvatars.push_back(Filled(40, 40, kAvatarColour));
  pictures.ringSmall = Rings(40);
  pictures.ringLarge = Rings(53);
  QImage expanded = Filled(16, 16, Qt::transparent);
  QImage collapsed = Filled(16, 16, Qt::transparent);
  {
    // The inner scope ends the painter before the image is copied into treeImages below; an image
    // should not be copied while a painter is still active on it.
    QPainter painter(&expanded);
    painter.setBrush(QColor(90, 90, 90));
    painter.setPen(Qt::NoPen);
    const QPoint down[] = {{4, 6}, {12, 6}, {8, 11}};
    painter.drawPolygon(down, 3);
  }
  {
    QPainter painter(&collapsed);
    painter.setBrush(QColor(90, 90, 90));
    painter.setPen(Qt::NoPen);
    const QPoint right[] = {{6, 4}, {11, 8}, {6, 12}};
    painter.drawPolygon(right, 3);
  }
  // The list is read by position: the two null images fill indexes 3 and 4, so that the grey
  // square stays at index 5.
  pictures.treeImages = {expanded, collapsed, Filled(10, 10, QColor(250, 190, 0)),
                         QImage(), QImage(),  Filled(10, 10, QColor(160, 160, 160))};
  pictures.phoneMark = Filled(8, 12, QColor(0, 140, 230));
  pictures.memberIconsSmall = Filled(32, 18, QColor(240, 170, 0));
  pictures.memberIconsLarge = Filled(40, 22, QColor(240, 170, 0));
  const QColor icons[] = {QColor(80, 130, 220), QColor(70, 170, 140), QColor(230, 150, 40),
                          QColor(120, 120, 200), QColor(200, 90, 90)};
  for (int i = 0; i < 5; ++i)
    pictures.recentIcons[static_cast<std::size_t>(i)] = Filled(53, 53, icons[i]);
  return pictures;
}

ContactInfo Person(std::int32_t id, const QString& name, std::int32_t state,
                   std::int32_t phoneState, const QString& signature) {
  ContactInfo info;
  info.m_nId = id;
  info.m_nType = 2;
  info.m_strName = name;
  info.m_strDescription = signature;
  info.m_nState = state;
  info.m_nPhoneState = phoneState;
  // Avatar 1 lies within the four pictures, 0 to 3, that MakeTestPictures provides.
  info.m_nAvatar = 1;
  return info;
}

ContactInfo Department(std::int32_t id, const QString& name) {
  ContactInfo info;
  info.m_nId = id;
  info.m_nType = 1;
  info.m_strName = name;
  return info;
}

bool HasColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
  // Clipping keeps pixelColor within the image; an area wholly outside it becomes empty and gives
  // false.
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Each channel is compared alone and alpha is ignored. With tolerance 8, a target red of 30
      // accepts 22 to 38.
      if (std::abs(pixel.red() - colour.red()) <= tolerance &&
          std::abs(pixel.green() - colour.green()) <= tolerance &&
          std::abs(pixel.blue() - colour.blue()) <= tolerance) {
        return true;
      }
    }
  }
  return false;
}

bool IsGreyOnly(const QImage& image, const QRect& area) {
  const QRect inside = area.intersected(image.rect());
  bool inked = false;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Neighbouring channels may differ by 6, so (100, 106, 112) still passes as grey although
      // red and blue are 12 apart.
      if (std::abs(pixel.red() - pixel.green()) > 6 || std::abs(pixel.green() - pixel.blue()) > 6) {
        return false;
      }
      // An area with nothing drawn is grey too, so at least one pixel with red below 240 is
      // required; a blank area gives false.
      inked = inked || pixel.red() < 240;
    }
  }
  return inked;
}
