// What the main window takes from the mouse before its elements and children see it: the
// rules (the caption strip, the weather area, which panes drag on which tab, where the wheel
// goes) as tables, then the window driven offscreen: the own-avatar menu, double clicks on the
// caption strip, contacts dragged from a pane onto a chat window, the pointer over the weather
// area and the wheel over the content area.

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include "AppPaths.h"
#include "BCMenu.h"
#include "CallRecorder.h"
#include "FakeChatDlgs.h"
#include "FakeMainWindowPanes.h"
#include "KnownContacts.h"
#include "MainCommandIds.h"
#include "MainInputFilter.h"
#include "MainPanelFixture.h"
#include "MainWindowTimerIds.h"
#include "MainWindowTimers.h"
#include "SkinGeometry.h"
#include "TerminalRecords.h"
#include "WeatherTipCalls.h"

namespace {

TEST(MainInputFilterTest, ADoubleClickOnTheCaptionStripIsKeptFromTheWindow) {
  // The client area at (100, 100), 309 wide; the skin button at x 240, the login-places link
  // at (150, 113) 60 x 15. The strip runs from x 100 to 229 and y 100 to 129.
  const QRect client(100, 100, 309, 687);
  const QRect skinButton(240, 101, 30, 30);
  const QRect link(150, 113, 60, 15);
  struct Case {
    QPoint pt;
    bool signedInElsewhere;
    bool kept;
  };
  const Case cases[] = {
      {{100, 100}, false, true},   // top left corner of the strip
      {{229, 129}, false, true},   // last pixel left of the skin button's gap
      {{230, 110}, false, false},  // within 10 pixels of the skin button
      {{300, 110}, false, false},  // right of the skin button
      {{120, 130}, false, false},  // below the strip
      {{99, 110}, false, false},   // left of the window
      {{160, 118}, false, true},   // on the link while signed in only here
      {{160, 118}, true, false},   // on the link while signed in elsewhere too: the link's
      {{149, 118}, true, true},    // beside the link
      {{210, 118}, true, true},    // just right of the link
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeepsCaptionDoubleClick(c.pt, client, skinButton, link, c.signedInElsewhere), c.kept)
        << c.pt.x() << "," << c.pt.y() << " elsewhere " << c.signedInElsewhere;
  }
}

TEST(MainInputFilterTest, TheWeatherAreaHangsUnderTheTopRightCorner) {
  // Window x 100 ... 399, y 40 ... 739: the area spans x 342 ... 390 and y 75 ... 123.
  const QRect window(100, 40, 300, 700);
  struct Case {
    QPoint pt;
    bool inside;
  };
  const Case cases[] = {{{342, 75}, true},   {{390, 123}, true},  {{366, 100}, true},
                        {{341, 100}, false}, {{391, 100}, false}, {{366, 74}, false},
                        {{366, 124}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(InWeatherArea(window, c.pt), c.inside) << c.pt.x() << "," << c.pt.y();
}

TEST(MainInputFilterTest, EachContactTabDragsFromItsOwnPanes) {
  using S = PaneSlot;
  const std::pair<int, std::vector<PaneSlot>> cases[] = {
      {1, {S::Organisation, S::Friends}},
      {2, {S::PublicGroups, S::ContactGroups}},
      {3, {}},
      {4, {}},
      {5, {S::Visitors}},
      {6, {S::Staff}},
      {7, {}},
      {8, {}},
  };
  for (const auto& [tab, panes] : cases)
    EXPECT_EQ(DragPanesOfTab(tab), panes) << "tab " << tab;
  // Every pane a tab drags from is one whose flag the end of a drag clears.
  for (int tab = 1; tab <= 8; ++tab) {
    for (PaneSlot slot : DragPanesOfTab(tab))
      EXPECT_NE(std::find(std::begin(kDragPanes), std::end(kDragPanes), slot),
                std::end(kDragPanes));
  }
}

TEST(MainInputFilterTest, TheWheelGoesToTheListOfTheVisiblePane) {
  using K = WheelTarget::Kind;
  using S = PaneSlot;
  struct Case {
    int tab;
    int organisationView;
    int groupView;
    WheelTarget target;
  };
  const Case cases[] = {
      {1, 0, 1, {K::PaneList, S::Organisation}},
      {1, 1, 0, {K::PaneList, S::Friends}},
      {2, 1, 0, {K::PaneList, S::PublicGroups}},
      {2, 0, 1, {K::PaneList, S::ContactGroups}},
      {3, 1, 1, {K::PaneList, S::Recent}},
      {4, 0, 0, {K::WindowUnderCursor}},
      {5, 0, 0, {K::PaneList, S::Visitors}},
      {6, 0, 0, {K::PaneList, S::Staff}},
      {7, 0, 0, {}},
      {8, 0, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WheelTargetOfTab(c.tab, c.organisationView, c.groupView), c.target)
        << "tab " << c.tab << " views " << c.organisationView << c.groupView;
  }
  const QRect pane(110, 330, 289, 400);
  EXPECT_EQ(WheelArea(pane, 1), pane);
  EXPECT_EQ(WheelArea(pane, 3), pane);
  // On the feed tab the strip of its sub-view buttons is left out.
  EXPECT_EQ(WheelArea(pane, 4), QRect(110, 354, 289, 376));
}

// The weather tip as the main window's tests see it: whether the icon shows, and what it was
// asked.
class RecordingWeatherTip final : public WeatherTipCalls {
 public:
  RecordingWeatherTip() { Register(this); }
  ~RecordingWeatherTip() override { Register(nullptr); }
  RecordingWeatherTip(const RecordingWeatherTip&) = delete;
  RecordingWeatherTip& operator=(const RecordingWeatherTip&) = delete;

  bool IconShown() override { return iconShown; }
  void Hide() override { ++hides; }
  void PlaceNear(const QPoint& point) override { placedNear.push_back(point); }

  bool iconShown = false;
  int hides = 0;
  std::vector<QPoint> placedNear;
};

void SendRightPress(QWidget* window, const QPoint& local) {
  const QPoint global = window->mapToGlobal(local);
  QCursor::setPos(global);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(window, &press);
}

void SendWheel(QWidget* receiver, const QPoint& global, int delta) {
  QWheelEvent wheel(receiver->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                    QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(receiver, &wheel);
}

class KivDlgInputFilterTest : public MainPanelFixture {
 protected:
  // Known people: 5 and 6 colleagues, 7 a friend to talk to, 9 a visitor online.
  void SetUp() override {
    MainPanelFixture::SetUp();
    for (std::int32_t id : {kOwnId, 5, 6, 7})
      m_known.Add(id);
    m_known.Add(9, 0, 1);
  }
  FakeMainWindowPane& Pane(int listType) { return m_panes.Pane(listType); }
  QPoint Global(const QPoint& local) { return m_window.mapToGlobal(local); }
  // A point of the content area (client coordinates).
  QPoint InContentArea() { return m_window.Layout().contactPane.center(); }

  FakeMainWindowPanes m_panes;
  KnownContacts m_known;
  FakeChatDlgs m_chats;
};

TEST_F(KivDlgInputFilterTest, ARightClickOnTheOwnAvatarOpensItsMenuAndRunsTheChoice) {
  Open();
  const QPoint avatar = m_window.Element(25).ClientRect().center();
  // The second item, "系统设置", opens the system settings; the first the personal ones.
  const struct {
    int downs;
    const char* line;
  } choices[] = {{1, "the settings will open page 1 of the system settings"},
                 {0, "the settings will open page 1 of the personal settings"}};
  for (const auto& choice : choices) {
    SCOPED_TRACE(choice.line);
    CallRecorder::Clear();
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* menu = dynamic_cast<BCMenu*>(WaitForOpenMenu());
      ASSERT_TRUE(menu);
      seen = true;
      EXPECT_EQ(MenuTexts(*menu), (QStringList{"个人资料设置", "系统设置"}));
      EXPECT_EQ(menu->MenuIconMap.at(MainCommand::kPersonalSetupFromAvatar), 9);
      EXPECT_EQ(menu->MenuIconMap.at(MainCommand::kSystemSetupFromAvatar), 8);
      // It opens at the pointer, in front of the window.
      EXPECT_EQ(menu->pos(), Global(avatar) + QPoint(3, 0));
      if (choice.downs == 1) SaveScreenshot(menu->grab().toImage(), "mainwindow-menu-avatar");
      menu->setActiveAction(menu->actions().first());
      for (int i = 0; i < choice.downs; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(menu, &down);
      }
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &enter);
    });
    SendRightPress(&m_window, avatar);
    ASSERT_TRUE(DrainPostedMessages());
    EXPECT_TRUE(seen);
    EXPECT_TRUE(CallRecorder::Lines().contains(QString::fromUtf8(choice.line)))
        << CallRecorder::Lines().join("\n").toStdString();
  }
}

TEST_F(KivDlgInputFilterTest, ARightClickBesideTheAvatarOpensNoMenu) {
  Open();
  const QRect avatar = m_window.Element(25).ClientRect();
  int menus = 0;
  for (const QPoint& local : {QPoint(avatar.right() + 2, avatar.center().y()),
                              QPoint(avatar.center().x(), avatar.bottom() + 2), InContentArea()}) {
    QTimer::singleShot(0, [&] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        ++menus;
        popup->close();
      }
    });
    SendRightPress(&m_window, local);
    ProcessEvents();
  }
  EXPECT_EQ(menus, 0);
}

TEST_F(KivDlgInputFilterTest, ADoubleClickOnTheCaptionNeitherMaximisesNorReachesItsElements) {
  Open();
  const QRect before = m_window.geometry();
  // The free caption left of the skin button is the window's caption.
  const QPoint caption(40, 8);
  ASSERT_EQ(m_window.OnNcHitTest(Global(caption)), HTCAPTION);
  DoubleClickMouse(&m_window, caption);
  ReleaseMouse(&m_window, caption);
  ProcessEvents();
  EXPECT_FALSE(m_window.isMaximized());
  EXPECT_EQ(m_window.geometry(), before);

  // The login places show; a double click takes their link only while they are listed. A
  // double click reaches an element that takes it as a press.
  LoginTerminals::ReplaceOthers(TwoOtherTerminals());
  m_window.Logins().UpdateLoginPlaces();
  Grab(&m_window);  // the drawing places the link beside the organisation name
  for (int id : {28, 29})
    m_window.Element(id).m_bDoubleClickPress = true;
  // The companion element 29 reaches 11 pixels further left than the link.
  const QRect link = m_window.Element(28).ClientRect();
  const QRect companion = m_window.Element(29).ClientRect();
  ASSERT_TRUE(m_window.Element(28).m_bVisible && m_window.Element(29).m_bVisible);
  ASSERT_LT(companion.left() + 2, link.left());
  struct Case {
    const char* name;
    QPoint at;
    bool listed;
    bool reaches;
  };
  const Case cases[] = {
      {"link", link.center(), true, true},
      {"companion beside the link", QPoint(companion.left() + 2, link.center().y()), true, false},
      {"link, signed in only here", link.center(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.listed) LoginTerminals::ReplaceOthers({});
    ASSERT_LT(c.at.y(), 30);
    MoveMouse(&m_window, c.at);
    DoubleClickMouse(&m_window, c.at);
    EXPECT_EQ(m_window.Element(28).m_bPressed || m_window.Element(29).m_bPressed, c.reaches);
    // Let go away from the elements: no click follows.
    ReleaseMouse(&m_window, caption);
    ProcessEvents();
  }
  LoginTerminals::ReplaceOthers({});
  EXPECT_EQ(m_window.geometry(), before);
}

TEST_F(KivDlgInputFilterTest, ContactsDroppedOnAChatWindowGoToIt) {
  Open();
  ChatWindows& chats = m_window.OpenChatWindows();
  chats.OpenChatWindow(7, false);                          // 1: with the friend 7
  const HWND multi = chats.StartMultiChat(false, {5, 6});  // 2: several people
  chats.OpenChatWindow(9, false);                          // 3: with a visitor
  chats.OpenChatWindow(6, false);                          // 4: marked as a public group's
  chats.OpenChatWindow(5, false);                          // 5: still initialising
  ASSERT_EQ(multi, static_cast<HWND>(2));
  const std::int32_t peers[] = {7, 0, 9, 6, 5};
  for (std::uintptr_t window = 1; window <= 5; ++window) {
    const auto facts = m_chats.DescribeChatDlg(static_cast<HWND>(window));
    ASSERT_TRUE(facts) << window;
    EXPECT_EQ(facts->peerId, peers[window - 1]) << window;
  }
  m_chats.groupSids[static_cast<HWND>(4)] = 30001;
  m_chats.uninitialised.insert(static_cast<HWND>(5));
  // The one-to-one window asks for a conversation of the dragged and its peer.
  m_chats.inviteAnswers[static_cast<HWND>(1)] = {5, 7};
  m_chats.inviteAnswers[static_cast<HWND>(4)] = {6, 7};
  m_chats.inviteAnswers[static_cast<HWND>(5)] = {6, 7};
  m_window.Panes().Tabs().SelectTab(1);
  Pane(0).selected = {5};

  struct Case {
    const char* name;
    std::uintptr_t under;  // the window under the pointer
    std::vector<std::uint32_t> selected;
    bool invited;
    bool newConversation;
  };
  const Case cases[] = {
      {"one-to-one window", 1, {5}, true, true},
      {"multi-person window", 2, {5}, true, false},
      {"visitor window", 3, {5}, false, false},
      {"public group window", 4, {5}, false, false},
      {"window still initialising", 5, {5}, false, false},
      {"no chat window", 0, {5}, false, false},
      {"nothing selected", 1, {}, false, false},
  };
  const QPoint drop(150, 400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_chats.invited.clear();
    m_chats.calls.clear();
    Pane(0).selected = c.selected;
    Pane(0).dragging = true;
    Pane(6).dragging = true;  // a pane of another tab: its drag ends too
    m_window.grabMouse();
    m_desktop.underCursor = static_cast<HWND>(c.under);
    ReleaseMouse(&m_window, drop);
    ProcessEvents();
    EXPECT_FALSE(Pane(0).dragging);
    EXPECT_FALSE(Pane(6).dragging);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    const HWND under = static_cast<HWND>(c.under);
    EXPECT_EQ(m_chats.invited.count(under), c.invited ? 1u : 0u);
    if (c.invited) {
      EXPECT_EQ(m_chats.invited.at(under), c.selected);
    }
    const bool created = m_chats.calls.filter("create").size() == 1;
    EXPECT_EQ(created, c.newConversation) << m_chats.calls.join(", ").toStdString();
    if (c.newConversation) {
      const ChatDlgSetup& setup = m_chats.m_setups.rbegin()->second;
      EXPECT_TRUE(setup.multiPerson);
      // The user, the chat number, then the dragged contact and the peer.
      ASSERT_EQ(setup.members.size(), 4u);
      EXPECT_EQ(setup.members[0], kOwnId);
      EXPECT_EQ(std::vector<std::int32_t>(setup.members.begin() + 2, setup.members.end()),
                (std::vector<std::int32_t>{5, 7}));
    }
  }

  // A drag on a tab whose panes do not drag is no drag: nothing is dropped, nothing ended.
  m_window.Panes().Tabs().SelectTab(3);
  m_chats.invited.clear();
  Pane(0).dragging = true;
  m_desktop.underCursor = static_cast<HWND>(1);
  PressMouse(&m_window, drop);
  ReleaseMouse(&m_window, drop);
  ProcessEvents();
  EXPECT_TRUE(m_chats.invited.empty());
  EXPECT_TRUE(Pane(0).dragging);
  Pane(0).dragging = false;
}

TEST_F(KivDlgInputFilterTest, TheCursorTellsWhetherADropWouldReachAChatWindow) {
  Open();
  m_window.OpenChatWindows().OpenChatWindow(7, false);
  m_window.Panes().Tabs().SelectTab(2);
  m_window.Panes().Tabs().SelectContactGroups();
  Pane(2).dragging = true;
  m_window.grabMouse();
  const QPoint somewhere(150, 400);
  // The program's own drag cursors, their tips at the pointer.
  const auto showsCursor = [&](const char* file) {
    const QCursor shown = m_window.cursor();
    const QImage drawn(AppPaths::ProgramPath(QStringLiteral("skin/cursor/") + file));
    EXPECT_FALSE(drawn.isNull()) << file;
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor) << file;
    EXPECT_EQ(shown.hotSpot(), QPoint(0, 0)) << file;
    EXPECT_EQ(shown.pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              drawn.convertToFormat(QImage::Format_ARGB32))
        << file;
  };
  m_desktop.underCursor = static_cast<HWND>(1);
  MoveMouse(&m_window, somewhere);
  showsCursor("cursor_136.png");
  SaveScreenshot(m_window.cursor().pixmap().toImage(), QStringLiteral("drag-cursor-136"));
  m_desktop.underCursor = HWND{};
  MoveMouse(&m_window, somewhere + QPoint(1, 0));
  showsCursor("cursor_137.png");
  SaveScreenshot(m_window.cursor().pixmap().toImage(), QStringLiteral("drag-cursor-137"));
  EXPECT_TRUE(Pane(2).dragging);
  // The mouse was taken away (another window grabbed it): the drag is over.
  m_window.releaseMouse();
  MoveMouse(&m_window, somewhere);
  EXPECT_FALSE(Pane(2).dragging);
  EXPECT_EQ(m_window.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(KivDlgInputFilterTest, ThePointerOnTheWeatherAreaShowsTheTipAfterAMoment) {
  RecordingWeatherTip tip;
  Open();
  const int w = m_window.width();
  const QPoint inside(w - 30, 60);
  const QPoint corner(w - 58, 35);
  // The area takes clicks as the client area does, also where the weather icon (48 x 48 at
  // its top left) leaves it free; beside it the window is dragged.
  const std::pair<QPoint, int> hits[] = {
      {corner, HTCLIENT},
      {QPoint(w - 10, 83), HTCLIENT},
      {QPoint(w - 9, 83), HTCAPTION},
      {QPoint(w - 10, 84), HTCAPTION},
      {corner - QPoint(1, 0), HTCAPTION},
  };
  for (const auto& [at, code] : hits)
    EXPECT_EQ(m_window.OnNcHitTest(Global(at)), code) << at.x() << "," << at.y();

  // Without the weather icon the tip only follows the pointer. (Moving the pointer may reach
  // the window twice: from the platform and from the test.)
  MoveMouse(&m_window, inside);
  ASSERT_FALSE(tip.placedNear.empty());
  EXPECT_EQ(tip.placedNear.back(), Global(inside));
  EXPECT_EQ(tip.hides, 0);
  EXPECT_FALSE(m_clock.Armed(MainTimer::kWeatherHover));

  // With the icon the tip is hidden and shows 300 ms after the pointer came, once.
  tip.iconShown = true;
  MoveMouse(&m_window, inside + QPoint(1, 1));
  EXPECT_EQ(tip.hides, 1);
  EXPECT_EQ(m_clock.Period(MainTimer::kWeatherHover), 300u);
  EXPECT_TRUE(m_window.ConnectionSide().Timers()->WeatherHover());
  MoveMouse(&m_window, inside + QPoint(2, 2));
  EXPECT_EQ(tip.hides, 1);
  EXPECT_EQ(tip.placedNear.back(), Global(inside + QPoint(2, 2)));

  // Off the area the tip is left where it is.
  const std::size_t placed = tip.placedNear.size();
  MoveMouse(&m_window, QPoint(w / 2, 60));
  MoveMouse(&m_window, corner - QPoint(1, 0));
  EXPECT_EQ(tip.placedNear.size(), placed);
}

TEST_F(KivDlgInputFilterTest, TheWheelOverTheContentAreaScrollsTheVisiblePaneWhileInFront) {
  Open();
  m_desktop.foreground = m_window.GetSafeHwnd();
  const QPoint area = Global(InContentArea());
  struct Case {
    const char* name;
    std::function<void()> select;
    int listType;
  };
  const Case cases[] = {
      {"organisation", [&] { m_window.Panes().Tabs().SelectOrganisation(); }, 0},
      {"friends", [&] { m_window.Panes().Tabs().SelectFriends(); }, 5},
      {"contact groups", [&] { m_window.Panes().Tabs().SelectContactGroups(); }, 2},
      {"recent conversations", [&] { m_window.Panes().Tabs().SelectTab(3); }, 4},
      {"visitors", [&] { m_window.Panes().Tabs().SelectTab(5); }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.select();
    for (auto& [type, pane] : m_panes.panes)
      pane->list->wheel.clear();
    // The wheel arrives at the window (as at the window with the keyboard focus).
    SendWheel(&m_window, area, -120);
    for (auto& [type, pane] : m_panes.panes) {
      EXPECT_EQ(pane->list->wheel, type == c.listType ? std::vector<int>{-120} : std::vector<int>{})
          << "list type " << type;
    }
  }
  // Over the header the wheel is the window's own.
  Pane(6).list->wheel.clear();
  SendWheel(&m_window, Global(QPoint(100, 60)), 120);
  EXPECT_TRUE(Pane(6).list->wheel.empty());
}

TEST_F(KivDlgInputFilterTest, TheWheelScrollsNothingWhileTheWindowIsNotInFront) {
  Open();
  m_window.Panes().Tabs().SelectTab(5);
  FakePaneList& visitors = *Pane(6).list;
  const QPoint local = visitors.mapFrom(&m_window, InContentArea());
  m_desktop.foreground = HWND{};
  // The wheel reaches the list under the pointer directly: it is not scrolled.
  SendWheel(&visitors, visitors.mapToGlobal(local), -120);
  SendWheel(&m_window, Global(InContentArea()), -120);
  EXPECT_TRUE(visitors.wheel.empty());
  // Once in front it is.
  m_desktop.foreground = m_window.GetSafeHwnd();
  SendWheel(&visitors, visitors.mapToGlobal(local), -120);
  EXPECT_EQ(visitors.wheel, std::vector<int>{-120});
}

}  // namespace
