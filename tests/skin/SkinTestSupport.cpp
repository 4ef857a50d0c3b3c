/*
 * Gives the skin tests a throwaway skin, synthetic input and ways to read back what a window
 * shows. A TestSkin points the program folder and the skin folder, both process-wide, at its own
 * directory for as long as it lives, so the code under test loads whatever pictures and index
 * values the test has written there. The input helpers deliver events straight to a widget with
 * sendEvent, so its handlers have run by the time they return. Posted work such as repaints needs
 * ProcessEvents, which some helpers call themselves.
 */
#include "SkinTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "AppPaths.h"
#include "ExControl.h"
#include "ProfileIni.h"
#include "SkinFiles.h"
#include "TestSupport.h"

// The old program folder is read in the initializer list, before the body replaces it, so that the
// destructor can put it back.
TestSkin::TestSkin(const QString& name)
    : m_previousProgramFolder(AppPaths::ProgramFolder()), m_name(name) {
  AppPaths::SetProgramFolder(m_dir.path());
  QDir().mkpath(Folder());
  SetSkinFolder(name);
}

// The program folder returns to its earlier value, but the skin folder becomes "default" whatever
// was set before.
TestSkin::~TestSkin() {
  AppPaths::SetProgramFolder(m_previousProgramFolder);
  SetSkinFolder(QStringLiteral("default"));
}

QString TestSkin::Folder() const {
  return m_dir.path() + QStringLiteral("/skin/") + m_name;
}

// Bytes go to the end, so the start values already in the index stay valid.
void TestSkin::AppendToPack(const QByteArray& bytes) {
  QFile pack(Folder() + QStringLiteral("/kivdata"));
  pack.open(QIODevice::Append);
  pack.write(bytes);
}

void TestSkin::AddPacked(const QString& name, const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  // Must be read before the append: the old size is where the new bytes begin. With 500 bytes in
  // the pack and a 120-byte PNG, start is 500 and offset is 120; the "offset" key holds a length.
  const qint64 start = QFileInfo(Folder() + QStringLiteral("/kivdata")).size();
  AppendToPack(bytes);
  SetIndexValue(name, QStringLiteral("start"), QString::number(start));
  SetIndexValue(name, QStringLiteral("offset"), QString::number(bytes.size()));
}

void TestSkin::SetIndexValue(const QString& section, const QString& key, const QString& value) {
  ProfileIni::WriteString(Folder() + QStringLiteral("/kivindex.ini"), section, key, value);
}

// Frames lie side by side, with the edges painted over the fill. With fw 10 and edge 2, frame 1
// covers x 10 to 19, its left edge 10 to 11 and its right edge 18 to 19.
QImage MakeFrameStrip(const std::vector<QColor>& colours, int fw, int fh, int edge,
                      const QColor& leftEdge, const QColor& rightEdge) {
  QImage strip(fw * static_cast<int>(colours.size()), fh, QImage::Format_ARGB32);
  QPainter painter(&strip);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const int x = static_cast<int>(i) * fw;
    painter.fillRect(x, 0, fw, fh, colours[i]);
    if (edge > 0) {
      painter.fillRect(x, 0, edge, fh, leftEdge);
      painter.fillRect(x + fw - edge, 0, edge, fh, rightEdge);
    }
  }
  return strip;
}

namespace {

void SendMouse(QWidget* window, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  const QPoint global = window->mapToGlobal(local);
  // The cursor moves there first (the platform reports that move), then the event arrives.
  QCursor::setPos(global);
  ProcessEvents();
  QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(window, &event);
}

}  // namespace

void MoveMouse(QWidget* window, const QPoint& local) {
  SendMouse(window, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
  ProcessEvents();
}

// Unlike MoveMouse, this leaves the real cursor where it is and reports the left button as held.
void DragMouse(QWidget* window, const QPoint& local) {
  QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(window->mapToGlobal(local)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &event);
  ProcessEvents();
}

void PressMouse(QWidget* window, const QPoint& local) {
  SendMouse(window, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
}

// The held buttons are those after the event, hence none here although the left button caused it.
void ReleaseMouse(QWidget* window, const QPoint& local) {
  SendMouse(window, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

void DoubleClickMouse(QWidget* window, const QPoint& local) {
  SendMouse(window, QEvent::MouseButtonDblClick, local, Qt::LeftButton, Qt::LeftButton);
}

// The focus widget gets the key; the window is used only when nothing has focus.
void PressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = QApplication::focusWidget();
  if (!target) target = window;
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &event);
}

void TypeText(const QString& text) {
  for (const QChar c : text) {
    // Focus is looked up for each character, so typing follows a handler that moves it.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(QApplication::focusWidget(), &press);
  }
  ProcessEvents();
}

void ProcessEvents() {
  for (int i = 0; i < 3; ++i)
    QCoreApplication::processEvents();
}

void ShowActive(QWidget* window, const QPoint& at) {
  window->move(at);
  window->show();
  // Activated here and now, not whenever the window system gets round to it; the window
  // system's own activation of the same window may follow and changes nothing.
  window->activateWindow();
  QApplication::setActiveWindow(window);
  EXPECT_TRUE(window->isActiveWindow());
  ProcessEvents();
}

// Finds antialiased text too: a pixel counts once it is at least halfway from paper to ink. For
// black on white, grey 100 gives t = 155/255, about 0.61, and matches; grey 200 gives 0.22 and
// does not. An area outside the image yields false.
bool HasInk(const QImage& image, const QRect& area, const QColor& ink, const QColor& paper) {
  const QRect bounded = area.intersected(image.rect());
  for (int y = bounded.top(); y <= bounded.bottom(); ++y) {
    for (int x = bounded.left(); x <= bounded.right(); ++x) {
      const QColor p = image.pixelColor(x, y);
      // p = paper + t (ink - paper) in every channel, with t >= 1/2.
      const int dr = ink.red() - paper.red(), dg = ink.green() - paper.green(),
                db = ink.blue() - paper.blue();
      const int reach = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
      // Ink and paper are the same colour, so there is no direction to measure and dividing by
      // reach would fail; only an exact match counts.
      if (reach == 0) {
        if (p == ink) return true;
        continue;
      }
      const int along = std::abs(dr) == reach   ? (p.red() - paper.red()) * (dr > 0 ? 1 : -1)
                        : std::abs(dg) == reach ? (p.green() - paper.green()) * (dg > 0 ? 1 : -1)
                                                : (p.blue() - paper.blue()) * (db > 0 ? 1 : -1);
      const double t = static_cast<double>(along) / reach;
      if (t < 0.5) continue;
      // The other channels must agree with the same t, within 12. For blue ink on white, cyan has
      // t = 1 from red, but its green is 255 where 0 is expected, so it is rejected.
      auto near = [t](int channel, int from, int delta) {
        return std::abs(channel - (from + t * delta)) <= 12;
      };
      if (near(p.red(), paper.red(), dr) && near(p.green(), paper.green(), dg) &&
          near(p.blue(), paper.blue(), db)) {
        return true;
      }
    }
  }
  return false;
}

// Each poll asks for the active popup again; a popup that is not a QMenu casts to null and the
// wait goes on. Returns null if none appears in time.
QMenu* WaitForOpenMenu() {
  QMenu* menu = nullptr;
  const bool shown = WaitUntil([&] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible();
  });
  if (!shown) return nullptr;
  ProcessEvents();
  return menu;
}

// Sub-menus show only as their own item's text; their contents are not listed.
QStringList MenuTexts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

QImage Grab(QWidget* window) {
  return window->grab().toImage();
}

void SaveScreenshot(const QImage& image, const QString& name) {
  const QString base = qEnvironmentVariable("PQ_TEST_BINARY_DIR");
  // Without the variable no picture is written, and the test carries on.
  if (base.isEmpty()) return;
  const QString folder = base + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  image.save(folder + u'/' + name + QStringLiteral(".png"));
}

// Item texts follow the element's own text in order, with nothing between them: "ab" with items
// "c" and "d" gives "abcd".
QString ShownText(const CExControl& element) {
  QString text = element.m_strText;
  for (const CExControl::Item& item : element.m_items)
    text += item.text;
  return text;
}
