// The login window's menus: the status menu beside the status button and the window menu
// (restore, minimise, close) that a right click or Alt+Space opens on the frameless window.

#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>

#include <vector>

#include "BCMenu.h"
#include "LoginWindowFixture.h"
#include "UserSetup.h"

namespace {

// What a menu showed, and the item chosen in it.
struct SeenMenu {
  QStringList texts;
  std::vector<bool> enabled;
  QPoint pos;
  std::map<std::uintptr_t, int> icons;
  bool shown = false;
};

// Watches for the next popup menu and chooses the item with this text in it (Enter on it).
class MenuChooser {
 public:
  explicit MenuChooser(const QString& choice) {
    QObject::connect(&m_poll, &QTimer::timeout, [this, choice] {
      auto* menu = dynamic_cast<BCMenu*>(QApplication::activePopupWidget());
      if (!menu || !menu->isVisible()) return;
      m_poll.stop();
      seen.shown = true;
      seen.pos = menu->pos();
      seen.icons = menu->MenuIconMap;
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        seen.texts << action->text();
        seen.enabled.push_back(action->isEnabled());
        if (action->text() == choice) chosen = action;
      }
      SaveScreenshot(menu->grab().toImage(),
                     QStringLiteral("login-menu-") + QString::number(seen.texts.size()));
      if (chosen) {
        menu->setActiveAction(chosen);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
      } else {
        menu->close();
      }
    });
    m_poll.start(10);
  }
  SeenMenu seen;

 private:
  QTimer m_poll;
};

class LoginMenusTest : public LoginWindowTest {};

const QString kRestore = QStringLiteral("还原(&R)");
const QString kMinimise = QStringLiteral("最小化(&N)");
const QString kClose = QStringLiteral("关闭(&C)");

}  // namespace

// The status button opens "在线" and "离开" with their icons just right of the button; the
// choice sets the status, its button frame and the status the sign-in asks for.
TEST_F(LoginMenusTest, TheStatusMenuChoosesTheStatus) {
  struct Case {
    const char* choice;
    int status;
    int frame;
  };
  const Case cases[] = {{"离开", 1, 3}, {"在线", 2, 0}, {"离开", 1, 3}};
  CLoginDlg& window = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    MenuChooser chooser(QString::fromUtf8(c.choice));
    const QRect place = window.Element(5).ClientRect();
    const QPoint button = place.center();
    PressMouse(&window, button);
    ReleaseMouse(&window, button);
    ASSERT_TRUE(WaitUntil([&] { return chooser.seen.shown; }));
    ProcessEvents();
    EXPECT_EQ(chooser.seen.texts, (QStringList{QStringLiteral("在线"), QStringLiteral("离开")}));
    EXPECT_EQ(chooser.seen.icons[CLoginDlg::kCmdOnline], 2);
    EXPECT_EQ(chooser.seen.icons[CLoginDlg::kCmdAway], 1);
    // Four pixels right of the button's right edge, level with its top, in screen
    // coordinates.
    EXPECT_EQ(chooser.seen.pos, window.mapToGlobal(QPoint(place.right() + 1 + 4, place.top())));
    EXPECT_EQ(window.m_nStatus, c.status);
    EXPECT_EQ(window.Element(5).m_nFrameOffset, c.frame * 37);
    EXPECT_EQ(UserSetup::Instance().loginState, c.status);
  }
}

// The frameless window keeps the window menu: a right click on the window opens it at the
// pointer, Alt+Space at the window's corner. Restore is offered only while minimised,
// minimise only while not; close ends the window as its close button does.
TEST_F(LoginMenusTest, TheWindowMenuRestoresMinimisesAndCloses) {
  enum class Way { kRightClick, kAltSpace, kDirect };
  struct Case {
    Way open;
    const QString& choice;
    bool minimisedBefore;
    bool minimisedAfter;
    bool closed;
  };
  const Case cases[] = {
      {Way::kRightClick, kMinimise, false, true, false},
      {Way::kDirect, kRestore, true, false, false},
      {Way::kAltSpace, kMinimise, false, true, false},
      {Way::kDirect, kRestore, true, false, false},
      {Way::kRightClick, kClose, false, false, true},
  };
  CLoginDlg& window = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice.toStdString() + " " + std::to_string(int(c.open)));
    ASSERT_EQ(window.isMinimized(), c.minimisedBefore);
    MenuChooser chooser(c.choice);
    QPoint expectedPos = window.mapToGlobal(QPoint(0, 0));
    switch (c.open) {
      case Way::kRightClick: {
        const QPoint local(150, 40);
        expectedPos = window.mapToGlobal(local);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, expectedPos);
        QApplication::sendEvent(&window, &event);
        break;
      }
      case Way::kAltSpace:
        PressKey(&window, Qt::Key_Space, Qt::AltModifier);
        break;
      case Way::kDirect:
        window.ShowSystemMenu(expectedPos);
        break;
    }
    ASSERT_TRUE(chooser.seen.shown);
    ProcessEvents();
    EXPECT_EQ(chooser.seen.texts, (QStringList{kRestore, kMinimise, QString(), kClose}));
    EXPECT_EQ(chooser.seen.enabled[0], c.minimisedBefore);
    EXPECT_EQ(chooser.seen.enabled[1], !c.minimisedBefore);
    EXPECT_EQ(chooser.seen.pos, expectedPos);
    EXPECT_EQ(window.isMinimized(), c.minimisedAfter);
    EXPECT_EQ(window.isHidden(), c.closed);
  }
}
