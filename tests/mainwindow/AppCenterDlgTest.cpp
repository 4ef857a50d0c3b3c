// The application centre: its launchers in grid order, reflowing with the width and when one is
// hidden; clicks open the tools; the vote launcher's mark follows setup.ini and the votes
// window; new-vote notices give one tip; received pictures are recognised in any case.

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "AppCenterDlg.h"
#include "AppCenterLayout.h"
#include "AppToolCalls.h"
#include "AppToolStandIn.h"
#include "BookmarkWindowCalls.h"
#include "BulletinWindowCalls.h"
#include "CallRecorder.h"
#include "ConnectionMessages.h"
#include "GeneratedSkin.h"
#include "MainWindowStandIns.h"
#include "NoteWindowCalls.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "SignedInAccount.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "TipsCalls.h"
#include "UserFolders.h"

namespace {

using AppCenterLayout::LayoutLaunchers;

constexpr std::array<bool, 6> kAllShown = {true, true, true, true, true, true};

// A cell of a grid whose columns stand gap apart, with the same gap before the first.
QRect Cell(int gap, int column, int row) {
  // Cells are 60 wide and 90 high, in rows 100 apart from y 20 on. Cell(30, 1, 1) is at x 30 + 90
  // = 120 and y 100 + 20 = 120.
  return QRect(gap + column * (60 + gap), row * 100 + 20, 60, 90);
}

TEST(AppCenterLayoutTest, LaunchersFillTheGridInOrder) {
  struct Case {
    const char* name;
    QSize client;
    std::array<bool, 6> shown;
    std::vector<QRect> expected;  // in grid order 1, 2, 3, 6, 5, 4
  };
  // A hidden launcher keeps its entry in the result as an empty rectangle, while those after it
  // move up one cell.
  const QRect none;
  // The expected gap is the width left over by the columns, shared among one gap more than there
  // are columns and rounded down: 310 leaves 70 for five gaps, 14 each; 230 leaves 50 for four, 12
  // each. It does not fall below 10: 79 leaves 19 for two gaps, yet 10 is expected. Between 300
  // and 310 the grid goes from three columns to four.
  const Case cases[] = {
      // 300 - 3 x 60 = 120 shared by four gaps: the grid keeps no wide strip on the right.
      {"three columns",
       {300, 400},
       kAllShown,
       {Cell(30, 0, 0), Cell(30, 1, 0), Cell(30, 2, 0), Cell(30, 0, 1), Cell(30, 1, 1),
        Cell(30, 2, 1)}},
      {"four columns",
       {310, 400},
       kAllShown,
       {Cell(14, 0, 0), Cell(14, 1, 0), Cell(14, 2, 0), Cell(14, 3, 0), Cell(14, 0, 1),
        Cell(14, 1, 1)}},
      {"the least width of three columns keeps 10 pixels between them",
       {230, 400},
       kAllShown,
       {Cell(12, 0, 0), Cell(12, 1, 0), Cell(12, 2, 0), Cell(12, 0, 1), Cell(12, 1, 1),
        Cell(12, 2, 1)}},
      {"narrower than one column still has one",
       {79, 700},
       kAllShown,
       {Cell(10, 0, 0), Cell(10, 0, 1), Cell(10, 0, 2), Cell(10, 0, 3), Cell(10, 0, 4),
        Cell(10, 0, 5)}},
      {"one column centred",
       {120, 700},
       kAllShown,
       {Cell(30, 0, 0), Cell(30, 0, 1), Cell(30, 0, 2), Cell(30, 0, 3), Cell(30, 0, 4),
        Cell(30, 0, 5)}},
      {"the hidden bookmarks take no cell",
       {300, 400},
       {true, false, true, true, true, true},
       {Cell(30, 0, 0), none, Cell(30, 1, 0), Cell(30, 2, 0), Cell(30, 0, 1), Cell(30, 1, 1)}},
      {"an empty page places nothing", {0, 0}, kAllShown, std::vector<QRect>(6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LayoutLaunchers(c.client, c.shown), c.expected);
  }
  EXPECT_EQ(AppCenterLayout::Columns(80), 1);
  EXPECT_EQ(AppCenterLayout::Columns(230), 3);
}

TEST(AppCenterFilesTest, PicturesAreKnownByTheirExtensionInAnyCase) {
  // Only the part after the last dot counts, so "photo.jpg.exe" is no picture; a name without a
  // dot and one ending in a dot are none either.
  const std::pair<const char*, bool> cases[] = {
      {"photo.jpg", true},  {"photo.JPG", true},      {"scan.Jpeg", true}, {"icon.ico", true},
      {"notes.txt", false}, {"photo.jpg.exe", false}, {"jpg", false},      {"archive.", false},
  };
  for (const auto& [name, picture] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CAppCenterDlg::IsPictureFile(QString::fromLatin1(name)), picture);
  }
}

class AppCenterDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSkinFolder(QStringLiteral("default"));
    LoadSkinColors();
    ASSERT_TRUE(m_account.Ready());
    // Cleared last, so that calls recorded during the set-up do not count for the test.
    CallRecorder::Clear();
  }
  void TearDown() override {
    // The page goes first: it was made with m_parent as its parent, and a Qt parent deletes its
    // children, so the other order would delete it twice.
    m_page.reset();
    m_parent.reset();
    CallRecorder::Clear();
  }

  // Meant for one call in a test, since m_parent is replaced before m_page; the reference returned
  // is good until TearDown().
  CAppCenterDlg& Open(QSize size = {300, 420}) {
    m_parent = std::make_unique<QWidget>();
    m_parent->resize(size);
    m_page = std::make_unique<CAppCenterDlg>(m_parent.get());
    m_page->Create();
    m_page->setGeometry(QRect(QPoint(0, 0), size));
    ShowActive(m_parent.get());
    m_page->show();
    ProcessEvents();
    return *m_page;
  }
  void Click(int id) {
    // The centre is asked for at each click, so it is right after a reflow too. The mouse moves
    // there before the press, as a real pointer would.
    const QPoint at = m_page->LauncherElement(id).ClientRect().center();
    MoveMouse(m_page.get(), at);
    PressMouse(m_page.get(), at);
    ReleaseMouse(m_page.get(), at);
    ProcessEvents();
  }
  QString NewCom() const {
    // The default "-" tells a missing entry from a stored "0" or "1".
    return ProfileIni::GetString(UserFolders::UserFolder() + QStringLiteral("/setup.ini"),
                                 QStringLiteral("Vote"), QStringLiteral("NewCom"),
                                 QStringLiteral("-"), 8);
  }
  // Where each launcher sits, by id.
  std::map<int, QPoint> Positions() {
    // Hidden launchers are left out, so comparing the whole map also checks which ones are shown.
    std::map<int, QPoint> at;
    for (int id = 1; id <= 6; ++id)
      if (m_page->LauncherElement(id).m_bVisible)
        at[id] = m_page->LauncherElement(id).ClientRect().topLeft();
    return at;
  }

  SignedInAccount m_account{QStringLiteral("alice@demo.pelquardo")};
  GeneratedSkin m_skin;
  MainWindowStandIns m_standIns;
  std::unique_ptr<QWidget> m_parent;
  std::unique_ptr<CAppCenterDlg> m_page;
};

// The notes window of the tests: what the page asked of it.
class RecordingNoteWindow final : public NoteWindowCalls {
 public:
  // Receives the page's calls only while it lives. It has to exist before Open(), because making
  // the page already asks for the hidden window.
  RecordingNoteWindow() { Register(this); }
  ~RecordingNoteWindow() override { Register(nullptr); }
  void CreateHidden() override { calls.append(QStringLiteral("create hidden")); }
  void Open() override { calls.append(QStringLiteral("open")); }
  QStringList calls;
};

// The bookmarks window of the tests: how often the page opened it.
class RecordingBookmarkWindow final : public BookmarkWindowCalls {
 public:
  RecordingBookmarkWindow() { Register(this); }
  ~RecordingBookmarkWindow() override { Register(nullptr); }
  void Open() override { ++opened; }
  int opened = 0;
};

TEST_F(AppCenterDlgTest, LaunchersOpenTheirToolsAndReflow) {
  RecordingNoteWindow notes;
  RecordingBookmarkWindow bookmarks;
  CAppCenterDlg& page = Open();
  // The notes window is made hidden with the page, so that its reminders run from sign-in on.
  EXPECT_EQ(notes.calls, QStringList{QStringLiteral("create hidden")});
  // Three columns over the page's 300 pixels, 30 apart and 30 from either side.
  EXPECT_EQ(Positions(), (std::map<int, QPoint>{{1, {30, 20}},
                                                {2, {120, 20}},
                                                {3, {210, 20}},
                                                {6, {30, 120}},
                                                {5, {120, 120}},
                                                {4, {210, 120}}}));
  const QImage shot = Grab(&page);
  SaveScreenshot(shot, QStringLiteral("mainwindow-appcenter-launchers"));
  // Each launcher shows its picture (ink inside its cell) and the caption below it.
  const QColor background = shot.pixelColor(250, 400);
  for (int id = 1; id <= 6; ++id) {
    SCOPED_TRACE(id);
    const QRect cell = page.LauncherElement(id).ClientRect();
    // One point 25 pixels below the cell's top, on its middle line, stands for the picture; it
    // differs from the background only if something was drawn there.
    EXPECT_NE(shot.pixelColor(cell.center().x(), cell.top() + 25), background);
  }

  struct RecordingBulletins final : BulletinWindowCalls {
    RecordingBulletins() { Register(this); }
    ~RecordingBulletins() override { Register(nullptr); }
    void Open() override { ++opened; }
    int opened = 0;
  } bulletins;
  // Drops what opening the page recorded, so that the lines below come from the clicks alone.
  CallRecorder::Clear();
  // Launcher 4, the votes, is left to the next test. Launchers 1 and 6 go to the application
  // tools, while 2, 3 and 5 each open a window with an interface of its own.
  for (int id : {1, 2, 3, 5, 6})
    Click(id);
  EXPECT_EQ(CallRecorder::Lines(),
            (QStringList{"the application tools will open the tool of launcher 1",
                         "the application tools will open the tool of launcher 6"}));
  EXPECT_EQ(bulletins.opened, 1);
  EXPECT_EQ(notes.calls, (QStringList{QStringLiteral("create hidden"), QStringLiteral("open")}));
  EXPECT_EQ(bookmarks.opened, 1);

  // Hiding the bookmarks moves the others up one cell in grid order.
  page.SetLauncherShown(CAppCenterDlg::kBookmarks, false);
  EXPECT_EQ(Positions(),
            (std::map<int, QPoint>{
                {1, {30, 20}}, {3, {120, 20}}, {6, {210, 20}}, {5, {30, 120}}, {4, {120, 120}}}));
  SaveScreenshot(Grab(&page), QStringLiteral("mainwindow-appcenter-hidden"));

  // A narrow page: one column.
  m_parent->resize(80, 640);
  page.setGeometry(0, 0, 80, 640);
  ProcessEvents();
  // The bookmarks are still hidden, so the order is 1, 3, 6, 5, 4 and the votes take the fifth
  // row: y is 4 x 100 + 20 = 420. One column on 80 pixels leaves (80 - 60) / 2 = 10 on either
  // side.
  EXPECT_EQ(page.LauncherElement(CAppCenterDlg::kVotes).ClientRect().topLeft(), QPoint(10, 420));
  SaveScreenshot(Grab(&page), QStringLiteral("mainwindow-appcenter-narrow"));
}

TEST_F(AppCenterDlgTest, TheVoteMarkLastsUntilTheVotesWindowOpens) {
  // Written before Open(), so the mark found afterwards can only come from the file.
  ProfileIni::WriteString(UserFolders::UserFolder() + QStringLiteral("/setup.ini"),
                          QStringLiteral("Vote"), QStringLiteral("NewCom"), QStringLiteral("1"));
  CAppCenterDlg& page = Open();
  EXPECT_TRUE(page.HasNewVoteMark());
  // The mark is a red badge at the picture's top right corner.
  const QRect votes = page.LauncherElement(CAppCenterDlg::kVotes).ClientRect();
  const QRect badge(votes.left() + 46, votes.top() + 3, 8, 8);
  // Takes a new picture of the page at each call, so the same check serves before, during and
  // after the click.
  const auto hasBadge = [&] { return HasInk(Grab(&page), badge, QColor(222, 76, 64)); };
  EXPECT_TRUE(hasBadge());
  SaveScreenshot(Grab(&page), QStringLiteral("mainwindow-appcenter-new-votes"));
  // Under the mouse the marked launcher keeps its badge.
  MoveMouse(&page, votes.center());
  ProcessEvents();
  EXPECT_TRUE(hasBadge());

  CallRecorder::Clear();
  Click(CAppCenterDlg::kVotes);
  EXPECT_FALSE(page.HasNewVoteMark());
  // The entry is reset along with the mark, or a page made later would show the mark again.
  EXPECT_EQ(NewCom(), QStringLiteral("0"));
  EXPECT_EQ(
      CallRecorder::Lines(),
      (QStringList{"the application tools will open the votes window",
                   "the application tools will take the mark off the application-centre tab"}));
  // Moves the pointer to the empty area below the launchers, so that the badge is looked for in
  // the launcher's plain state and not in the one under the mouse.
  MoveMouse(&page, QPoint(250, 400));
  ProcessEvents();
  EXPECT_FALSE(hasBadge());
}

// The votes window of the tests: open or not, with a start-a-vote window or not.
class FakeVoteWindows : public AppToolCalls {
 public:
  // Takes the place of the tools registered before it and leaves none registered when it goes.
  FakeVoteWindows() { Register(this); }
  ~FakeVoteWindows() override { Register(nullptr); }
  bool IsStartVoteOpen() override { return startOpen; }
  // This and CreateVotes() change the flags the page asks for, so the next OpenVotes() meets the
  // state the last one left.
  void CloseStartVote() override {
    startOpen = false;
    calls.append(QStringLiteral("close start"));
  }
  bool IsVotesOpen() override { return votesOpen; }
  void RaiseVotes() override { calls.append(QStringLiteral("raise")); }
  void CreateVotes() override {
    votesOpen = true;
    calls.append(QStringLiteral("create"));
  }
  void ReloadVotes() override { calls.append(QStringLiteral("reload")); }
  bool startOpen = false;
  bool votesOpen = false;
  QStringList calls;

 private:
  // The timed tips the page raises go to the tips, recorded with the windows' calls.
  class Tips final : public TipsCalls {
   public:
    explicit Tips(QStringList& calls) : m_calls(calls) { Register(this); }
    ~Tips() override { Register(nullptr); }
    void ShowAppTip(int type, const QString& text) override {
      m_calls.append(QStringLiteral("tip %1 %2").arg(type).arg(text));
    }

   private:
    QStringList& m_calls;
  };
  // Declared after calls, which it refers to. Sharing one list with the windows shows tips and
  // window calls in the order they came.
  Tips m_tips{calls};
};

TEST_F(AppCenterDlgTest, OpeningTheVotesAsksToCloseAStartedVote) {
  CAppCenterDlg& page = Open();
  FakeVoteWindows windows;
  QStringList asked;
  // In this test 2 stands for cancelling and 1 for agreeing. The callback reads the variable by
  // reference, so changing it later changes the next answer.
  int answer = 2;
  page.SetAsk([&](const QString& text) {
    asked.append(text);
    return answer;
  });
  windows.startOpen = true;
  page.OpenVotes();  // cancelled: nothing changes
  EXPECT_EQ(windows.calls, QStringList());
  EXPECT_EQ(asked,
            QStringList{QStringLiteral("您已经开启了一个投票。确定关闭并打开一个新的窗口吗？")});
  answer = 1;
  page.OpenVotes();
  // The order matters: the start-a-vote window closes before the votes window is made.
  EXPECT_EQ(windows.calls, (QStringList{"close start", "create"}));
  windows.calls.clear();
  // startOpen was cleared by the close, so nothing is asked this time.
  page.OpenVotes();  // open already: raised, not made twice
  EXPECT_EQ(windows.calls, QStringList{"raise"});
}

TEST_F(AppCenterDlgTest, NewVotesWithinOnePeriodGiveOneTip) {
  CAppCenterDlg& page = Open();
  FakeVoteWindows windows;
  for (int i = 0; i < 3; ++i)
    PostMessage(page.GetSafeHwnd(), kMsgVoteEvent, 0, 6);
  // Posted messages wait in the queue, so the page sees the three notices only here.
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(page.HasNewVoteMark());
  EXPECT_EQ(NewCom(), QStringLiteral("1"));
  // Called directly, so the test need not wait for the period to pass. The first call shows one
  // tip for all three notices and uses them up; the second must add nothing.
  page.ShowPendingNotices();
  page.ShowPendingNotices();
  EXPECT_EQ(windows.calls, QStringList{QStringLiteral("tip 0 您有新的投票。")});

  // While the votes window is open a new vote reloads it and leaves no mark.
  windows.votesOpen = true;
  windows.calls.clear();
  PostMessage(page.GetSafeHwnd(), kMsgVoteEvent, 0, 6);
  ASSERT_TRUE(DrainPostedMessages());
  // The mark set by the first three notices has to go as well, not just stay unset.
  EXPECT_FALSE(page.HasNewVoteMark());
  EXPECT_EQ(windows.calls, QStringList{"reload"});
}

TEST_F(AppCenterDlgTest, TheAnswerToStartingAVoteIsToldOverItsWindow) {
  CAppCenterDlg& page = Open();
  struct Case {
    // The result carried by the message's last argument; the two flags say which windows are open
    // when it arrives.
    LPARAM value;
    bool startOpen;
    bool votesOpen;
    QStringList lines;
  };
  const QString over = QStringLiteral(
      "the application tools will tell \"%1\" over the start-a-vote window (%2, %3)");
  const QString enable =
      QStringLiteral("the application tools will enable the start-a-vote window's submit");
  // An open start-a-vote window gets the answer, even with the votes window open too (result 9).
  // Result 6 tells of success and closes it; the others give back its submit button, with or
  // without a message. With only the votes window open the bare number is passed on to it, and
  // with neither open nothing happens.
  const Case cases[] = {
      {6,
       true,
       false,
       {over.arg(QStringLiteral("您成功发起了一次投票！")).arg(3).arg(7),
        QStringLiteral("the application tools will close the start-a-vote window after its vote")}},
      {9, true, true, {over.arg(QStringLiteral("无发起投票权限！")).arg(0).arg(0), enable}},
      {13, true, false, {over.arg(QStringLiteral("参与人过多！")).arg(0).arg(0), enable}},
      // No message, but the submit button comes back.
      {7, true, false, {enable}},
      {14, true, false, {enable}},
      {8,
       false,
       true,
       {QStringLiteral("the application tools will tell the votes window the start result 8")}},
      {8, false, false, {}},
  };
  class OpenWindows : public AppToolStandIn {
   public:
    bool IsStartVoteOpen() override { return start; }
    bool IsVotesOpen() override { return votes; }
    bool start = false;
    bool votes = false;
  } windows;
  AppToolCalls::Register(&windows);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.startOpen << c.votesOpen);
    windows.start = c.startOpen;
    windows.votes = c.votesOpen;
    // Each case compares the whole list, so lines of the case before must not remain.
    CallRecorder::Clear();
    // The first number tells the kinds of vote event apart: 5 brings the answer to starting a
    // vote, where the test above sent 0 for a new vote.
    PostMessage(page.GetSafeHwnd(), kMsgVoteEvent, 5, c.value);
    ASSERT_TRUE(DrainPostedMessages());
    EXPECT_EQ(CallRecorder::Lines(), c.lines);
  }
  AppToolCalls::Register(nullptr);
}

TEST_F(AppCenterDlgTest, ThePageReloadsItsSkinOnlyWhenBehind) {
  CAppCenterDlg& page = Open();
  // The reload is called through the base class, as for any pane of the main window.
  MainWindowPane& pane = page;
  // Opening the page may have set the flag, so it is cleared to make the first check mean
  // something.
  page.m_bSkinChanged = false;
  pane.ReloadSkinIfBehind(g_strSkinFolder);
  EXPECT_FALSE(page.m_bSkinChanged);
  // A folder name other than the one the page loaded is what makes it behind; the equal name above
  // must leave the flag alone.
  pane.ReloadSkinIfBehind(g_strSkinFolder + QStringLiteral("-other"));
  EXPECT_TRUE(page.m_bSkinChanged);
}

}  // namespace
