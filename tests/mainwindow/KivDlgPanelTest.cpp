// The main panel in the window: the elements' set-up, clicks and the windows they open, the
// close box, the login-places indicator, new conversations, links and the mail client, and
// the window's layout, size and position.

#include <QThread>
#include <QUrl>

#include <thread>

#include "CallRecorder.h"
#include "ContactViewWindowCalls.h"
#include "HistoryCalls.h"
#include "KnownContacts.h"
#include "MainPanelFixture.h"
#include "MainWindowGlobals.h"
#include "ProfileIni.h"
#include "ShellOpener.h"
#include "SignInValues.h"
#include "SkinGlobals.h"
#include "TerminalRecords.h"
#include "TipsCalls.h"

namespace {

using KivDlgPanelTest = MainPanelFixture;

// Records the links handed to the desktop instead of opening them.
class RecordingOpener : public ShellOpener {
 public:
  // The opener is in place exactly as long as this object lives, so a test creates it before it
  // opens a link.
  RecordingOpener() { ShellOpener::Install(this); }
  ~RecordingOpener() override { ShellOpener::Install(nullptr); }
  bool OpenUrl(const QUrl& url) override {
    opened.push_back(url.toString());
    // Reports success, so the caller takes the link as opened.
    return true;
  }
  QStringList opened;
};

// A contact picker that returns fixed ids.
class FixedPicker : public ContactViewWindowCalls {
 public:
  FixedPicker() { Register(this); }
  ~FixedPicker() override { Register(nullptr); }
  std::optional<std::vector<std::int32_t>> PickContacts(std::int32_t ownId) override {
    // Kept so that a test can check that the window passes the own id to the picker.
    pickedWith = ownId;
    return picked;
  }
  // Starts without a value, which is an answer that opens no conversation.
  std::optional<std::vector<std::int32_t>> picked;
  std::int32_t pickedWith = 0;
};

TEST_F(KivDlgPanelTest, TheSetUpHidesLinksAndColoursTheElements) {
  Open();
  for (int id : {2, 14, 22, 42, 43, 44, 45, 46})
    EXPECT_FALSE(m_window.Element(id).m_bVisible) << id;
  EXPECT_EQ(m_window.Element(10).m_strTip, "系统设置");
  EXPECT_EQ(m_window.Element(41).m_strText, "新会话");
  EXPECT_EQ(m_window.m_nTipMaxWidth, 250);
  // The view-menu arrow shows exactly while the visitor tab is selected.
  m_window.Element(47).SetCheck(true);
  EXPECT_TRUE(m_window.Element(51).m_bVisible);
  m_window.Element(47).SetCheck(false);
  EXPECT_FALSE(m_window.Element(51).m_bVisible);
}

// The message manager's calls, recorded as the stand-ins record theirs.
class RecordingHistory final : public HistoryCalls {
 public:
  RecordingHistory() { Register(this); }
  ~RecordingHistory() override { Register(nullptr); }
  void OpenMessageManager() override {
    CallRecorder::Record(u"message history", u"open the message manager");
  }
};

TEST_F(KivDlgPanelTest, ClicksOpenTheirWindows) {
  RecordingHistory history;
  Open();
  struct Case {
    int id;
    const char* line;
  };
  const Case cases[] = {
      {10, "the settings will open page 1 of the system settings"},
      {11, "the message history will open the message manager"},
      {16, "the incoming events will open the message box (mode 0)"},
      {25, "the settings will open the personal settings"},
      {34, "the incoming events will begin editing the signature"},
  };
  for (const Case& c : cases) {
    // Drops the lines of the opening and of the previous click, so that the comparison sees this
    // click alone.
    CallRecorder::Clear();
    ClickElement(c.id);
    EXPECT_EQ(CallRecorder::Lines(), QStringList{c.line}) << c.id;
  }
  // Elements that are hidden now are clicked as the window's click message delivers them.
  const Case hidden[] = {
      {9, "the incoming events will open the help chat"},
      {14, "the contact panes will open the find dialog"},
      {33, "the contact model will open the group administration"},
      {46, "the activity feed will open the feed publishing window"},
  };
  for (const Case& c : hidden) {
    CallRecorder::Clear();
    PostMessage(m_window.GetSafeHwnd(), WM_CONTROL_CLICK, 0, c.id);
    ASSERT_TRUE(DrainPostedMessages());
    EXPECT_EQ(CallRecorder::Lines(), QStringList{c.line}) << c.id;
  }
}

TEST_F(KivDlgPanelTest, TheFileTransferSettingsAreTheSystemSettingsOnTheirTransferPage) {
  Open();
  m_window.Openers().OpenFileTransferSettings();
  // The settings are opened on page 1 first and then switched to page 6; the second call needs the
  // settings to be open already, so the order is part of the check.
  EXPECT_EQ(CallRecorder::Lines(),
            QStringList({"the settings will open page 1 of the system settings",
                         "the settings will show page 6 of the open system settings"}));
}

TEST_F(KivDlgPanelTest, TheSkinChooserKeepsTheDockedWindowOpenWhileItHasTheFocus) {
  class ChooserTips : public TipsCalls {
   public:
    ChooserTips() { Register(this); }
    ~ChooserTips() override { Register(nullptr); }
    QWidget* OpenSkinChooser(QPoint topLeft) override {
      chooser = std::make_unique<QWidget>();
      chooser->move(topLeft);
      // The window gets a plain pointer; the chooser stays owned by this object.
      return chooser.get();
    }
    std::unique_ptr<QWidget> chooser;
  } tips;
  Open();
  EXPECT_FALSE(m_window.Openers().PopupInFront());
  ClickElement(20);
  ASSERT_TRUE(tips.chooser);
  ShowActive(tips.chooser.get(), tips.chooser->pos());
  EXPECT_TRUE(m_window.Openers().PopupInFront());
  // The chooser still exists here but no longer has the focus, and that alone must turn the answer
  // to false.
  ShowActive(&m_window);
  EXPECT_FALSE(m_window.Openers().PopupInFront());
  // Destroys the chooser behind the window's back. The query that follows must answer false
  // without touching the deleted widget.
  tips.chooser.reset();
  EXPECT_FALSE(m_window.Openers().PopupInFront());
}

TEST_F(KivDlgPanelTest, TheSkinChooserOpensBelowItsButton) {
  Open();
  ClickElement(20);
  QRect button;
  m_window.Element(20).GetRect(button);
  // QRect::right() and bottom() name the last column and row inside, so 1 is added to reach the
  // edge. A button at (300, 40) of 30 x 30 has right() 329 and bottom() 69, which puts the chooser
  // at 329 + 1 - 310 = 20 and 70.
  EXPECT_EQ(CallRecorder::Lines(),
            QStringList{QStringLiteral("the tips will open the skin chooser at %1,%2")
                            .arg(button.right() + 1 - 310)
                            .arg(button.bottom() + 1)});
}

TEST_F(KivDlgPanelTest, AnIdNobodyRegisteredDoesNothingAndARegisteredOneRuns) {
  Open();
  PostMessage(m_window.GetSafeHwnd(), WM_CONTROL_CLICK, 0, 99);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(CallRecorder::Lines().isEmpty());
  int clicks = 0;
  // Registering works on a window that is already open. The handler refers to a local counter and
  // stays registered, so no click on 99 may be delivered after the test body ends.
  m_window.RegisterClick(99, [&clicks] { ++clicks; });
  PostMessage(m_window.GetSafeHwnd(), WM_CONTROL_CLICK, 0, 99);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(clicks, 1);
}

TEST_F(KivDlgPanelTest, TheCloseButtonHidesOrQuitsAsTheUserChose) {
  Open();
  UserSetup::Instance().nShowTip = 0;
  UserSetup::Instance().isHide = 1;
  ShowActive(&m_window);
  ClickElement(3);
  EXPECT_FALSE(m_window.isVisible());
  EXPECT_TRUE(m_exit->codes.empty());
  UserSetup::Instance().isHide = 0;
  // The first click hid the window, so it is shown again before its button can be clicked.
  ShowActive(&m_window);
  ClickElement(3);
  // Exactly one exit was requested, and it came from the second click, since the list was empty
  // after the first.
  EXPECT_EQ(m_exit->codes.size(), 1u);
}

TEST_F(KivDlgPanelTest, ASecondMessageManagerRequestWhileTheFirstOpensReturnsAtOnce) {
  // A message manager whose creation asks for the window again (as a click arriving while its
  // creation runs the event loop would).
  class ReenteringHistory : public HistoryCalls {
   public:
    explicit ReenteringHistory(CKivDlg& window) : m_window(window) { Register(this); }
    ~ReenteringHistory() override { Register(nullptr); }
    void OpenMessageManager() override {
      // The limit keeps a missing guard from recursing without end: the calls would then stop at
      // opened == 3, and the check for 1 below would fail instead of the stack overflowing.
      if (++opened < 3) m_window.Openers().OpenMessageManager();
    }
    int opened = 0;

   private:
    CKivDlg& m_window;
  } history(m_window);
  Open();
  m_window.Openers().OpenMessageManager();
  EXPECT_EQ(history.opened, 1);
  m_window.Openers().OpenMessageManager();
  // The guard is released once the first request has returned: this request gets through and
  // raises the count to 2, while the one nested in it is turned away again.
  EXPECT_EQ(history.opened, 2);
}

TEST_F(KivDlgPanelTest, TheLoginPlacesShowWhileTheAccountIsSignedInElsewhere) {
  // The product name is kept outside the window, so it is saved here and put back at the end.
  const QString savedTitle = SignInValues::ProductDisplayName();
  SignInValues::SetProductDisplayName(QStringLiteral("Pelquardo"));
  Open();
  EXPECT_FALSE(m_window.Element(28).m_bVisible);
  EXPECT_FALSE(m_window.Element(29).m_bVisible);
  std::vector<LoginTerminalRecord> others = TwoOtherTerminals();
  LoginTerminals::ReplaceOthers(others);
  // The connection tells the window from its own thread.
  std::thread([] { LoginTerminals::Refresh(); }).join();
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(m_window.Element(28).m_bVisible);
  EXPECT_TRUE(m_window.Element(29).m_bVisible);
  // Three places are this sign-in and the two others. The tip has one line for each, separated by
  // \r\n with none at the end, so splitting it gives 3 parts.
  EXPECT_EQ(m_window.Element(28).m_strText, "3处登录");
  EXPECT_EQ(m_window.Element(28).m_strTip.split("\r\n").size(), 3);
  EXPECT_TRUE(m_window.Element(28).m_strTip.startsWith("PC Pelquardo"));
  for (LoginTerminalRecord& other : others)
    other.state = 0;
  // The loop changed only the local records, so they are handed over again. With state 0 neither
  // terminal counts as signed in, and both elements must disappear.
  LoginTerminals::ReplaceOthers(others);
  // Called directly on the window's thread, so no drain is needed before the checks.
  m_window.Logins().UpdateLoginPlaces();
  EXPECT_FALSE(m_window.Element(28).m_bVisible);
  EXPECT_FALSE(m_window.Element(29).m_bVisible);
  // The list of terminals is shared as well, and is emptied for the tests that follow.
  LoginTerminals::ReplaceOthers({});
  SignInValues::SetProductDisplayName(savedTitle);
}

TEST_F(KivDlgPanelTest, ANewConversationOpensForOneOtherOrSeveral) {
  KnownContacts contacts;
  for (std::int32_t id : {kOwnId, 5, 6})
    contacts.Add(id);
  FixedPicker picker;
  Open();
  // The new-conversation button stands on the recent conversations' tab.
  ClickElement(6);
  ASSERT_TRUE(m_window.Element(41).m_bVisible);
  struct Case {
    std::optional<std::vector<std::int32_t>> picked;
    QStringList lines;
  };
  // What counts is the number of different ids other than the own one. No answer and the own id
  // alone leave nobody, so nothing opens; {own, 5, 5} leaves only 5, so a conversation with one
  // contact opens.
  const Case cases[] = {
      {std::nullopt, {}},
      {std::vector<std::int32_t>{kOwnId}, {}},
      {std::vector<std::int32_t>{kOwnId, 5, 5},
       {"the conversation windows will open a conversation with 5"}},
  };
  for (const Case& c : cases) {
    CallRecorder::Clear();
    picker.picked = c.picked;
    ClickElement(41);
    EXPECT_EQ(picker.pickedWith, kOwnId);
    EXPECT_EQ(CallRecorder::Lines(), c.lines);
  }
  CallRecorder::Clear();
  // Without the own id, 6 and 5 remain. Two others make a conversation of several, whatever the
  // order in which they were picked.
  picker.picked = std::vector<std::int32_t>{6, kOwnId, 5};
  ClickElement(41);
  const QStringList lines = CallRecorder::Lines();
  ASSERT_FALSE(lines.isEmpty());
  // Own id, the chat id and the two others, and the creator.
  EXPECT_TRUE(lines.front().startsWith("the conversation windows will open a conversation of 5 "))
      << lines.join('\n').toStdString();
}

TEST_F(KivDlgPanelTest, LinksOpenOnlyWebAndMailAddressesAndNeverABrowserForWebMail) {
  RecordingOpener opener;
  Open();
  m_window.Openers().OpenWebLink(QStringLiteral("https://example.org/a?b=1"));
  m_window.Openers().OpenWebLink(QStringLiteral("mailto:bob@example.org"));
  m_window.Openers().OpenWebLink(QStringLiteral("file:///etc/passwd"));
  m_window.Openers().OpenWebLink(QStringLiteral("javascript:alert(1)"));
  m_window.Openers().OpenWebLink(QString());
  // Comparing the whole list shows that the file link, the script link and the empty one never
  // reached the opener, and that the two accepted links arrived unchanged and in order.
  EXPECT_EQ(opener.opened, QStringList({"https://example.org/a?b=1", "mailto:bob@example.org"}));
}

TEST_F(KivDlgPanelTest, TheMailClientRunsWithoutArgumentsOnlyWhenThereIsOne) {
  // The path is a global, so the test keeps its value and restores it at the end.
  const QString saved = g_strMailClientPath;
  QStringList launched;
  const ProgramLauncher launch = [&launched](const QString& program, const QStringList& args) {
    // The program and its arguments go into the same list, so any argument would show up as an
    // extra entry. A list with just the path proves that none was passed.
    launched << program << args;
    return true;
  };
  g_strMailClientPath.clear();
  EXPECT_FALSE(RunMailClient(launch));
  EXPECT_TRUE(launched.isEmpty());
  g_strMailClientPath = QStringLiteral("/opt/mail/VantorixM");
  EXPECT_TRUE(RunMailClient(launch));
  EXPECT_EQ(launched, QStringList{"/opt/mail/VantorixM"});
  // Emptied before Open, so that the window is set up without a mail client and its button 15 is
  // disabled.
  g_strMailClientPath.clear();
  Open();
  EXPECT_FALSE(m_window.Element(15).m_bEnabled);
  g_strMailClientPath = saved;
}

TEST_F(KivDlgPanelTest, ResizingLaysOutAndRemembersTheSize) {
  Open(QSize(400, 700));
  EXPECT_EQ(ProfileIni::GetString(SetupPath(), "kivdlg", "xlen", "none"), "400");
  EXPECT_EQ(ProfileIni::GetString(SetupPath(), "kivdlg", "ylen", "none"), "700");
  // The close button keeps to the right edge: 400 - 30 = 370.
  EXPECT_EQ(m_window.Element(3).ClientRect(), QRect(370, 0, 30, 30));
  // Element 17 follows the bottom edge: 658 + 38 = 696, which leaves 4 pixels below it in a height
  // of 700.
  EXPECT_EQ(m_window.Element(17).ClientRect(), QRect(10, 658, 38, 38));
  // The place in the tab row depends on whether element 7 is shown, so it is taken from the layout
  // function for the current state and not written as fixed numbers.
  EXPECT_EQ(m_window.Element(6).ClientRect(),
            LayoutTabRowPlaces(400, m_window.Element(7).m_bVisible).elements.at(6));
  EXPECT_FALSE(m_window.Element(4).m_bVisible);
  EXPECT_FALSE(m_window.Element(5).m_bVisible);
  EXPECT_TRUE(m_window.Element(6).m_bVisible);
  for (int id : {9, 15, 19})
    EXPECT_FALSE(m_window.Element(id).m_bVisible) << id;
}

TEST_F(KivDlgPanelTest, ThePositionIsKeptNeverNegativeAndADragStaysBelowTheScreenTop) {
  Open();
  m_window.move(-30, 50);
  // Lets the window handle its move before the saved position is read. The x of -30 is stored as
  // 0, while the y of 50 is stored as it is.
  ProcessEvents();
  EXPECT_EQ(ProfileIni::GetString(SetupPath(), "kivdlg", "xpos", "none"), "0");
  EXPECT_EQ(ProfileIni::GetString(SetupPath(), "kivdlg", "ypos", "none"), "50");
  ShowActive(&m_window, QPoint(100, 100));
  // Dragged by its free area 300 pixels up: the top stops at 0.
  const QPoint grip(200, 110);
  PressMouse(&m_window, grip);
  // The window starts at (100, 100). The drag would put its top at 100 - 300 = -200, which is held
  // at 0, while its left edge follows freely to 100 + 10 = 110.
  MoveMouse(&m_window, grip + QPoint(10, -300));
  ReleaseMouse(&m_window, grip + QPoint(10, -300));
  ProcessEvents();
  EXPECT_EQ(m_window.geometry().top(), 0);
  EXPECT_EQ(m_window.geometry().left(), 110);
}

}  // namespace
