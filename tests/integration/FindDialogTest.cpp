// The find dialog of the in-process client (alice) against the stand-in service, whose
// organisation has ten people named with "李" and ten groups named with "项目群": a people
// search shows ten results on two pages and asks the service for their friend-validation
// settings; a group search shows the answer to its latest request only; a group search whose
// answer never reaches the dialog ends in the no-result text when its countdown (on a test
// clock) runs out. Each state is written to build/screenshots/.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPointer>

#include <set>

#include "Colorref.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactModel.h"
#include "ContactRequests.h"
#include "ExEdit.h"
#include "FriendPendingState.h"
#include "FriendRoutines.h"
#include "PublicGroupCommands.h"
#include "RecordingPaneDialogs.h"
#include "RecvThread.h"
#include "SignInValues.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "TimerHost.h"
#include "UserFolderFixture.h"
#include "contactviews/dialogs/Search2Dlg.h"
#include "contactviews/panes/ContactPaneHost.h"

namespace {

// What the dialog asks of the main window and the windows it opens, written down.
class RecordingFindHost : public ContactPaneHost {
 public:
  void ShowContactCard(std::int32_t id) override { calls << QStringLiteral("card %1").arg(id); }
  void OpenChatWindow(std::int32_t id, bool files) override {
    calls << QStringLiteral("chat %1 %2").arg(id).arg(files);
  }
  void ShowFoundGroup(const GroupApplyInfo& group) override {
    calls << QStringLiteral("group window %1").arg(group.sid);
  }
  void OpenJoinGroupDialog(const GroupApplyInfo& group) override {
    calls << QStringLiteral("join dialog %1").arg(group.sid);
  }
  void RememberGroupJoin(std::uint32_t sid, const QString& name) override {
    calls << QStringLiteral("joining %1 %2").arg(sid).arg(name);
  }
  QStringList calls;
};

// The dialog's countdown timer: the test moves it on by calling the dialog's tick.
class TestClock : public TimerHost {
 public:
  void SetTimer(UINT_PTR id, UINT) override { running.insert(id); }
  void KillTimer(UINT_PTR id) override { running.erase(id); }
  std::set<UINT_PTR> running;
};

class FindDialogFromService : public UserFolderFixture {
 protected:
  // The demo organisation with the people and groups of the searches added.
  std::vector<std::string> ServiceArguments() const override {
    const QString path = m_temp.filePath(QStringLiteral("find-org.sql"));
    QFile fixture(path);
    if (!fixture.open(QIODevice::WriteOnly)) return {};
    for (const char* part : {"service/fixtures/demo-org.sql",
                             "tests/integration/fixtures/find-people-and-groups.sql"}) {
      QFile source(SourcePath(QString::fromLatin1(part)));
      if (!source.open(QIODevice::ReadOnly)) return {};
      fixture.write(source.readAll());
    }
    return {"--fixture", path.toStdString()};
  }

  void SetUp() override {
    UserFolderFixture::SetUp();
    SetSkinFolder(QStringLiteral("default"));
    LoadSkinColors();
    AccountIsMailAddress = true;
    FriendPendingState::Instance().validationTypes.clear();
  }

  void TearDown() override {
    m_dialog.reset();
    UserFolderFixture::TearDown();
  }

  // Signs alice in and fills the contact store from the service's organisation.
  void SignInWithOrganisation() {
    ASSERT_TRUE(SignIn(m_thread));
    RequestMailDomains(0);
    RequestContactList(0);
    RequestPresenceList();
    ASSERT_TRUE(WaitUntil(
        [&] {
          const ContactInfo* own = m_store.FindCached(static_cast<std::int32_t>(OwnUserId.load()));
          return m_store.PersonCount() == 19 && !m_model.Sync().RebuildPending() &&
                 own != nullptr && own->m_nState == 2;
        },
        10000));
    m_store.OwnRecord().m_nState = 2;
  }

  void OpenDialog() {
    m_dialog = std::make_unique<CSearch2Dlg>(m_store, m_host, m_dialogs, &m_clock);
    m_dialog->Create();
    ShowActive(m_dialog.get());
  }

  // Clicks an element in its middle.
  void Click(int id) {
    const QPoint at = m_dialog->ElementAt(id).ClientRect().center();
    MoveMouse(m_dialog.get(), at);
    PressMouse(m_dialog.get(), at);
    ReleaseMouse(m_dialog.get(), at);
    ProcessEvents();
  }

  // Types the text into the search box (replacing what it shows) and presses Enter.
  void Search(const QString& text) {
    m_dialog->SearchBox().setFocus();
    ProcessEvents();
    m_dialog->SearchBox().selectAll();
    TypeText(text);
    PressKey(m_dialog.get(), Qt::Key_Return);
    ProcessEvents();
  }

  int VisibleCells() {
    int cells = 0;
    for (int cell = 0; cell < kFindCellsPerPage; ++cell)
      cells += m_dialog->ElementAt(CSearch2Dlg::CellElement(cell, CSearch2Dlg::kPicture)).m_bVisible
                   ? 1
                   : 0;
    return cells;
  }

  QString Text(int id) { return m_dialog->ElementAt(id).GetText(); }

  // The group answers (232) the window has received so far, in order.
  std::vector<std::vector<std::uint8_t>> GroupAnswers() const {
    std::vector<std::vector<std::uint8_t>> answers;
    for (const RecordedMessage& message : m_main->window().Messages())
      if (message.message == kMsgGroupPacket.id && message.wParam == CMDG_GROUP_FIND_ANSWER)
        answers.push_back(message.bytes);
    return answers;
  }

  void Screenshot(const QString& name) {
    const QString folder =
        qEnvironmentVariable("PQ_TEST_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    Grab(m_dialog.get()).save(folder + QStringLiteral("/CSearch2Dlg_%1.png").arg(name));
  }

  CContactModel m_model;
  CContactStore& m_store = m_model.Store();
  CRecvThread m_thread;
  RecordingFindHost m_host;
  RecordingPaneDialogs m_dialogs;
  TestClock m_clock;
  std::unique_ptr<CSearch2Dlg> m_dialog;
};

}  // namespace

TEST_F(FindDialogFromService, PeopleFoundLocallyShowTenResultsOnTwoPages) {
  SignInWithOrganisation();
  OpenDialog();
  EXPECT_EQ(m_dialog->SearchBox().text(), QStringLiteral("请输入联系人姓名/帐号"));
  EXPECT_EQ(Text(CSearch2Dlg::kPageText), QStringLiteral("当前第 1/1 页"));
  EXPECT_FALSE(m_dialog->ElementAt(CSearch2Dlg::kStatus).m_bVisible);
  Screenshot(QStringLiteral("people_start"));

  m_main->window().Clear();
  Search(QStringLiteral("李"));
  ASSERT_EQ(m_dialog->Model().ResultIds().size(), 10u);
  EXPECT_EQ(Text(CSearch2Dlg::kResultCaption), QStringLiteral("查找：李"));
  EXPECT_EQ(Text(CSearch2Dlg::kPageText), QStringLiteral("当前第 1/2 页"));
  EXPECT_FALSE(m_dialog->ElementAt(CSearch2Dlg::kPrevious).m_bEnabled);
  EXPECT_TRUE(m_dialog->ElementAt(CSearch2Dlg::kNext).m_bEnabled);
  EXPECT_EQ(VisibleCells(), 9);
  EXPECT_FALSE(m_dialog->ElementAt(CSearch2Dlg::kStatus).m_bVisible);
  // The found people's friend-validation settings come from the service.
  const auto settings =
      m_main->window().WaitFor(kMsgFriendPacket, CMDG_CONTACT_SEARCH_ANSWER, 10000);
  ASSERT_TRUE(settings);
  ASSERT_TRUE(ApplyFriendPacket(CMDG_CONTACT_SEARCH_ANSWER, PacketCopy{settings->bytes}));
  for (std::int32_t id : m_dialog->Model().ResultIds())
    EXPECT_EQ(FriendPendingState::Instance().validationTypes.count(static_cast<std::uint32_t>(id)),
              1u)
        << id;
  const QImage first = Grab(m_dialog.get());
  // The keyword in red in the names of the grid.
  EXPECT_TRUE(HasInk(first, QRect(0, 220, CSearch2Dlg::kWidth, 240), QColor(0xDC, 0, 0)));
  Screenshot(QStringLiteral("people_page1"));

  Click(CSearch2Dlg::kNext);
  EXPECT_EQ(Text(CSearch2Dlg::kPageText), QStringLiteral("当前第 2/2 页"));
  EXPECT_TRUE(m_dialog->ElementAt(CSearch2Dlg::kPrevious).m_bEnabled);
  EXPECT_FALSE(m_dialog->ElementAt(CSearch2Dlg::kNext).m_bEnabled);
  EXPECT_EQ(VisibleCells(), 1);
  Screenshot(QStringLiteral("people_page2"));

  // The one cell of page 2 is the tenth result; its actions reach the main window.
  const std::int32_t tenth = m_dialog->Model().ResultIds()[9];
  Click(CSearch2Dlg::CellElement(0, CSearch2Dlg::kSendMessage));
  Click(CSearch2Dlg::CellElement(0, CSearch2Dlg::kPicture));
  EXPECT_EQ(m_host.calls, (QStringList{QStringLiteral("chat %1 0").arg(tenth),
                                       QStringLiteral("card %1").arg(tenth)}));

  // The group tab and back: the people's page and keyword come back.
  Click(CSearch2Dlg::kGroupTab);
  EXPECT_EQ(m_dialog->SearchBox().text(), QStringLiteral("李"));  // typed text stays
  EXPECT_EQ(VisibleCells(), 0);
  Click(CSearch2Dlg::kPersonTab);
  EXPECT_EQ(Text(CSearch2Dlg::kPageText), QStringLiteral("当前第 2/2 页"));
  EXPECT_EQ(Text(CSearch2Dlg::kResultCaption), QStringLiteral("查找：李"));
  EXPECT_EQ(VisibleCells(), 1);
}

TEST_F(FindDialogFromService, AGroupSearchShowsTheAnswerToItsLatestRequestOnly) {
  SignInWithOrganisation();
  OpenDialog();
  Click(CSearch2Dlg::kGroupTab);
  m_main->window().Clear();

  Search(QStringLiteral("项目群1"));  // one group: 项目群10
  ASSERT_TRUE(WaitUntil([&] { return GroupAnswers().size() == 1; }, 10000));
  EXPECT_EQ(Text(CSearch2Dlg::kStatus), QStringLiteral("正在努力搜索，请耐心等待..."));
  EXPECT_EQ(m_clock.running, (std::set<UINT_PTR>{CSearch2Dlg::kCountdownTimer}));
  Search(QStringLiteral("  项目群 "));  // ten groups; the blanks are trimmed
  ASSERT_TRUE(WaitUntil([&] { return GroupAnswers().size() == 2; }, 10000));
  const auto answers = GroupAnswers();

  // The answer to the newer request is shown.
  HandleGroupPacket(CMDG_GROUP_FIND_ANSWER, PacketCopy{answers[1]}, 0);
  ASSERT_EQ(m_dialog->Model().Groups().size(), 10u);
  EXPECT_EQ(Text(CSearch2Dlg::kResultCaption), QStringLiteral("查找：项目群"));
  EXPECT_EQ(Text(CSearch2Dlg::kPageText), QStringLiteral("当前第 1/2 页"));
  EXPECT_FALSE(m_dialog->ElementAt(CSearch2Dlg::kPrevious).m_bEnabled);
  EXPECT_TRUE(m_dialog->ElementAt(CSearch2Dlg::kNext).m_bEnabled);
  EXPECT_EQ(VisibleCells(), 9);
  EXPECT_FALSE(m_dialog->ElementAt(CSearch2Dlg::kStatus).m_bVisible);
  const CExControl& join = m_dialog->ElementAt(CSearch2Dlg::CellElement(0, CSearch2Dlg::kJoin));
  EXPECT_TRUE(join.m_bVisible);
  EXPECT_TRUE(join.m_bEnabled);
  EXPECT_FALSE(
      m_dialog->ElementAt(CSearch2Dlg::CellElement(0, CSearch2Dlg::kAddFriend)).m_bVisible);
  EXPECT_EQ(Text(CSearch2Dlg::CellElement(0, CSearch2Dlg::kSecondLine)), QStringLiteral("(101)"));
  // The countdown stops at its next tick.
  m_dialog->CountdownTick();
  EXPECT_TRUE(m_clock.running.empty());

  // The older request's answer, arriving late, changes nothing.
  HandleGroupPacket(CMDG_GROUP_FIND_ANSWER, PacketCopy{answers[0]}, 0);
  EXPECT_EQ(m_dialog->Model().Groups().size(), 10u);
  EXPECT_EQ(VisibleCells(), 9);
  Screenshot(QStringLiteral("groups_page1"));

  Click(CSearch2Dlg::kNext);
  EXPECT_EQ(Text(CSearch2Dlg::kPageText), QStringLiteral("当前第 2/2 页"));
  EXPECT_EQ(VisibleCells(), 1);
  Screenshot(QStringLiteral("groups_page2"));
  // The second page's longer name is drawn whole, not cut to the width of the shorter name the
  // same cell showed on the first page.
  {
    const CExControl& name =
        m_dialog->ElementAt(CSearch2Dlg::CellElement(0, CSearch2Dlg::kName));
    const QString shown = QStringLiteral("项目群10");
    const int width =
        QFontMetrics(MakeSkinFont(12, 400, false, QStringLiteral("宋体"))).horizontalAdvance(shown);
    EXPECT_GE(name.m_nWidth, width);
    const QImage page = Grab(m_dialog.get());
    int dark = 0;  // pixels of the last digit's glyph
    for (int x = name.m_nX + width - 6; x < name.m_nX + width; ++x)
      for (int y = name.m_nY; y < name.m_nY + name.m_nHeight; ++y)
        dark += page.pixelColor(x, y).lightness() < 170 ? 1 : 0;
    EXPECT_GT(dark, 4);
  }

  // A group open to anyone is joined at once with an empty text; the pane keeps its name.
  m_main->window().Clear();
  Click(CSearch2Dlg::CellElement(0, CSearch2Dlg::kJoin));
  EXPECT_EQ(m_host.calls, QStringList{QStringLiteral("joining 110 项目群10")});
  const auto joined = m_main->window().WaitFor(kMsgGroupPacket, CMDG_GROUP_JOIN_ANSWER, 10000);
  ASSERT_TRUE(joined);
  ASSERT_GE(joined->bytes.size(), 26u);
  EXPECT_EQ(joined->bytes[24] * 256 + joined->bytes[25], 0);  // accepted
  Click(CSearch2Dlg::CellElement(0, CSearch2Dlg::kName));
  EXPECT_EQ(m_host.calls.last(), QStringLiteral("group window 110"));
}

// Names in a result cell: one a little wider than 100 pixels is drawn whole, since the cell
// has room to its edge; longer ones end in "…" where the cell ends, in the colour of the run
// that is cut: inside the highlighted keyword, or, when not even "…" fits after the text
// before the keyword, inside that text.
TEST_F(FindDialogFromService, ANameLongerThanItsCellEndsInAnEllipsisAndOneThatFitsIsWhole) {
  SignInWithOrganisation();
  OpenDialog();
  Click(CSearch2Dlg::kGroupTab);
  Search(QStringLiteral("项目群"));
  struct Case {
    QString name;
    bool cut;
    bool redEllipsis;
  };
  const Case cases[] = {{QStringLiteral("项目群一二三四五六"), false, false},
                        {QStringLiteral("项目群华东区销售部第二小组"), true, false},
                        {QStringLiteral("华东区销售部第二项目群"), true, true},
                        {QStringLiteral("华东区销售部第二三项目群"), true, false}};
  m_dialog->ClearSearchResults();
  for (std::uint32_t i = 0; i < std::size(cases); ++i) {
    GroupApplyInfo group;
    group.sid = 900 + i;
    group.name = cases[i].name;
    m_dialog->AppendSearchResult(group);
  }
  m_dialog->SearchAnswered();
  ProcessEvents();
  const QImage page = Grab(m_dialog.get());
  Screenshot(QStringLiteral("groups_long_names"));
  const int glyph = QFontMetrics(MakeSkinFont(12, 400, false, QStringLiteral("宋体")))
                        .horizontalAdvance(QStringLiteral("项"));
  const auto inked = [&](int x, int y) { return page.pixelColor(x, y).lightness() < 200; };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name.toStdString());
    const CExControl& name =
        m_dialog->ElementAt(CSearch2Dlg::CellElement(static_cast<int>(i), CSearch2Dlg::kName));
    const int left = name.m_nX;
    const int top = name.m_nY;
    const int bottom = name.m_nY + 13;  // the second line starts 14 pixels lower
    // The name's last inked column, looked for up to the next cell.
    int last = -1;
    for (int x = left; x < left + 125; ++x)
      for (int y = top; y <= bottom; ++y)
        if (inked(x, y)) last = x;
    ASSERT_GE(last, left);
    EXPECT_LT(last, left + 111);  // within the cell's room
    // The rows the last glyph inks: a character inks most of them, "…" only its dots.
    int rows = 0;
    QColor darkest = Qt::white;
    for (int y = top; y <= bottom; ++y) {
      bool any = false;
      for (int x = last - glyph / 2; x <= last; ++x) {
        if (!inked(x, y)) continue;
        any = true;
        if (page.pixelColor(x, y).lightness() < darkest.lightness())
          darkest = page.pixelColor(x, y);
      }
      rows += any ? 1 : 0;
    }
    if (c.cut) {
      EXPECT_LE(rows, 3);
      EXPECT_EQ(darkest.red() - darkest.green() > 80, c.redEllipsis)
          << darkest.name().toStdString();
    } else {
      EXPECT_GE(rows, 6);
      // Whole: nine characters from the left edge.
      EXPECT_GT(last, left + 8 * glyph);
    }
  }
}

TEST_F(FindDialogFromService, AGroupSearchWithoutAnAnswerEndsInTheNoResultTextAfterItsCountdown) {
  SignInWithOrganisation();
  OpenDialog();
  Click(CSearch2Dlg::kGroupTab);
  Search(QStringLiteral("没有这个群"));  // the answer is never handed to the dialog
  const QString waiting = QStringLiteral("正在努力搜索，请耐心等待...");
  EXPECT_EQ(Text(CSearch2Dlg::kStatus), waiting);
  // Waiting shows a turning progress mark in the accent colour, not the warning mark.
  const QRect mark(188, 310, 24, 24);
  const QColor ring = ColorFromRef(g_skinColors.qcolor[1]);  // the mark's pale track
  const QColor warning(240, 160, 30);
  const QImage first = Grab(m_dialog.get());
  EXPECT_FALSE(HasInk(first, mark, warning));
  EXPECT_TRUE(HasInk(first, mark, ring));
  ASSERT_TRUE(WaitUntil([&] { return Grab(m_dialog.get()).copy(mark) != first.copy(mark); }, 5000));
  Screenshot(QStringLiteral("groups_waiting"));
  for (int second = 1; second < kFindGroupWaitSeconds; ++second)
    m_dialog->CountdownTick();
  EXPECT_EQ(Text(CSearch2Dlg::kStatus), waiting);
  EXPECT_FALSE(m_clock.running.empty());
  m_dialog->CountdownTick();
  EXPECT_TRUE(m_clock.running.empty());
  const CExControl& status = m_dialog->ElementAt(CSearch2Dlg::kStatus);
  EXPECT_TRUE(status.m_bVisible);
  EXPECT_EQ(status.GetText(), QStringLiteral("没有找到符合搜索条件的群！"));
  EXPECT_EQ(status.m_nX, 213);
  EXPECT_EQ(Text(CSearch2Dlg::kPageText), QStringLiteral("当前第 1/1 页"));
  EXPECT_FALSE(m_dialog->ElementAt(CSearch2Dlg::kPrevious).m_bEnabled);
  EXPECT_FALSE(m_dialog->ElementAt(CSearch2Dlg::kNext).m_bEnabled);
  // The hint picture stands left of the text: the warning mark now.
  const QImage shot = Grab(m_dialog.get());
  EXPECT_NE(shot.pixelColor(188 + 5, 310 + 12), shot.pixelColor(188 + 5, 300));
  EXPECT_TRUE(HasInk(shot, mark, warning));
  Screenshot(QStringLiteral("groups_no_result"));

  // Signed out, a group search is refused and nothing is sent.
  m_store.OwnRecord().m_nState = 0;
  m_main->window().Clear();
  Search(QStringLiteral("项目群"));
  EXPECT_EQ(m_dialogs.TakeShown(), QStringList{QStringLiteral("提示|请先登录再进行操作！")});
  EXPECT_EQ(m_dialog->Model().KindKeyword(2), QStringLiteral("没有这个群"));

  // Escape closes the dialog for good: it deletes itself and leaves the answers' way.
  QPointer<CSearch2Dlg> closing = m_dialog.release();
  PressKey(closing.data(), Qt::Key_Escape);
  ASSERT_TRUE(WaitUntil([&] { return closing.isNull(); }, 5000));
  std::uint32_t pending = 0;
  EXPECT_FALSE(GroupSearchDialogCalls::Current().PendingSearch(pending));
}
