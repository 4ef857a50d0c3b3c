// The quick replies of visitor conversations: the buttons of the tree's rows, where public
// files are kept, the panel's groups and placeholders, the group it opens, what a double
// click hands the conversation, deleting, the my-reply editor and the ordering window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include <deque>
#include <map>
#include <tuple>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "ChatDlg.h"
#include "ChatPanel.h"
#include "ChatWindowsForMainWindow.h"
#include "CommandNumbers.h"
#include "DialogClicks.h"
#include "EmoticonFile.h"
#include "GeneratedSkin.h"
#include "ImageDlg.h"
#include "KnownPeople.h"
#include "PrivateReplyDlg.h"
#include "ProfileIni.h"
#include "QueuedRequests.h"
#include "QuickReplyDlg.h"
#include "ReplyOrderDlg.h"
#include "ReplyStatements.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SharedPictures.h"
#include "SignedInAccount.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "StatementSupport.h"
#include "TestSupport.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/trees/ContactViewMessages.h"

namespace {

using namespace QuickReplyKind;

// Answers the questions in order (yes when none is queued) and writes down what was shown.
class AnsweringPrompts : public PanePrompts {
 public:
  AnsweringPrompts() { PanePrompts::Register(this); }
  ~AnsweringPrompts() override { PanePrompts::Register(nullptr); }
  void Notify(QWidget*, const QString& text, int) override { shown << text; }
  bool Ask(QWidget*, const QString& text, int) override {
    shown << text;
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  QStringList shown;
  std::deque<bool> answers;
};

// Windows that closed themselves go.
void DeleteClosedWindows() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QRect RowRect(const CQuickReplyTree& tree, HTREEITEM item) {
  QRect row;
  tree.GetItemRect(item, &row, false);
  return row;
}

TEST(QuickReplyRowsTest, ButtonsArePressedWhereTheyAreDrawn) {
  // Right end 200, top 100; replies are 24 pixels high, the link row 30.
  const QRect reply(0, 100, 200, 24);
  const QRect links(0, 100, 200, 30);
  struct Case {
    int kind;
    QPoint point;
    QuickReplyHot hot;
  };
  const Case cases[] = {
      {kMine, {180, 105}, QuickReplyHot::Delete},  // right - 20, top + 5: the picture's corner
      {kMine, {195, 120}, QuickReplyHot::Delete},  // its last pixel
      {kMine, {196, 112}, QuickReplyHot::None},    // past it
      {kMine, {188, 104}, QuickReplyHot::None},    // above it
      {kMine, {188, 121}, QuickReplyHot::None},    // below it
      {kMine, {160, 105}, QuickReplyHot::Edit},    // right - 40
      {kMine, {175, 120}, QuickReplyHot::Edit},
      {kMine, {176, 112}, QuickReplyHot::None},  // between the two
      {kMine, {179, 112}, QuickReplyHot::None},
      {kMine, {159, 112}, QuickReplyHot::None},
      {kMine, {60, 112}, QuickReplyHot::None},     // on the text
      {kShared, {188, 112}, QuickReplyHot::None},  // public replies have no buttons
      {kFile, {188, 112}, QuickReplyHot::None},
      {kGroup, {165, 115}, QuickReplyHot::None},
      {kPlaceholder, {188, 112}, QuickReplyHot::None},
      {kButtons, {140, 108}, QuickReplyHot::Add},  // right - 60, a 14-pixel line centred
      {kButtons, {163, 121}, QuickReplyHot::Add},  // the end of two characters
      {kButtons, {164, 115}, QuickReplyHot::None},
      {kButtons, {139, 115}, QuickReplyHot::None},
      {kButtons, {170, 108}, QuickReplyHot::Order},  // right - 30
      {kButtons, {193, 121}, QuickReplyHot::Order},
      {kButtons, {194, 115}, QuickReplyHot::None},
      {kButtons, {170, 107}, QuickReplyHot::None},
      {kButtons, {170, 122}, QuickReplyHot::None},
  };
  for (const Case& c : cases) {
    const QRect& row = c.kind == kButtons ? links : reply;
    EXPECT_EQ(HitTestQuickReplyRow(c.kind, row, c.point), c.hot)
        << "kind " << c.kind << " at " << c.point.x() << "," << c.point.y();
  }
}

class QuickReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    SendQueue.Clear();
    // The icon pack of the generated skin, as the program finds it at start.
    m_iconPack = {g_strIconIndexPath, g_strIconDataPath};
    m_sharedPictures = g_sharedPictures;
    g_strIconIndexPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicoindex.ini"));
    g_strIconDataPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicodata"));
  }
  void TearDown() override {
    CImageDlg::Destroy();
    SendQueue.Clear();
    std::tie(g_strIconIndexPath, g_strIconDataPath) = m_iconPack;
    g_sharedPictures = m_sharedPictures;
  }

  CChatDlg* OpenVisitor() {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = kVisitor;
    setup.isVisitor = true;
    m_people.Person(kVisitor).m_bVisitorReplied = 1;
    CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
    EXPECT_NE(window, nullptr);
    EXPECT_NE(window->Panel().QuickReplyPanel(), nullptr);
    return window;
  }
  // A panel shown on its own, as the right panel shows it.
  CQuickReplyDlg* ShownPanel(CChatDlg* window) {
    CQuickReplyDlg* panel = window->Panel().QuickReplyPanel();
    panel->setGeometry(0, 0, 220, 420);
    panel->show();
    ProcessEvents();
    return panel;
  }
  std::int32_t AddOwn(const QString& content, std::int32_t sid, std::int32_t sort = 0) {
    QuickReplyPhraseRecord reply;
    reply.content = content;
    reply.sid = sid;
    reply.sort = sort;
    return InsertPrivateReply(reply);
  }
  void AddPublic(const QString& content, std::int32_t sid) {
    QuickReplyPhraseRecord reply;
    reply.content = content;
    reply.sid = sid;
    reply.sort = sid;
    InsertPublicReply(reply);
  }
  void AddFile(std::int32_t id, std::int32_t type, const QString& name) {
    QuickReplyGroupRecord file;
    file.fileid = id;
    file.type = type;
    file.filename = name;
    InsertPublicFile(file);
  }
  void Reload(CChatDlg* window) { m_windows.ReloadQuickReplies({window->GetSafeHwnd()}); }
  // The rows under each group as "kind:text", the groups as "[name]".
  static QStringList Rows(CQuickReplyDlg* panel) {
    QStringList rows;
    CQuickReplyTree& tree = panel->Tree();
    for (HTREEITEM group : tree.Items().Children(HTREEITEM{})) {
      rows << u'[' + tree.GetItemName(group) + u']';
      for (HTREEITEM item : tree.Items().Children(group))
        rows << QString::number(tree.Kind(item)) + u':' + tree.GetItemName(item);
    }
    return rows;
  }
  static HTREEITEM Child(CQuickReplyDlg* panel, CQuickReplyDlg::Group group, int index) {
    return panel->Tree().Items().ChildAt(panel->GroupItem(group), index);
  }
  // The requests of the command queued since the last look, each put together from its parts
  // (one part each here).
  static std::vector<JoinedParts> Requests(std::uint16_t command) {
    std::vector<JoinedParts> found;
    for (const PacketBytes& packet : TakeQueuedPackets())
      if (LoadU16BE(packet.data() + 2) == command) found.push_back(JoinParts({packet}));
    return found;
  }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  std::pair<QString, QString> m_iconPack;
  SharedPictureSet m_sharedPictures;  // the tables a test loads, put back after it
  KnownPeople m_people;
  AnsweringPrompts m_prompts;
  ChatWindowsForMainWindow m_windows;
};

TEST_F(QuickReplyTest, PublicFilesAreKeptUnderTheirIdAndConfinedName) {
  const QString folder = SessionPaths::UserFolder() + QStringLiteral("/public/");
  struct Case {
    std::int32_t type;
    std::int32_t id;
    QString name;
    QString path;  // empty: none
  };
  const Case cases[] = {
      {0, 12, "报价单.pdf", folder + "12_报价单.pdf"},
      {0, -1, "a.txt", folder + "4294967295_a.txt"},  // the id is unsigned
      {1, 12, "photo.png", folder + "12"},
      {1, 12, "../../x.png", folder + "12"},  // a picture's name is not used
      {7, 3, "any", folder + "3"},
      {0, 12, "../../etc/passwd", {}},
      {0, 12, "sub/name.txt", {}},
      {0, 12, "sub\\name.txt", {}},
      {0, 12, "..", {}},
      {0, 12, ".", {}},
      {0, 12, "", {}},
  };
  for (const Case& c : cases) {
    QuickReplyGroupRecord file;
    file.type = c.type;
    file.fileid = c.id;
    file.filename = c.name;
    EXPECT_EQ(PublicFileLocalPath(file).value_or(QString()), c.path) << c.name.toStdString();
  }
  // The lists carry the path with each file.
  AddFile(5, 0, "手册.doc");
  AddFile(6, 0, "../bad");
  std::vector<QuickReplyGroupRecord> files;
  GetPublicFiles(files);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].localPath, folder + "5_手册.doc");
  EXPECT_EQ(files[1].localPath, QString());
}

TEST_F(QuickReplyTest, EmptyGroupsShowTheirPlaceholdersAndTheLinkRow) {
  CChatDlg* window = OpenVisitor();
  CQuickReplyDlg* panel = window->Panel().QuickReplyPanel();
  ASSERT_TRUE(panel->IsCreated());
  EXPECT_FALSE(panel->isVisible());  // until its page shows
  EXPECT_EQ(Rows(panel), (QStringList{"[我的回复]", "5:暂无内容，请添加。", "4:添加,删除按钮",
                                      "[公共回复]", "5:暂无内容，请联系管理员添加。", "[常用资料]",
                                      "5:暂无资料，请联系管理员添加。"}));
  // With replies and files, the placeholders go; the link row stays last under my replies.
  AddOwn("稍等", 11);
  AddOwn("not confirmed yet", 0);
  AddPublic("您好", 1);
  AddFile(5, 0, "手册.doc");
  Reload(window);
  EXPECT_EQ(Rows(panel), (QStringList{"[我的回复]", "1:稍等", "4:添加,删除按钮", "[公共回复]",
                                      "2:您好", "[常用资料]", "3:手册.doc"}));
  for (CQuickReplyDlg::Group group :
       {CQuickReplyDlg::kMyReplies, CQuickReplyDlg::kPublicReplies, CQuickReplyDlg::kPublicFiles})
    panel->Tree().Expand(panel->GroupItem(group), true);
  SaveScreenshot(Grab(ShownPanel(window)), QStringLiteral("QuickReplyDlg-groups"));
}

TEST_F(QuickReplyTest, EachEmptyGroupAndOnlyItShowsItsPlaceholder) {
  CChatDlg* window = OpenVisitor();
  CQuickReplyDlg* panel = window->Panel().QuickReplyPanel();
  struct Case {
    bool mine, shared, files;  // what the tables hold
    QStringList rows;
  };
  const QStringList mine{"[我的回复]", "1:稍等", "4:添加,删除按钮"};
  const QStringList noMine{"[我的回复]", "5:暂无内容，请添加。", "4:添加,删除按钮"};
  const QStringList shared{"[公共回复]", "2:您好"};
  const QStringList noShared{"[公共回复]", "5:暂无内容，请联系管理员添加。"};
  const QStringList files{"[常用资料]", "3:手册.doc"};
  const QStringList noFiles{"[常用资料]", "5:暂无资料，请联系管理员添加。"};
  const Case cases[] = {
      {true, false, false, mine + noShared + noFiles},
      {false, true, false, noMine + shared + noFiles},
      {false, false, true, noMine + noShared + files},
      {true, true, false, mine + shared + noFiles},
      {false, true, true, noMine + shared + files},
  };
  for (const Case& c : cases) {
    for (const char* table : {"private_reply", "public_reply", "public_file"})
      ExecuteOnPath(MainDatabasePath(), QStringLiteral("delete from %1").arg(table), {});
    if (c.mine) AddOwn("稍等", 11);
    if (c.shared) AddPublic("您好", 1);
    if (c.files) AddFile(5, 0, "手册.doc");
    Reload(window);
    EXPECT_EQ(Rows(panel), c.rows) << c.mine << c.shared << c.files;
  }
}

TEST_F(QuickReplyTest, TheFirstLoadOpensTheSavedGroupAndReloadsKeepTheOpenOne) {
  const QString setup = SessionPaths::UserFolder() + QStringLiteral("/setup.ini");
  using G = CQuickReplyDlg::Group;
  struct First {
    const char* saved;  // nullptr: no key
    G open;
  };
  const First firsts[] = {{nullptr, G::kMyReplies},
                          {"2", G::kPublicReplies},
                          {"3", G::kPublicFiles},
                          {"0", G::kNoGroup}};
  for (const First& c : firsts) {
    if (c.saved)
      ProfileIni::WriteString(setup, "QuickReplyTree", "value", c.saved);
    else
      ProfileIni::DeleteKey(setup, "QuickReplyTree", "value");
    CChatDlg* window = OpenVisitor();
    EXPECT_EQ(window->Panel().QuickReplyPanel()->OpenGroup(), c.open)
        << (c.saved ? c.saved : "none");
    window->CloseChatWindow(true);
    ProcessEvents();
  }
  // Later loads keep what is open: public replies before files before my replies.
  CChatDlg* window = OpenVisitor();
  CQuickReplyDlg* panel = window->Panel().QuickReplyPanel();
  struct Later {
    std::vector<G> opened;
    G kept;
  };
  const Later laters[] = {
      {{G::kMyReplies, G::kPublicReplies}, G::kPublicReplies},
      {{G::kMyReplies, G::kPublicFiles}, G::kPublicFiles},
      {{G::kPublicFiles, G::kPublicReplies, G::kMyReplies}, G::kPublicReplies},
      {{G::kMyReplies}, G::kMyReplies},
      {{}, G::kNoGroup},
  };
  for (const Later& c : laters) {
    for (G group : {G::kMyReplies, G::kPublicReplies, G::kPublicFiles})
      panel->Tree().Expand(panel->GroupItem(group), false);
    for (G group : c.opened)
      panel->Tree().Expand(panel->GroupItem(group), true);
    Reload(window);
    EXPECT_EQ(panel->OpenGroup(), c.kept);
    for (G group : {G::kMyReplies, G::kPublicReplies, G::kPublicFiles})
      EXPECT_EQ(panel->Tree().IsExpanded(panel->GroupItem(group)), group == c.kept);
  }
  // Closing the window keeps the open group for the next window.
  panel->Tree().Expand(panel->GroupItem(G::kPublicFiles), true);
  window->CloseChatWindow(true);
  EXPECT_EQ(ProfileIni::GetString(setup, "QuickReplyTree", "value", ""), "3");
}

TEST_F(QuickReplyTest, ClicksOnGroupsFollowTheAccordionAndWideTextsShowWhole) {
  AddOwn("短", 1);
  AddOwn(QString(60, u'长'), 2);
  AddOwn("两行\n第二行", 3);
  AddPublic("公共", 1);
  CChatDlg* window = OpenVisitor();
  CQuickReplyDlg* panel = ShownPanel(window);
  CQuickReplyTree& tree = panel->Tree();
  QWidget* viewport = tree.viewport();
  const auto click = [&](const QPoint& at) {
    PressMouse(viewport, at);
    ReleaseMouse(viewport, at);
  };
  const auto groupAt = [&](CQuickReplyDlg::Group group) {
    return RowRect(tree, panel->GroupItem(group)).center();
  };
  // Opening public replies closes my replies, and the other way round; neither pauses the
  // drawing.
  click(groupAt(CQuickReplyDlg::kPublicReplies));
  EXPECT_EQ(panel->OpenGroup(), CQuickReplyDlg::kPublicReplies);
  EXPECT_FALSE(tree.IsExpanded(panel->GroupItem(CQuickReplyDlg::kMyReplies)));
  click(groupAt(CQuickReplyDlg::kMyReplies));
  EXPECT_FALSE(tree.IsExpanded(panel->GroupItem(CQuickReplyDlg::kPublicReplies)));
  EXPECT_FALSE(tree.IsRedrawFrozen());
  // Closing a group pauses the drawing for 100 ms; then the list is drawn again.
  click(groupAt(CQuickReplyDlg::kMyReplies));
  EXPECT_EQ(panel->OpenGroup(), CQuickReplyDlg::kNoGroup);
  EXPECT_TRUE(tree.IsRedrawFrozen());
  EXPECT_FALSE(viewport->updatesEnabled());
  EXPECT_TRUE(WaitUntil([&] { return !tree.IsRedrawFrozen(); }));
  EXPECT_TRUE(viewport->updatesEnabled());
  click(groupAt(CQuickReplyDlg::kMyReplies));
  ProcessEvents();
  // The groups carry the open and closed marks of the icon pack, 19 pixels left of their names.
  const QImage shot = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage marks[] = {
      ExtractIconImageFromPack("expanded2.ico", g_strIconIndexPath, g_strIconDataPath, 16),
      ExtractIconImageFromPack("unexpanded2.ico", g_strIconIndexPath, g_strIconDataPath, 16)};
  ASSERT_FALSE(marks[0].isNull());
  ASSERT_NE(marks[0], marks[1]);
  for (CQuickReplyDlg::Group group :
       {CQuickReplyDlg::kMyReplies, CQuickReplyDlg::kPublicReplies, CQuickReplyDlg::kPublicFiles}) {
    const QRect row = RowRect(tree, panel->GroupItem(group));
    const QRect mark(24 - 19, row.top() + (row.height() - 16) / 2, 16, 16);
    QImage expected(16, 16, QImage::Format_RGB32);
    expected.fill(shot.pixel(row.right() - 2, row.top() + 2));
    QPainter(&expected).drawImage(0, 0, marks[tree.IsExpanded(panel->GroupItem(group)) ? 0 : 1]);
    int differing = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        differing += expected.pixel(x, y) != shot.pixel(mark.topLeft() + QPoint(x, y));
    EXPECT_EQ(differing, 0) << group;
  }
  // Tips: the wide reply and the one with a line break, not the short one.
  struct Tip {
    int index;
    QString tip;
  };
  // Own replies of one sort show newest first.
  const Tip tips[] = {{2, ""}, {1, QString(60, u'长')}, {0, "两行\n第二行"}, {2, ""}};
  for (const Tip& t : tips) {
    MoveMouse(viewport, RowRect(tree, Child(panel, CQuickReplyDlg::kMyReplies, t.index)).center());
    EXPECT_EQ(tree.ShownTip(), t.tip) << t.index;
  }
  // The buttons are drawn exactly where they are pressed: over the right 60 pixels of a row,
  // every pixel off the row's fill lies in one of the row's buttons, and each button has ink.
  // The hovered own reply shows its edit and delete pictures; a public reply shows nothing.
  const auto inkByButton = [&](const QRect& row, int kind) {
    MoveMouse(viewport, QPoint(40, row.center().y()));
    const QImage shown = viewport->grab().toImage();
    const QRgb fill = shown.pixel(row.right() - 62, row.top() + 2);
    std::map<QuickReplyHot, int> ink;
    for (int y = row.top(); y < row.bottom(); ++y)  // the group line runs along the bottom
      for (int x = row.right() - 60; x <= row.right(); ++x)
        if (shown.pixel(x, y) != fill) ++ink[HitTestQuickReplyRow(kind, row, QPoint(x, y))];
    return ink;
  };
  const QRect mine = RowRect(tree, Child(panel, CQuickReplyDlg::kMyReplies, 0));
  std::map<QuickReplyHot, int> ink = inkByButton(mine, kMine);
  EXPECT_EQ(ink.count(QuickReplyHot::None), 0u);
  EXPECT_GT(ink[QuickReplyHot::Edit], 10);
  EXPECT_GT(ink[QuickReplyHot::Delete], 10);
  const QRect links = RowRect(tree, Child(panel, CQuickReplyDlg::kMyReplies, 3));
  ink = inkByButton(links, kButtons);
  EXPECT_EQ(ink.count(QuickReplyHot::None), 0u);
  EXPECT_GT(ink[QuickReplyHot::Add], 10);
  EXPECT_GT(ink[QuickReplyHot::Order], 10);
  SaveScreenshot(Grab(panel), QStringLiteral("QuickReplyDlg-links"));
  tree.Expand(panel->GroupItem(CQuickReplyDlg::kPublicReplies), true);
  const QRect shared = RowRect(tree, Child(panel, CQuickReplyDlg::kPublicReplies, 0));
  EXPECT_TRUE(inkByButton(shared, kShared).empty());
  EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
  MoveMouse(viewport, QPoint(mine.right() - 15, mine.top() + 15));
  EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
  SaveScreenshot(Grab(panel), QStringLiteral("QuickReplyDlg-hover"));
}

TEST_F(QuickReplyTest, ADoubleClickedReplyGoesIntoTheInputCutToTheRoomLeft) {
  AddPublic("您好，欢迎光临本店，请问有什么可以帮您？", 1);
  ProfileIni::WriteString(SessionPaths::UserFolder() + QStringLiteral("/setup.ini"),
                          "QuickReplyTree", "value", "2");
  CChatDlg* window = OpenVisitor();
  CQuickReplyDlg* panel = ShownPanel(window);
  CRichEditCtrlEx* input = window->InputBox();
  input->setPlainText(QString(590, u'x'));
  input->moveCursor(QTextCursor::End);
  // Groups, placeholders and the link row hand nothing over.
  for (HTREEITEM item :
       {panel->GroupItem(CQuickReplyDlg::kPublicFiles), Child(panel, CQuickReplyDlg::kMyReplies, 0),
        Child(panel, CQuickReplyDlg::kMyReplies, 1)}) {
    panel->Tree().Expand(panel->GroupItem(CQuickReplyDlg::kMyReplies), true);
    DoubleClickMouse(panel->Tree().viewport(), RowRect(panel->Tree(), item).center());
    ProcessEvents();
  }
  EXPECT_EQ(input->toPlainText(), QString(590, u'x'));
  DoubleClickMouse(
      panel->Tree().viewport(),
      RowRect(panel->Tree(), Child(panel, CQuickReplyDlg::kPublicReplies, 0)).center());
  ProcessEvents();
  EXPECT_EQ(input->toPlainText(), QString(590, u'x') + QStringLiteral("您好，欢迎光临本店，"));
}

TEST_F(QuickReplyTest, DeletingAsksFirstMarksTheRowAndTellsTheServer) {
  const std::int32_t id = AddOwn("要删除的", 42);
  CChatDlg* window = OpenVisitor();
  CQuickReplyDlg* panel = ShownPanel(window);
  CQuickReplyTree& tree = panel->Tree();
  const auto clickDelete = [&] {
    const QRect row = RowRect(tree, Child(panel, CQuickReplyDlg::kMyReplies, 0));
    const QPoint at(row.right() - 15, row.top() + 15);
    MoveMouse(tree.viewport(), at);
    PressMouse(tree.viewport(), at);
    ReleaseMouse(tree.viewport(), at);
    ProcessEvents();
  };
  // Signed out: refused before asking.
  m_people.OwnRecord().m_nState = 0;
  clickDelete();
  m_people.OwnRecord().m_nState = 2;
  // The second answer keeps it.
  m_prompts.answers = {false};
  clickDelete();
  EXPECT_EQ(m_prompts.shown, (QStringList{"您还未登录！", "确定要删除选中的信息吗？"}));
  EXPECT_TRUE(Requests(CMDG_REPLY_MODIFY).empty());
  EXPECT_EQ(tree.Kind(Child(panel, CQuickReplyDlg::kMyReplies, 0)), kMine);
  // The first removes the row, marks it deleted and sends it.
  clickDelete();
  EXPECT_EQ(tree.Kind(Child(panel, CQuickReplyDlg::kMyReplies, 0)), kButtons);
  EXPECT_EQ(SignedInAccount::QueryInt(MainDatabasePath(),
                                      "select state from private_reply where id=?", {id}),
            1);
  const std::vector<JoinedParts> sent = Requests(CMDG_REPLY_MODIFY);
  ASSERT_EQ(sent.size(), 1u);
  // transaction, count 1, sid 42, ...
  EXPECT_EQ(std::vector<std::uint8_t>(sent[0].data.begin() + 4, sent[0].data.begin() + 12),
            BigEndian({1, 42}));
  Reload(window);
  EXPECT_EQ(Rows(panel).mid(0, 3),
            (QStringList{"[我的回复]", "5:暂无内容，请添加。", "4:添加,删除按钮"}));
}

TEST_F(QuickReplyTest, TheHundredthReplyIsTheLast) {
  for (int i = 1; i <= 100; ++i)
    AddOwn(QStringLiteral("回复%1").arg(i), i);
  CChatDlg* window = OpenVisitor();
  CQuickReplyDlg* panel = window->Panel().QuickReplyPanel();
  ::PostMessage(panel->GetSafeHwnd(), UM_TREE_CLICK, 0, 2);
  ProcessEvents();
  EXPECT_EQ(m_prompts.shown, QStringList{"我的回复消息已达100条，请先删除再添加。"});
  EXPECT_EQ(panel->Editor(), nullptr);
}

TEST_F(QuickReplyTest, TheEditorCountsEmoticonsAsOneAndSavesWithCtrlEnter) {
  CChatDlg* window = OpenVisitor();
  CQuickReplyDlg* panel = window->Panel().QuickReplyPanel();
  panel->OpenEditor(nullptr);
  CPrivateReplyDlg* editor = panel->Editor();
  ASSERT_NE(editor, nullptr);
  ShowActive(editor);
  EXPECT_EQ(editor->windowTitle(), "添加我的回复");
  EXPECT_EQ(ShownText(editor->ElementAt(CPrivateReplyDlg::kCounter)), "还可以输入120个字");
  SaveScreenshot(Grab(editor), QStringLiteral("PrivateReplyDlg-add"));
  // An empty reply is refused and the editor stays.
  PressKey(editor, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(m_prompts.shown, QStringList{"请输入回复内容！"});
  EXPECT_TRUE(editor->isVisible());
  // Enter starts a line; an emoticon counts as one character.
  TypeText("ab");
  PressKey(editor, Qt::Key_Return);
  TypeText("cd");
  editor->InsertEmoticon("[/:微笑]", AppPaths::ProgramPath("skin/other/edit.png"));
  EXPECT_EQ(ShownText(editor->ElementAt(CPrivateReplyDlg::kCounter)), "还可以输入114个字");
  EXPECT_EQ(editor->ReplyText(), "ab\r\ncd[/:微笑]");
  TypeText(QString(120, u'y'));
  EXPECT_EQ(editor->InputBox()->document()->characterCount() - 1, 120);
  EXPECT_EQ(ShownText(editor->ElementAt(CPrivateReplyDlg::kCounter)), "还可以输入0个字");
  editor->InsertEmoticon("[/:微笑]", AppPaths::ProgramPath("skin/other/edit.png"));
  EXPECT_EQ(editor->InputBox()->document()->characterCount() - 1, 120);
  // Ctrl+Enter saves: a row without sid, request 260, the editor gone; the reply shows once
  // the server gave it a sid.
  const QString text = editor->ReplyText();
  PressKey(editor, Qt::Key_Return, Qt::ControlModifier);
  DeleteClosedWindows();
  EXPECT_EQ(panel->Editor(), nullptr);
  const std::int64_t id = SignedInAccount::QueryInt(
      MainDatabasePath(), "select id from private_reply where content=? and sid=0", {text});
  EXPECT_GT(id, 0);
  EXPECT_EQ(Requests(CMDG_REPLY_ADD).size(), 1u);
  Reload(window);
  EXPECT_EQ(Rows(panel)[1], "5:暂无内容，请添加。");
  ExecuteOnPath(MainDatabasePath(), "update private_reply set sid=77 where id=?", {id});
  Reload(window);
  EXPECT_EQ(Rows(panel)[1], "1:" + text);
}

TEST_F(QuickReplyTest, TheEditorsEmoticonsComeFromThePickersSystemPage) {
  ASSERT_TRUE(
      EmoticonFile::Rewrite(SessionPaths::UserFolder() + QStringLiteral("/emoticon.ini"),
                            {{"e01.png", "微笑", "[/:微笑]"}, {"e02.png", "大笑", "[/:大笑]"}}));
  CQuickReplyDlg* panel = OpenVisitor()->Panel().QuickReplyPanel();
  panel->OpenEditor(nullptr);
  CPrivateReplyDlg* editor = panel->Editor();
  ASSERT_NE(editor, nullptr);
  ShowActive(editor);
  ClickElement(*editor, editor->ElementAt(CPrivateReplyDlg::kEmoticon));
  CImageDlg* picker = CImageDlg::Picker();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_TRUE(picker->IsSystemOnly());
  // The second cell: the picker tells the editor, whose button click takes the pick.
  PressMouse(picker, QPoint(24 + 12, 12));
  ReleaseMouse(picker, QPoint(24 + 12, 12));
  ASSERT_TRUE(DrainPostedMessages());
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(editor->ReplyText(), "[/:大笑]");
  EXPECT_EQ(ShownText(editor->ElementAt(CPrivateReplyDlg::kCounter)), "还可以输入119个字");
}

TEST_F(QuickReplyTest, TheEditorChangesAReplyAndSendsNothingWhenTheRowCannotBeStored) {
  const std::int32_t id = AddOwn("旧的[/:微笑]", 9);
  // The emoticon table, loaded as the sign-in loads it before any window opens.
  LoadSharedPictures();
  CChatDlg* window = OpenVisitor();
  CQuickReplyDlg* panel = ShownPanel(window);
  // The edit button of the reply opens the editor in change mode.
  const QRect row = RowRect(panel->Tree(), Child(panel, CQuickReplyDlg::kMyReplies, 0));
  const QPoint edit(row.right() - 35, row.top() + 15);
  MoveMouse(panel->Tree().viewport(), edit);
  PressMouse(panel->Tree().viewport(), edit);
  ReleaseMouse(panel->Tree().viewport(), edit);
  ProcessEvents();
  CPrivateReplyDlg* editor = panel->Editor();
  ASSERT_NE(editor, nullptr);
  ShowActive(editor);
  EXPECT_EQ(ShownText(editor->ElementAt(CPrivateReplyDlg::kTitle)), "修改我的回复");
  // The reply's emoticon is shown as its picture, and is written back as its code.
  EXPECT_EQ(editor->InputBox()->toPlainText(), u"旧的\uFFFC"_qs);
  EXPECT_EQ(editor->ReplyText(), "旧的[/:微笑]");
  SaveScreenshot(Grab(editor), QStringLiteral("PrivateReplyDlg-change"));
  editor->InputBox()->moveCursor(QTextCursor::End);
  TypeText("新");
  const QString changed = editor->ReplyText();
  EXPECT_TRUE(changed.endsWith("新"));
  EXPECT_TRUE(editor->SaveReply());
  DeleteClosedWindows();
  EXPECT_EQ(SignedInAccount::QueryText(MainDatabasePath(),
                                       "select content from private_reply where id=?", {id}),
            changed);
  ProcessEvents();
  EXPECT_EQ(Requests(CMDG_REPLY_MODIFY).size(), 1u);

  // Without its table nothing can be stored: nothing goes to the server.
  panel->OpenEditor(nullptr);
  editor = panel->Editor();
  ShowActive(editor);
  TypeText("丢失");
  ExecuteOnPath(MainDatabasePath(), "drop table private_reply", {});
  EXPECT_FALSE(editor->SaveReply());
  EXPECT_EQ(m_prompts.shown, QStringList{"添加失败！"});
  EXPECT_TRUE(Requests(CMDG_REPLY_ADD).empty());
}

TEST_F(QuickReplyTest, TheOrderWindowMovesAndDragsRepliesAndSavesTheirSorts) {
  AddOwn("一", 1, 1);
  AddOwn("二", 2, 2);
  AddOwn("三", 3, 3);
  CChatDlg* window = OpenVisitor();
  CQuickReplyDlg* panel = window->Panel().QuickReplyPanel();
  panel->OpenOrderWindow();
  CReplyOrderDlg* order = panel->OrderWindow();
  ASSERT_NE(order, nullptr);
  ShowActive(order);
  const auto names = [&] {
    QStringList shown;
    for (const QuickReplyPhraseRecord& reply : order->Replies())
      shown << reply.content;
    return shown;
  };
  const auto enabled = [&](int id) { return order->ElementAt(id).m_bEnabled; };
  struct Step {
    int select;
    bool up, down;
  };
  for (const Step& s :
       {Step{-1, false, false}, Step{0, false, true}, Step{1, true, true}, Step{2, true, false}}) {
    if (s.select >= 0) order->SelectIndex(s.select);
    EXPECT_EQ(enabled(CReplyOrderDlg::kMoveUp), s.up) << s.select;
    EXPECT_EQ(enabled(CReplyOrderDlg::kMoveDown), s.down) << s.select;
  }
  ClickElement(*order, order->ElementAt(CReplyOrderDlg::kMoveUp));
  EXPECT_EQ(names(), (QStringList{"一", "三", "二"}));
  EXPECT_EQ(order->SelectedIndex(), 1);

  // A drag that starts within 59 ms of the press is no drag.
  CQuickReplyTreeEx& tree = order->Tree();
  std::uint32_t tick = 1000;
  tree.m_tickSource = [&] { return tick; };
  const auto rowOf = [&](int index) {
    return RowRect(tree, tree.Items().ChildAt(HTREEITEM{}, index));
  };
  const QPoint third = rowOf(2).center();
  PressMouse(tree.viewport(), third);
  tick += 59;
  DragMouse(tree.viewport(), third + QPoint(0, -12));
  EXPECT_FALSE(tree.IsDragging());
  ReleaseMouse(tree.viewport(), third);
  // Held longer: dragged above the list it goes first.
  PressMouse(tree.viewport(), third);
  tick += 60;
  DragMouse(tree.viewport(), third + QPoint(0, -12));
  ASSERT_TRUE(tree.IsDragging());
  const auto toDialog = [&](const QPoint& inViewport) {
    return order->mapFromGlobal(tree.viewport()->mapToGlobal(inViewport));
  };
  // Over the lower half of the first row the line runs along its bottom.
  const QRect first = rowOf(0);
  DragMouse(order, toDialog(QPoint(first.center().x(), first.bottom() + 8)));
  EXPECT_TRUE(tree.HasInsertionLine());
  const QImage dragging = Grab(order);
  SaveScreenshot(dragging, QStringLiteral("ReplyOrderDlg-dragging"));
  const QPoint lineAt = order->mapFromGlobal(
      tree.viewport()->mapToGlobal(QPoint(first.center().x(), first.bottom())));
  EXPECT_EQ(QColor(dragging.pixel(lineAt)), QColor(147, 147, 147));
  DragMouse(order, toDialog(QPoint(20, -4)));
  EXPECT_TRUE(tree.HasInsertionLine());
  ReleaseMouse(order, toDialog(QPoint(20, -4)));
  EXPECT_FALSE(tree.IsDragging());
  EXPECT_FALSE(tree.HasInsertionLine());
  EXPECT_EQ(names(), (QStringList{"二", "一", "三"}));
  EXPECT_EQ(order->SelectedIndex(), 0);

  // Saving stores sorts 1, 2, 3 in the order shown and sends one request with all three.
  ClickElement(*order, order->ElementAt(CReplyOrderDlg::kOk));
  DeleteClosedWindows();
  EXPECT_EQ(panel->OrderWindow(), nullptr);
  struct Sorted {
    const char* content;
    int sort;
  };
  for (const Sorted& s : {Sorted{"二", 1}, Sorted{"一", 2}, Sorted{"三", 3}})
    EXPECT_EQ(SignedInAccount::QueryInt(MainDatabasePath(),
                                        "select sort from private_reply where content=?",
                                        {QString::fromUtf8(s.content)}),
              s.sort);
  const std::vector<JoinedParts> sent = Requests(CMDG_REPLY_MODIFY);
  ASSERT_EQ(sent.size(), 1u);
  // transaction, count 3, then the first reply's sid
  EXPECT_EQ(std::vector<std::uint8_t>(sent[0].data.begin() + 4, sent[0].data.begin() + 12),
            BigEndian({3, 2}));
}

}  // namespace
