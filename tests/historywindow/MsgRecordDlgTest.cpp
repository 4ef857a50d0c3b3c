// The message manager offscreen over the history fixture's database with a recording host:
// the tree's roots, opening on partners of every kind, the paged view, the literal search,
// a hit shown in its context and left again, the view mode, deletes, the menus and the
// conversation starts, the size floor and the splitter, closing and bringing back, and the
// screenshots of each category, a page, a search hit and the time-range chooser.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStringDecoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include "BrowserControl.h"
#include "BrowserModule.h"
#include "ComboxDlg.h"
#include "DatetimeEx.h"
#include "FileCardZones.h"
#include "GeneratedSkin.h"
#include "HistoryFixture.h"
#include "HistoryKind.h"
#include "HistoryTransfer.h"
#include "HistoryViewModes.h"
#include "Log.h"
#include "MonthCalendarEx.h"
#include "MsgRecordDlg.h"
#include "ProgramModule.h"
#include "ReadyHelper.h"
#include "RecordingFileCardShell.h"
#include "RecordingManagerHost.h"
#include "RichEditEx.h"
#include "SearchCount.h"
#include "SelectTimeDlg.h"
#include "SessionPaths.h"
#include "ShowFileControl.h"
#include "SkinTestSupport.h"
#include "StatementSupport.h"
#include "TestSupport.h"
#include "UserPrompt.h"
#include "WcagContrast.h"

namespace {

using namespace HistoryIds;
namespace L = MsgRecordLayout;

constexpr std::int32_t kErin = 1010;  // 13 messages
constexpr std::int32_t kFay = 1011;   // 12 messages
constexpr int kPageWaitMs = 30000;

// Whether a library whose file name starts with the name is mapped into this process.
bool Mapped(const char* library) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  return maps.readAll().contains(QByteArray("/") + library);
}

// Taken before main: what the test program itself links.
const bool kWidgetsMappedAtStart = Mapped("libQt6Widgets");
const bool kWebEngineMappedAtStart = Mapped("libQt6WebEngineCore");

// The build's program folder, where the browser module ships.
QString ProgramFolder() {
  return qEnvironmentVariable("PQ_TEST_BINARY_DIR") + QStringLiteral("/Pelquardo");
}

class MsgRecordDlgTest : public HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    ProgramModule::SetFolder(ProgramFolder());
    const QString contact = u"INSERT INTO contact (id,nickname,type,avatar) VALUES (?,?,2,1)"_qs;
    Exec(contact, {kErin, u"Erin"_qs});
    Exec(contact, {kFay, u"Fay"_qs});
    std::int64_t time = kBaseTime + 50000;
    for (int i = 0; i < 13; ++i)
      AddSingle(kOwn, kErin, 1, u"erin %1"_qs.arg(i), time += 10);
    for (int i = 0; i < 12; ++i)
      AddSingle(kFay, kOwn, 1, u"fay %1"_qs.arg(i), time += 10);
    // Dave: search characters among 30 more messages.
    const QString texts[] = {u"a_b%"_qs, u"axb%"_qs, u"a_bx"_qs, u"xa_b%y"_qs, u"A_B%"_qs};
    for (int i = 0; i < 30; ++i)
      AddSingle(i % 2 ? kDave : kOwn, i % 2 ? kOwn : kDave, 1,
                i < 5 ? texts[i] : u"dave %1"_qs.arg(i), time += 10);
    m_host.now = time + 3600;
  }
  void TearDown() override {
    m_window.reset();
    ProcessEvents();
  }
  void Open(std::int32_t select = -1) {
    m_window = std::make_unique<CMsgRecordDlg>(m_host, select);
    m_window->Open();
    ProcessEvents();
  }
  CMsgRecordDlg& W() { return *m_window; }
  QString NodeText() { return W().SelectedNode().data().toString(); }
  QString RootText() {
    QModelIndex node = W().SelectedNode();
    while (node.parent().isValid())
      node = node.parent();
    return node.data().toString();
  }
  QStringList PageTexts() {
    QStringList texts;
    for (const HistoryMessage& message : W().PageMessages())
      texts << message.content.trimmed();
    return texts;
  }
  std::vector<std::int32_t> ListIds() {
    std::vector<std::int32_t> ids;
    for (int row = 0; row < W().ListModel().Count(); ++row)
      ids.push_back(W().ListModel().Record(row)->id);
    return ids;
  }
  void SelectRoot(int kind) { W().SelectNode(W().TreeModel().RootOf(kind)); }
  // The user chooses a view mode in the drop-down, which tells the window by a posted message.
  void ChooseViewMode(int index) {
    W().ViewMode().SetCurSel(index);
    ASSERT_TRUE(DrainPostedMessages());
  }
  void SelectPartner(int kind, std::int32_t id) {
    const QModelIndex node = W().TreeModel().FindPartner(kind, id);
    ASSERT_TRUE(node.isValid()) << id;
    W().SelectNode(node);
  }
  // The page view's browser control, from the browser module.
  IBrowserControl& Browser() {
    IBrowserControl* control = W().PageView().Browser();
    EXPECT_NE(control, nullptr);
    return *control;
  }
  // Waits until the page view shows the page file with its text drawn, other than before.
  void WaitForPage(const QImage& before = {}) {
    IBrowserControl& browser = Browser();
    QWidget& view = *browser.Widget();
    ASSERT_TRUE(WaitUntil(
        [&] {
          if (browser.Url().toLocalFile() != W().PageFile() || view.width() <= 0) return false;
          const QImage now = Grab(&view);
          return now != before && HasInk(now, view.rect(), QColor(0x33, 0x33, 0x33));
        },
        kPageWaitMs));
  }
  // The window as the user sees it: the page view's browser draws apart from the window.
  QImage GrabWithPage() {
    ProcessEvents();
    QImage image = Grab(m_window.get());
    QWidget& view = *Browser().Widget();
    if (view.isVisible() && view.width() > 0) {
      QPainter painter(&image);
      painter.drawImage(view.mapTo(m_window.get(), QPoint(0, 0)), Grab(&view));
    }
    return image;
  }
  void Shoot(const QString& name) { SaveScreenshot(GrabWithPage(), name); }
  // The signed-in user's log so far.
  static QString ReadLog() {
    QFile file(SessionPaths::UserFolder() + QStringLiteral("/exe_log.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QStringDecoder(QStringDecoder::Utf16LE)(file.readAll());
  }

  GeneratedSkin m_skin;
  RecordingHost m_host;
  std::unique_ptr<CMsgRecordDlg> m_window;
};

TEST_F(MsgRecordDlgTest, TheTreeHasItsSevenCategoriesInOrder) {
  const QStringList all = {"客服会话消息", "多人会话", "微信粉丝", "移动网站",
                           "企业APP",      "文件收发", "广播消息"};
  for (const QString& product : {QStringLiteral("Pelquardo"), QStringLiteral("Tindrel")}) {
    m_host.product = product;
    Open();
    QStringList roots;
    for (int row = 0; row < W().TreeModel().rowCount(); ++row)
      roots << W().TreeModel().index(row, 0).data().toString();
    QStringList expected = all;
    if (product == u"Tindrel") expected.removeAll(QStringLiteral("企业APP"));
    EXPECT_EQ(roots, expected) << product.toStdString();
    // The first category is selected and lists its conversations, nothing preselected.
    EXPECT_EQ(NodeText(), "客服会话消息");
    EXPECT_FALSE(W().ListHidden());
    EXPECT_GT(W().ListModel().Count(), 1);
    EXPECT_TRUE(W().SelectedRows().empty());
    EXPECT_EQ(W().windowTitle(), "消息管理器 - alice");
  }
  // Partners under their categories: visitors by their type, senders of files.
  EXPECT_TRUE(W().TreeModel().FindPartner(HistoryKind::kVisitorWeb, kWebVisitor2).isValid());
  EXPECT_TRUE(W().TreeModel().FindPartner(HistoryKind::kVisitorWeChat, kWeChatVisitor).isValid());
  EXPECT_TRUE(W().TreeModel().FindPartner(HistoryKind::kFile, kOwn).isValid());
  EXPECT_FALSE(W().TreeModel().FindPartner(HistoryKind::kVisitorWeb, kAppVisitor).isValid());
}

TEST_F(MsgRecordDlgTest, OpeningOnAPartnerShowsItsNewestPage) {
  struct Case {
    int kind;
    std::int32_t id;
    bool group;
    const char* root;
    const char* node;
    bool listHidden;
  };
  const Case cases[] = {
      {HistoryKind::kSingle, kBob, false, "客服会话消息", nullptr, true},
      {HistoryKind::kVisitorWeb, kWebVisitor2, false, "微信粉丝", nullptr, true},
      {HistoryKind::kVisitorWeChat, kWeChatVisitor, false, "移动网站", nullptr, true},
      {HistoryKind::kVisitorApp, kAppVisitor, false, "企业APP", nullptr, true},
      {11, kAppVisitor4, false, "企业APP", nullptr, true},
      {HistoryKind::kMultiPerson, kMultiLog, true, "多人会话", "多人会话", false},
      {HistoryKind::kGroup, kGroupLog, true, "多人会话", "多人会话", true},
  };
  Open();
  for (const Case& c : cases) {
    W().ShowPartner(c.group, c.id, c.kind);
    ProcessEvents();
    EXPECT_EQ(RootText(), c.root) << c.id;
    if (c.node) {
      EXPECT_EQ(NodeText(), c.node) << c.id;
    }
    if (!c.group) {
      EXPECT_EQ(HistoryTreeModel::NodeId(W().SelectedNode()), c.id);
    }
    EXPECT_EQ(W().ListHidden(), c.listHidden) << c.id;
    EXPECT_EQ(W().CurrentPartner(), c.id);
    EXPECT_EQ(W().ViewModeIndex(), 0) << "opening on a partner shows all of its history";
    // The newest page: its last message is the conversation's newest.
    ASSERT_FALSE(W().PageMessages().empty()) << c.id;
    const auto& pages = W().Pages();
    EXPECT_EQ(pages.CurrentPage(), pages.LastPage()) << c.id;
    EXPECT_EQ(static_cast<int>(W().PageMessages().size()),
              pages.RecordCount() - pages.LastPage() * 12)
        << c.id;
  }
  // The multi-person conversation is its row, selected; Bob's page ends with his last line.
  W().ShowPartner(true, kMultiLog, HistoryKind::kMultiPerson);
  EXPECT_EQ(W().SelectedRows(), std::vector<int>{W().ListModel().FindRecord(kMultiLog)});
  EXPECT_EQ(PageTexts().back(), "multi 29 Hello_2");
  W().ShowPartner(false, kBob, HistoryKind::kSingle);
  EXPECT_EQ(PageTexts().back(), "Bob 文件 notice");
  EXPECT_EQ(W().Pages().RecordCount(), 41);
}

TEST_F(MsgRecordDlgTest, OpeningOnAPartnerReadsItsPageOnce) {
  struct Case {
    const char* what;
    int kind;
    std::int32_t id;
    bool group;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"a new window", HistoryKind::kSingle, kBob, false,
       [this] { m_window = std::make_unique<CMsgRecordDlg>(m_host, kBob); }},
      {"an open window", HistoryKind::kSingle, kFay, false, {}},
      {"a closed window", HistoryKind::kSingle, kDave, false,
       [this] { W().OnControlClick(L::kClose); }},
      {"a multi-person conversation", HistoryKind::kMultiPerson, kMultiLog, true, {}},
      {"a group", HistoryKind::kGroup, kGroupLog, true, {}},
      {"a closed window on a visitor", HistoryKind::kVisitorWeb, kWebVisitor2, false,
       [this] { W().OnControlClick(L::kClose); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) c.before();
    const int shown = W().PagesShown();
    W().OpenOnPartner(c.group, c.id, c.kind);
    ProcessEvents();
    EXPECT_EQ(W().PagesShown() - shown, 1);
    EXPECT_TRUE(W().isVisible());
    EXPECT_FALSE(W().IsClosed());
    EXPECT_EQ(W().CurrentPartner(), c.id);
    EXPECT_EQ(W().ViewModeIndex(), 0);
    ASSERT_FALSE(W().PageMessages().empty());
    EXPECT_EQ(W().Pages().CurrentPage(), W().Pages().LastPage());
    if (!c.group) {
      EXPECT_EQ(HistoryTreeModel::NodeId(W().SelectedNode()), c.id);
    }
  }
}

TEST_F(MsgRecordDlgTest, ThePageLabelAndButtonsFollowTheRecords) {
  Open();
  struct Case {
    std::int32_t partner;
    QString filter;
    const char* label;
    bool anyButton;
  };
  const Case cases[] = {
      {kFay, {}, "总条数： 12 条  当前第 1 页/共 1 页", false},
      {kErin, {}, "总条数： 13 条  当前第 2 页/共 2 页", true},
      {kErin, u"nothing like this"_qs, "总条数： 0 条  当前第 1 页/共 1 页", false},
  };
  for (const Case& c : cases) {
    SelectPartner(HistoryKind::kSingle, c.partner);
    W().ContentEdit().setText(c.filter);
    W().Search();
    EXPECT_EQ(ShownText(W().Element(L::kPageLabel)), c.label) << c.partner;
    bool any = false;
    for (int id : {L::kNextPage, L::kPreviousPage, L::kFirstPage, L::kLastPage})
      any = any || W().Element(id).m_bEnabled;
    EXPECT_EQ(any, c.anyButton) << c.partner;
  }
  // Erin's newest page holds her last message; the first page the twelve before.
  W().ResetSearch();
  EXPECT_EQ(PageTexts(), QStringList{"erin 12"});
  EXPECT_TRUE(W().Element(L::kPreviousPage).m_bEnabled);
  EXPECT_FALSE(W().Element(L::kNextPage).m_bEnabled);
  W().OnControlClick(L::kPreviousPage);
  EXPECT_EQ(PageTexts().size(), 12);
  EXPECT_EQ(PageTexts().front(), "erin 0");
  EXPECT_EQ(ShownText(W().Element(L::kPageLabel)), "总条数： 13 条  当前第 1 页/共 2 页");
  // The participant edit holds the partner's name and cannot be changed on a partner node.
  EXPECT_EQ(W().NameEdit().text(), "Erin");
  EXPECT_FALSE(W().NameEdit().isEnabled());
}

TEST_F(MsgRecordDlgTest, SearchTakesItsTextLiterallyAndTrimmed) {
  Open();
  SelectPartner(HistoryKind::kSingle, kDave);
  W().ContentEdit().setText(QStringLiteral("  a_b%\t"));
  W().Search();
  EXPECT_EQ(W().ContentEdit().text(), "a_b%");
  EXPECT_EQ(PageTexts(), (QStringList{"a_b%", "xa_b%y", "A_B%"}));
  EXPECT_EQ(W().Pages().RecordCount(), 3);
  // On the category, only conversations with a hit are listed.
  SelectRoot(HistoryKind::kSingle);
  W().ContentEdit().setText(QStringLiteral("a_b%"));
  W().Search();
  ASSERT_EQ(W().ListModel().Count(), 1);
  EXPECT_EQ(W().ListModel().Record(0)->id, kDave);
  // Reset empties the filter and shows everything again.
  W().ResetSearch();
  EXPECT_TRUE(W().ContentFilter().isEmpty());
  EXPECT_GT(W().ListModel().Count(), 3);
}

TEST_F(MsgRecordDlgTest, AHitShownInItsContextLeadsBackToTheSearch) {
  Open();
  SelectRoot(HistoryKind::kSingle);
  W().ContentEdit().setText(QStringLiteral("a_b%"));
  W().Search();
  ASSERT_EQ(W().ListModel().Count(), 1);
  W().SelectRows({0});
  ASSERT_EQ(W().ShowListRow(), 0);
  ASSERT_EQ(PageTexts().size(), 3u);
  const std::int32_t hit = W().PageMessages().back().id;  // "A_B%", the ninth of Dave's messages
  W().OnLocateMessage({HistoryKind::kSingle, hit, kDave});
  EXPECT_TRUE(W().LocateMode());
  EXPECT_TRUE(W().PageView().ReturnRowShown());
  // The whole conversation without filters, on the page that holds the hit.
  const auto dave = Singles([](const StoredMessage& m) {
    return (m.sender == kDave || m.receiver == kDave) && m.chatType == 1;
  });
  EXPECT_EQ(W().Pages().RecordCount(), static_cast<int>(dave.size()));
  int position = 0;
  while (dave[position].id != hit)
    ++position;
  EXPECT_EQ(W().Pages().CurrentPage(), position / 12);
  EXPECT_TRUE(std::ranges::any_of(W().PageMessages(),
                                  [&](const HistoryMessage& m) { return m.id == hit; }));
  EXPECT_GT(PageTexts().size(), 3);
  // Back: the row, the filters and the page as they were.
  W().OnReturnFromHit();
  EXPECT_FALSE(W().LocateMode());
  EXPECT_FALSE(W().PageView().ReturnRowShown());
  EXPECT_EQ(W().SelectedRows(), std::vector<int>{0});
  EXPECT_EQ(W().ContentFilter(), "a_b%");
  EXPECT_EQ(W().ContentEdit().text(), "a_b%");
  EXPECT_EQ(W().Pages().CurrentPage(), 0);
  EXPECT_EQ(PageTexts(), (QStringList{"a_b%", "xa_b%y", "A_B%"}));
}

TEST_F(MsgRecordDlgTest, TheFirstViewModeChosenShowsItsSpan) {
  Open();
  SelectRoot(HistoryKind::kSingle);
  ASSERT_GT(W().ListModel().Count(), 0);
  // 昨天 (index 2) right after opening: the view changes (its span holds no message).
  ChooseViewMode(2);
  EXPECT_EQ(W().ViewModeIndex(), 2);
  EXPECT_EQ(W().ListModel().Count(), 0);
  ChooseViewMode(7);
  EXPECT_TRUE(W().StartPicker().isVisibleTo(m_window.get()));
  EXPECT_TRUE(W().EndPicker().isVisibleTo(m_window.get()));
  EXPECT_EQ(ShownText(W().Element(L::kStartLabel)), "开始时间：");
  ChooseViewMode(6);
  EXPECT_FALSE(W().EndPicker().isVisibleTo(m_window.get()));
  EXPECT_EQ(ShownText(W().Element(L::kStartLabel)), "选择日期：");
  ChooseViewMode(0);
  EXPECT_FALSE(W().StartPicker().isVisibleTo(m_window.get()));
  EXPECT_GT(W().ListModel().Count(), 0);
}

TEST_F(MsgRecordDlgTest, APressInTheDropDownClosesTheOpenCalendar) {
  Open();
  ShowActive(m_window.get());
  ChooseViewMode(7);
  Shoot(QStringLiteral("history-manager-span"));
  CDatetimeEx& start = W().StartPicker();
  const QPoint button = start.m_btnDrop.ClientRect().center();
  MoveMouse(&start, button);
  PressMouse(&start, button);
  ReleaseMouse(&start, button);
  ProcessEvents();
  ASSERT_NE(start.Calendar(), nullptr);
  ASSERT_TRUE(start.Calendar()->m_bShown);
  CComboxDlg& modes = W().ViewMode();
  const QPoint inside = modes.rect().center();
  MoveMouse(&modes, inside);
  PressMouse(&modes, inside);
  ReleaseMouse(&modes, inside);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(start.Calendar()->m_bShown);
  EXPECT_EQ(W().ViewModeIndex(), 7);
}

TEST_F(MsgRecordDlgTest, ThePageViewsRequestsAndReturnButtonReachTheWindowAsItsMessages) {
  Open();
  SelectPartner(HistoryKind::kSingle, kDave);
  ASSERT_FALSE(W().PageMessages().empty());
  const std::int32_t message = W().PageMessages().front().id;
  // What the page view posts for a followed link, as its page reads it from the link.
  const auto follow = [&](const char* action) {
    const auto link = CShowHtml::ReadHistoryLink(
        QUrl(u"pqhistory://%1?kind=1&msg=%2&chat=%3"_qs.arg(QLatin1String(action))
                 .arg(message)
                 .arg(kDave)));
    ASSERT_TRUE(link);
    W().PageView().PostLinkRequest(link->first, link->second);
    ASSERT_TRUE(DrainPostedMessages());
  };
  follow("reply");
  EXPECT_EQ(m_host.calls, QStringList{u"chat %1"_qs.arg(kDave)});
  follow("open");
  EXPECT_TRUE(W().LocateMode());
  EXPECT_TRUE(W().PageView().ReturnRowShown());
  W().PageView().ReturnButton().click();
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(W().LocateMode());
  EXPECT_FALSE(W().PageView().ReturnRowShown());
  m_host.answer = 2;
  follow("delete");
  EXPECT_EQ(m_host.asked, QStringList{"确定要删除选中的记录吗？"});
  EXPECT_EQ(QueryInt64OnPath(MainDatabasePath(), u"SELECT count(*) FROM singlelog WHERE id=?"_qs,
                             {message}),
            1);
  m_host.answer = 1;
  follow("delete");
  EXPECT_EQ(QueryInt64OnPath(MainDatabasePath(), u"SELECT count(*) FROM singlelog WHERE id=?"_qs,
                             {message}),
            0);
}

TEST_F(MsgRecordDlgTest, SelectedRowsAreDeletedBottomUpAfterTheQuestion) {
  Open();
  SelectRoot(HistoryKind::kFile);
  const std::vector<std::int32_t> before = ListIds();
  ASSERT_EQ(before.size(), 6u);
  W().SelectRows({1, 3, 4});
  m_host.answer = 2;
  W().DeleteSelected();
  EXPECT_EQ(ListIds(), before);
  EXPECT_EQ(m_host.asked, QStringList{"确定要删除选中的记录吗？"});
  m_host.answer = 1;
  W().SelectRows({1, 3, 4});
  W().DeleteSelected();
  EXPECT_EQ(ListIds(), (std::vector<std::int32_t>{before[0], before[2], before[5]}));
  EXPECT_EQ(QueryInt64OnPath(MainDatabasePath(), u"SELECT count(*) FROM filelognew"_qs), 3);
}

TEST_F(MsgRecordDlgTest, ARangeDeleteRemovesAnEmptiedPartnerAndSelectsTheNext) {
  Open();
  const QModelIndex root = W().TreeModel().RootOf(HistoryKind::kSingle);
  const QModelIndex erin = W().TreeModel().FindPartner(HistoryKind::kSingle, kErin);
  ASSERT_TRUE(erin.isValid());
  const std::int32_t next =
      HistoryTreeModel::NodeId(W().TreeModel().index(erin.row() + 1, 0, root));
  W().SelectNode(erin);
  m_host.range.reset();
  W().DeleteByRange();
  EXPECT_TRUE(W().TreeModel().FindPartner(HistoryKind::kSingle, kErin).isValid());
  m_host.range = HistoryTimeRange{};
  W().DeleteByRange();
  EXPECT_EQ(m_host.calls, (QStringList{"chooser 0", "chooser 0"}));
  EXPECT_FALSE(W().TreeModel().FindPartner(HistoryKind::kSingle, kErin).isValid());
  EXPECT_EQ(HistoryTreeModel::NodeId(W().SelectedNode()), next);
  // A range that leaves messages keeps the node.
  const auto fay = Singles([](const StoredMessage& m) { return m.sender == kFay; });
  SelectPartner(HistoryKind::kSingle, kFay);
  m_host.range = HistoryTimeRange{std::nullopt, fay[5].time};
  W().DeleteByRange();
  EXPECT_TRUE(W().TreeModel().FindPartner(HistoryKind::kSingle, kFay).isValid());
  EXPECT_EQ(W().Pages().RecordCount(), 6);
}

TEST_F(MsgRecordDlgTest, DeletingAMessageKeepsThePageWithinTheRest) {
  Open();
  SelectPartner(HistoryKind::kSingle, kErin);
  ASSERT_EQ(W().Pages().CurrentPage(), 1);
  const std::int32_t last = W().PageMessages().back().id;
  W().OnDeleteMessage({HistoryKind::kSingle, last, kErin});
  EXPECT_EQ(W().Pages().RecordCount(), 12);
  EXPECT_EQ(W().Pages().CurrentPage(), 0);
  EXPECT_EQ(PageTexts().size(), 12);
  EXPECT_EQ(PageTexts().back(), "erin 11");
}

// A search of one character reads every message to count, so its newest page is shown at once
// with the count pending, the count taken on a worker (held here until the test lets it go).
// The page buttons walk older and newer meanwhile; the count arriving keeps the page shown
// and gives the label its numbers; the pages are cut from the newest end.
class MsgRecordDlgCountTest : public MsgRecordDlgTest {
 protected:
  void SetUp() override {
    MsgRecordDlgTest::SetUp();
    SearchCount::HoldCounts(true);
  }
  void TearDown() override {
    SearchCount::HoldCounts(false);
    MsgRecordDlgTest::TearDown();
  }
  void SearchPartner(std::int32_t partner, const QString& text) {
    SelectPartner(HistoryKind::kSingle, partner);
    W().ContentEdit().setText(text);
    W().Search();
  }
  QString Label() { return ShownText(W().Element(L::kPageLabel)); }
  bool Enabled(int id) { return W().Element(id).m_bEnabled; }
  static QStringList Erins(int from, int to) {
    QStringList texts;
    for (int i = from; i <= to; ++i)
      texts << u"erin %1"_qs.arg(i);
    return texts;
  }
};

TEST_F(MsgRecordDlgCountTest, TheNewestPageComesFirstAndTheCountFollows) {
  Open();
  ShowActive(m_window.get());
  SearchPartner(kErin, u"n"_qs);  // all of Erin's 13 messages
  EXPECT_TRUE(W().SearchCountPending());
  EXPECT_EQ(PageTexts(), Erins(1, 12));
  EXPECT_EQ(Label(), "总条数： 正在统计...  当前倒数第 1 页");
  EXPECT_TRUE(Enabled(L::kPreviousPage));
  EXPECT_FALSE(Enabled(L::kNextPage) || Enabled(L::kFirstPage) || Enabled(L::kLastPage));
  WaitForPage();
  Shoot(QStringLiteral("history-manager-count-pending"));
  // The older page by the same walk: what is left over, the oldest.
  W().OnControlClick(L::kPreviousPage);
  EXPECT_EQ(PageTexts(), Erins(0, 0));
  EXPECT_EQ(Label(), "总条数： 正在统计...  当前倒数第 2 页");
  EXPECT_FALSE(Enabled(L::kPreviousPage));
  EXPECT_TRUE(Enabled(L::kNextPage) && Enabled(L::kLastPage));
  // The count arrives: numbers in the label, the page shown left as it is.
  const int shown = W().PagesShown();
  SearchCount::HoldCounts(false);
  ASSERT_TRUE(WaitUntil([&] { return !W().SearchCountPending(); }));
  EXPECT_EQ(Label(), "总条数： 13 条  当前第 1 页/共 2 页");
  EXPECT_EQ(W().PagesShown(), shown);
  EXPECT_EQ(PageTexts(), Erins(0, 0));
  EXPECT_TRUE(Enabled(L::kNextPage) && Enabled(L::kLastPage));
  EXPECT_FALSE(Enabled(L::kPreviousPage) || Enabled(L::kFirstPage));
  // Pages turned after the count are cut from the same end.
  W().OnControlClick(L::kNextPage);
  EXPECT_EQ(PageTexts(), Erins(1, 12));
  EXPECT_EQ(Label(), "总条数： 13 条  当前第 2 页/共 2 页");
  W().OnControlClick(L::kFirstPage);
  EXPECT_EQ(PageTexts(), Erins(0, 0));
  // A search of two characters counts first, its pages cut from the oldest end as before.
  SearchPartner(kErin, u"in"_qs);
  EXPECT_FALSE(W().SearchCountPending());
  EXPECT_EQ(PageTexts(), Erins(12, 12));
  EXPECT_EQ(Label(), "总条数： 13 条  当前第 2 页/共 2 页");
}

// Dave's "to dave" and 25 "dave n" messages (5 to 29) make pages of 12, 12 and 2 from the
// newest. The page the user reads, counted from the newest, stays through a delete and a hit
// shown in its context and left again, while the count is pending each time.
TEST_F(MsgRecordDlgCountTest, ThePageReadStaysThroughADeleteAndAReturnFromAHit) {
  const auto daves = [](int from, int to) {
    QStringList texts;
    for (int i = from; i <= to; ++i)
      texts << u"dave %1"_qs.arg(i);
    return texts;
  };
  Open();
  SearchPartner(kDave, u"d"_qs);
  ASSERT_EQ(PageTexts(), daves(18, 29));
  const std::int32_t newest = W().PageMessages().back().id;
  W().OnControlClick(L::kPreviousPage);
  EXPECT_EQ(PageTexts(), daves(6, 17));
  // The newest of them goes: the second page from the newest now starts one earlier.
  W().OnDeleteMessage({HistoryKind::kSingle, newest, kDave});
  EXPECT_TRUE(W().SearchCountPending());
  EXPECT_EQ(Label(), "总条数： 正在统计...  当前倒数第 2 页");
  EXPECT_EQ(PageTexts(), daves(5, 16));
  // A hit shown in its context, and back to the same page.
  const std::int32_t hit = W().PageMessages()[3].id;
  W().OnLocateMessage({HistoryKind::kSingle, hit, kDave});
  EXPECT_FALSE(W().SearchCountPending());
  EXPECT_TRUE(std::ranges::any_of(W().PageMessages(),
                                  [&](const HistoryMessage& m) { return m.id == hit; }));
  EXPECT_EQ(W().Pages().RecordCount(), 30);  // the whole conversation, one message deleted
  W().OnReturnFromHit();
  EXPECT_TRUE(W().SearchCountPending());
  EXPECT_EQ(Label(), "总条数： 正在统计...  当前倒数第 2 页");
  EXPECT_EQ(PageTexts(), daves(5, 16));
  EXPECT_TRUE(W().Element(L::kPreviousPage).m_bEnabled);
  SearchCount::HoldCounts(false);
  ASSERT_TRUE(WaitUntil([&] { return !W().SearchCountPending(); }));
  EXPECT_EQ(Label(), "总条数： 25 条  当前第 2 页/共 3 页");
  EXPECT_EQ(PageTexts(), daves(5, 16));
  W().OnControlClick(L::kPreviousPage);
  EXPECT_EQ(PageTexts(), QStringList{"to dave"});
}

TEST_F(MsgRecordDlgCountTest, ANewSearchOrClosingLeavesTheCountBehind) {
  Open();
  SearchPartner(kErin, u"n"_qs);
  ASSERT_TRUE(W().SearchCountPending());
  // Another search while Erin's count waits: only Fay's count reaches the label.
  SearchPartner(kFay, u"y"_qs);
  ASSERT_TRUE(W().SearchCountPending());
  EXPECT_EQ(PageTexts().size(), 12);
  SearchCount::HoldCounts(false);
  ASSERT_TRUE(WaitUntil([&] { return !W().SearchCountPending(); }));
  ProcessEvents();
  EXPECT_EQ(Label(), "总条数： 12 条  当前第 1 页/共 1 页");
  // A search that finds nothing counts nothing.
  SearchCount::HoldCounts(true);
  SearchPartner(kFay, u"z"_qs);
  EXPECT_FALSE(W().SearchCountPending());
  EXPECT_EQ(Label(), "总条数： 0 条  当前第 1 页/共 1 页");
  // Closing the window, or destroying it, with a count held stops the count.
  SearchPartner(kErin, u"n"_qs);
  ASSERT_TRUE(W().SearchCountPending());
  W().CloseWindow();
  EXPECT_FALSE(W().SearchCountPending());
  W().BringBack();
  SearchPartner(kErin, u"n"_qs);
  ASSERT_TRUE(W().SearchCountPending());
  m_window.reset();
  ProcessEvents();
}

TEST_F(MsgRecordDlgTest, ConversationsStartFromRowsAndNodes) {
  Open();
  SelectRoot(HistoryKind::kFile);
  ASSERT_GT(W().ListModel().Count(), 0);
  W().SelectRows({0});
  HistoryRecord file = *W().ListModel().Record(0);
  struct Case {
    QString members;
    QString call;
    QString asked;
  };
  QStringList many;
  for (int i = 0; i < 200; ++i)
    many << QString::number(2000 + i);
  const Case cases[] = {
      {u"1000,1001"_qs, u"chat 1001"_qs, {}},
      {u"1004,1000"_qs, u"chat 1004"_qs, {}},
      {u"1000"_qs, {}, {}},
      {many.mid(0, 199).join(u','), u"multi chat of 199 from 2000"_qs, {}},
      {many.join(u','), {}, u"多人会话最多支持200人！"_qs},
  };
  for (const Case& c : cases) {
    m_host.calls.clear();
    m_host.asked.clear();
    file.members = c.members;
    W().ListModel().UpdateRecord(0, file);
    W().StartConversationFromRow();
    EXPECT_EQ(m_host.calls, c.call.isEmpty() ? QStringList{} : QStringList{c.call})
        << c.members.left(20).toStdString();
    EXPECT_EQ(m_host.asked, c.asked.isEmpty() ? QStringList{} : QStringList{c.asked});
  }
  // A multi-person row opens its stored conversation when it was opened before, else starts
  // a new one with its members.
  SelectRoot(HistoryKind::kMultiPerson);
  W().SelectRows({W().ListModel().FindRecord(kMultiLog)});
  m_host.calls.clear();
  W().OnControlClick(L::kConversation);
  Exec(u"INSERT INTO recentgroup (createid,chatid,member) VALUES (?,?,?)"_qs,
       {kOwn, 55, u"1001,1004"_qs});
  W().StartMultiChatFromRow();
  EXPECT_EQ(m_host.calls,
            (QStringList{"multi chat of 3 from 1000", "stored chat 1000/55 with 1001,1004"}));
  // A partner node: its chat and its card from the tree's menu.
  SelectPartner(HistoryKind::kSingle, kBob);
  m_host.calls.clear();
  W().OnCommand(HistoryMenus::kStartFromNode);
  W().OnCommand(HistoryMenus::kContactCard);
  EXPECT_EQ(m_host.calls, (QStringList{"chat 1001", "card 1001"}));
  EXPECT_TRUE(W().Element(L::kConversation).m_bEnabled);
}

TEST_F(MsgRecordDlgTest, WithSendingDisabledNothingStarts) {
  m_host.sendingDisabled = true;
  Open();
  SelectPartner(HistoryKind::kSingle, kBob);
  EXPECT_FALSE(W().Element(L::kConversation).m_bEnabled);
  for (const HistoryMenus::Item& item : W().TreeMenuItems())
    EXPECT_NE(item.command, HistoryMenus::kStartFromNode);
  SelectRoot(HistoryKind::kSingle);
  W().SelectRows({0});
  for (const HistoryMenus::Item& item : W().ListMenuItems())
    EXPECT_NE(item.command, HistoryMenus::kStartFromRow);
  W().OnListDoubleClick();
  EXPECT_TRUE(m_host.calls.isEmpty());
  EXPECT_FALSE(W().Element(L::kConversation).m_bEnabled);
}

TEST_F(MsgRecordDlgTest, TheWindowKeepsItsFloorAndTheSplitterItsLimits) {
  Open();
  const QRect small = W().OnSizing(Qt::BottomEdge | Qt::RightEdge, QRect(100, 100, 500, 300));
  EXPECT_EQ(small, QRect(100, 100, 872, 580));
  const QRect fromLeft = W().OnSizing(Qt::TopEdge | Qt::LeftEdge, QRect(400, 300, 500, 300));
  EXPECT_EQ(fromLeft, QRect(900 - 872, 600 - 580, 872, 580));
  SelectRoot(HistoryKind::kFile);
  const int bottom = W().Geometry().list.bottom() + 1;
  ASSERT_TRUE(W().BeginSplitterDrag(QPoint(400, bottom)));
  W().DragSplitterTo(QPoint(400, 130));
  W().EndSplitterDrag();
  EXPECT_EQ(W().List().geometry().height(), L::kMinListHeight);
  ASSERT_TRUE(W().BeginSplitterDrag(QPoint(400, W().Geometry().list.bottom() + 1)));
  W().DragSplitterTo(QPoint(400, 560));
  W().EndSplitterDrag();
  EXPECT_EQ(W().PageView().geometry().bottom() + 1 - W().Geometry().splitter, L::kMinPageHeight);
  EXPECT_FALSE(W().BeginSplitterDrag(QPoint(400, 200)));
}

TEST_F(MsgRecordDlgTest, ClosingHidesAndBringingBackResetsTheView) {
  Open();
  SelectPartner(HistoryKind::kSingle, kDave);
  W().ContentEdit().setText(QStringLiteral("a_b%"));
  W().Search();
  ChooseViewMode(0);
  W().OnControlClick(L::kClose);
  EXPECT_TRUE(W().IsClosed());
  EXPECT_FALSE(W().isVisible());
  EXPECT_EQ(W().PageView().GetCurrentUrl(), "about:blank");
  W().BringBack();
  ProcessEvents();
  EXPECT_TRUE(W().isVisible());
  EXPECT_FALSE(W().IsClosed());
  EXPECT_EQ(NodeText(), "客服会话消息");
  EXPECT_EQ(W().ViewMode().GetWindowText(), "最近一周");
  EXPECT_EQ(W().ViewMode().GetCurSel(), HistoryViewModes::kLastWeek);
  EXPECT_TRUE(W().ContentEdit().text().isEmpty());
  EXPECT_TRUE(W().ContentFilter().isEmpty());
  // A partner that gains history joins its category once, as its first child.
  Exec(u"INSERT INTO contact (id,nickname,type,avatar) VALUES (1020,'Gus',2,1)"_qs);
  W().Reader().LoadContactNameMap();
  W().OnPartnerGainedHistory(HistoryKind::kSingle, 1020);
  W().OnPartnerGainedHistory(HistoryKind::kSingle, 1020);
  W().OnPartnerGainedHistory(HistoryKind::kSystem, 1020);
  const QModelIndex root = W().TreeModel().RootOf(HistoryKind::kSingle);
  EXPECT_EQ(HistoryTreeModel::NodeId(W().TreeModel().index(0, 0, root)), 1020);
  int gus = 0;
  for (int row = 0; row < W().TreeModel().rowCount(root); ++row)
    gus += HistoryTreeModel::NodeId(W().TreeModel().index(row, 0, root)) == 1020;
  EXPECT_EQ(gus, 1);
}

// The main window tells the open manager of a new own avatar and of a visitor's new remark:
// the avatar beside the tree shows the new picture, and the tree is built again with the
// visitor under its new name and the first category selected.
TEST_F(MsgRecordDlgTest, TheOwnAvatarAndAVisitorsRemarkAreShownAnew) {
  Open();
  const QPoint avatarCentre(21, 100);
  ASSERT_TRUE(QDir().mkpath(UserFolderPath() + u"/avatar"_qs));
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(QColor(20, 180, 60));
  ASSERT_TRUE(picture.save(UserFolderPath() + u"/avatar/avatar_%1"_qs.arg(kOwn), "PNG"));
  EXPECT_NE(Grab(m_window.get()).pixelColor(avatarCentre), QColor(20, 180, 60));
  W().LoadAvatar();
  ProcessEvents();
  EXPECT_EQ(Grab(m_window.get()).pixelColor(avatarCentre), QColor(20, 180, 60));

  SelectPartner(HistoryKind::kVisitorWeChat, kWeChatVisitor);
  const auto visitorName = [&] {
    return W()
        .TreeModel()
        .FindPartner(HistoryKind::kVisitorWeChat, kWeChatVisitor)
        .data()
        .toString();
  };
  EXPECT_TRUE(visitorName().startsWith(u"VIP"_qs)) << visitorName().toStdString();
  Exec(u"UPDATE visitor SET remark='常客' WHERE id=?"_qs, {kWeChatVisitor});
  W().BuildCategoryTree(-1);
  EXPECT_TRUE(visitorName().startsWith(u"常客"_qs)) << visitorName().toStdString();
  EXPECT_FALSE(W().SelectedNode().parent().isValid());
  EXPECT_EQ(W().SelectedNode(), W().TreeModel().index(0, 0));
}

// The band under the list reads: its labels stand out from the band at 4.5:1 at least, and the
// participants are written in the face and size of the band's other values.
TEST_F(MsgRecordDlgTest, TheRowsBandReadsInOneFace) {
  Open();
  ShowActive(m_window.get());
  SelectRoot(HistoryKind::kSingle);
  ASSERT_GT(W().ListModel().Count(), 0);
  W().SelectRows({0});
  W().ShowListRow();
  ProcessEvents();
  const QImage window = Grab(m_window.get());
  for (int id : {L::kParticipantsLabel, L::kSummaryLabel, L::kBandStartLabel, L::kBandEndLabel,
                 L::kSummaryValue, L::kStartValue}) {
    const TextColours text = MeasureText(window, W().Element(id).ClientRect());
    EXPECT_GE(text.Contrast(), 4.5)
        << id << ' ' << text.ink.name().toStdString() << " on " << text.paper.name().toStdString();
  }
  const QFontInfo participants(W().ParticipantsEdit().font());
  ASSERT_TRUE(W().Element(L::kSummaryValue).m_font.has_value());
  const QFontInfo value(*W().Element(L::kSummaryValue).m_font);
  EXPECT_EQ(participants.family().toStdString(), value.family().toStdString());
  EXPECT_EQ(participants.pixelSize(), value.pixelSize());
}

// The export button's faint look is its disabled one: greyed only while the category has no
// export (file records), its words read at 4.5:1 as soon as it can be pressed.
TEST_F(MsgRecordDlgTest, TheExportButtonIsFaintOnlyWhileDisabled) {
  Open();
  ShowActive(m_window.get());
  const struct {
    int kind;
    bool enabled;
  } cases[] = {{HistoryKind::kFile, false}, {HistoryKind::kSingle, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    SelectRoot(c.kind);
    ProcessEvents();
    const TextColours text =
        MeasureText(Grab(m_window.get()), W().Element(L::kExport).ClientRect());
    ASSERT_NE(text.ink, text.paper);
    EXPECT_EQ(W().Element(L::kExport).m_bEnabled, c.enabled);
    EXPECT_EQ(text.Contrast() >= 4.5, c.enabled)
        << text.ink.name().toStdString() << " on " << text.paper.name().toStdString();
  }
}

TEST_F(MsgRecordDlgTest, Screenshots) {
  Open();
  ShowActive(m_window.get());
  const std::pair<int, const char*> categories[] = {
      {HistoryKind::kSingle, "single"},          {HistoryKind::kMultiPerson, "multi"},
      {HistoryKind::kVisitorWeb, "visitor-web"}, {HistoryKind::kVisitorWeChat, "visitor-mobile"},
      {HistoryKind::kVisitorApp, "visitor-app"}, {HistoryKind::kFile, "files"},
      {HistoryKind::kBroadcast, "broadcasts"}};
  for (const auto& [kind, name] : categories) {
    SelectRoot(kind);
    if (W().ListModel().Count() > 0) {
      W().SelectRows({0});
      W().ShowListRow();
    }
    Shoot(QStringLiteral("history-manager-%1").arg(QLatin1String(name)));
  }
  SelectPartner(HistoryKind::kSingle, kBob);
  WaitForPage();
  const QImage page = GrabWithPage();
  SaveScreenshot(page, QStringLiteral("history-manager-page"));
  // The page shows: something darker than the white page in the page view's area.
  const QRect area = W().PageView().geometry().adjusted(20, 20, -20, -20);
  EXPECT_TRUE(HasInk(page, area, QColor(0x33, 0x33, 0x33)));
  const QImage bob = Grab(Browser().Widget());
  SelectPartner(HistoryKind::kSingle, kDave);
  W().ContentEdit().setText(QStringLiteral("a_b%"));
  W().Search();
  WaitForPage(bob);
  Shoot(QStringLiteral("history-manager-search"));
  for (int mode : {CSelectTimeDlg::kDeleteMode, CSelectTimeDlg::kExportMode}) {
    CSelectTimeDlg chooser(mode, m_host.now, QTimeZone::utc(), m_window.get());
    chooser.Create();
    chooser.ChooseOption(mode == 0 ? TimeRangeChoice::kBefore : TimeRangeChoice::kSpan);
    ProcessEvents();
    SaveScreenshot(Grab(&chooser), QStringLiteral("history-time-chooser-%1").arg(mode));
    chooser.EndDialog(IDCANCEL);
  }
}

// The manager links nothing of Qt WebEngine: the browser module brings it in with the first page
// view, from the program folder.
TEST_F(MsgRecordDlgTest, QtWebEngineComesWithTheFirstPageView) {
  EXPECT_TRUE(kWidgetsMappedAtStart);
  EXPECT_FALSE(kWebEngineMappedAtStart);
  Open();
  EXPECT_TRUE(Mapped("libQt6WebEngineCore"));
  EXPECT_EQ(BrowserModule::Path(), ProgramFolder() + QStringLiteral("/pqbrowser.so"));
  ASSERT_NE(W().PageView().Browser(), nullptr);
  ShowActive(m_window.get());
  W().ShowPartner(false, kErin, HistoryKind::kSingle);
  WaitForPage();
}

// The page is drawn, and no OpenGL driver came with it: no window of the program draws with
// OpenGL, on the offscreen platform as on an X server (where the next test runs this one).
TEST_F(MsgRecordDlgTest, ThePageIsDrawnWithNoOpenGLDriverMapped) {
  Open();
  ShowActive(m_window.get());
  W().ShowPartner(false, kErin, HistoryKind::kSingle);
  WaitForPage();
  for (const char* driver : {"libGLX_mesa", "swrast_dri", "libLLVM"})
    EXPECT_FALSE(Mapped(driver)) << driver;
  std::printf("the page was drawn on the %s platform\n",
              qPrintable(QGuiApplication::platformName()));
}

// Under a real X server (Xvfb) the X platform loads no OpenGL integration, and the browser
// control still draws the page: the test above, run in a process of this program on the X
// server, with the environment as a user's (no OpenGL or scene graph choice of its own).
TEST(MsgRecordDlgUnderX, ThePageIsDrawnWithoutOpenGL) {
  ReadyHelper server(
      {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  ASSERT_FALSE(server.Line().empty()) << "Xvfb did not start (tools/install-deps.sh installs it)";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_XCB_GL_INTEGRATION", "QT_QUICK_BACKEND"})
    environment.remove(QLatin1String(name));
  // The X libraries look for settings and cursors in the home folder: a home that holds
  // nothing (the test's files have folders of their own).
  environment.insert(QStringLiteral("HOME"), QStringLiteral("/dev/null"));
  // No session bus: with a display and no bus address the bus library would launch one.
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=/nonexistent/pelquardo-test-bus"));
  environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("0"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("DISPLAY"),
                     QStringLiteral(":") + QString::fromStdString(server.Line()).trimmed());
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral("--gtest_filter=MsgRecordDlgTest.ThePageIsDrawnWithNoOpenGLDriverMapped")});
  ASSERT_TRUE(child.waitForFinished(120000)) << "the run under X did not end";
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test")));
  EXPECT_TRUE(output.contains(QStringLiteral("the page was drawn on the xcb platform")))
      << output.toStdString();
}

// The bands of rows in the area that hold ink of the colour: the lines of a text.
int InkBands(const QImage& image, const QRect& area, const QColor& ink) {
  int bands = 0;
  bool inBand = false;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const bool inked = HasInk(image, QRect(area.left(), y, area.width(), 1), ink);
    if (inked && !inBand) ++bands;
    inBand = inked;
  }
  return bands;
}

// Without a usable browser module the manager works and shows its window; its page area says
// what is wrong (the module's file, its folder and why it did not load), at every opening, and
// the log says why.
TEST_F(MsgRecordDlgTest, WithoutItsBrowserModuleThePageAreaSaysWhatIsWrong) {
  // In place of the module: nothing, a file that is no library, and a plug-in of Qt's own (of
  // another kind).
  const QTemporaryDir folder;
  const QString missing = folder.filePath(QStringLiteral("missing"));
  const QString notALibrary = folder.filePath(QStringLiteral("text"));
  const QString otherPlugin = folder.filePath(QStringLiteral("other"));
  ASSERT_TRUE(QDir().mkpath(notALibrary) && QDir().mkpath(otherPlugin));
  ASSERT_TRUE(WriteFileBytes(notALibrary + QStringLiteral("/pqbrowser.so"), "not a library"));
  ASSERT_TRUE(QFile::copy(
      QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/libqgif.so"),
      otherPlugin + QStringLiteral("/pqbrowser.so")));
  struct Case {
    QString folder;
    const char* reason;  // what the view and the log say
  };
  const Case cases[] = {
      {missing, "module not loaded"},
      {notALibrary, "module not loaded"},
      {otherPlugin, "offers no browser control"},
      {QStringLiteral("relative"), "module path is not absolute"},
  };
  const QColor ink(0x33, 0x33, 0x33);
  OpenLogFile();
  for (const Case& c : cases) {
    const QString path = c.folder + QStringLiteral("/pqbrowser.so");
    ProgramModule::SetFolder(c.folder);
    // The first opening loads the module; the second finds the answer of the first.
    for (int opening = 1; opening <= 2; ++opening) {
      SCOPED_TRACE(path.toStdString() + " opening " + std::to_string(opening));
      Open();
      ShowActive(m_window.get());
      W().ShowPartner(false, kErin, HistoryKind::kSingle);
      ProcessEvents();
      EXPECT_EQ(W().PageView().Browser(), nullptr);
      EXPECT_EQ(PageTexts().back(), QStringLiteral("erin 12"));
      EXPECT_TRUE(W().PageView().isVisible());
      EXPECT_EQ(W().PageView().GetCurrentUrl(), W().PageFile());
      const QLabel* notice = W().PageView().Unavailable();
      ASSERT_NE(notice, nullptr);
      EXPECT_TRUE(notice->isVisible());
      const QString said = notice->text();
      EXPECT_TRUE(said.startsWith(QStringLiteral("无法显示消息页面：浏览器模块未能载入。")));
      EXPECT_TRUE(said.contains(QStringLiteral("模块：pqbrowser.so\n")));
      EXPECT_TRUE(said.contains(QStringLiteral("文件夹：") + c.folder + u'\n'));
      EXPECT_TRUE(said.contains(QStringLiteral("\n原因：")) &&
                  said.contains(QLatin1String(c.reason)))
          << said.toStdString();
      // The text is drawn in the page area, its lines under each other.
      const QImage window = Grab(m_window.get());
      const QRect area = W().PageView().geometry();
      ASSERT_FALSE(area.isEmpty());
      const QRect drawn(notice->mapTo(m_window.get(), QPoint(0, 0)), notice->size());
      EXPECT_TRUE(area.contains(drawn));
      EXPECT_GE(InkBands(window, drawn, ink), 4);
      EXPECT_EQ(window.pixelColor(area.bottomRight() - QPoint(4, 4)), QColor(Qt::white));
      if (opening == 1 && c.folder == missing)
        SaveScreenshot(window, QStringLiteral("history-manager-without-browser"));
    }
    const QString log = ReadLog();
    EXPECT_TRUE(log.contains(QStringLiteral("browser module ")) &&
                log.contains(QLatin1String(c.reason)) && log.contains(path))
        << path.toStdString() << '\n'
        << log.toStdString();
  }
  CloseLogFile();
  ProgramModule::SetFolder(ProgramFolder());
  Open();
  EXPECT_NE(W().PageView().Browser(), nullptr);
  EXPECT_EQ(W().PageView().Unavailable(), nullptr);
}

// The chooser's own ends: OK applies the option, Escape, the close button and 取消 cancel.
TEST_F(MsgRecordDlgTest, TheChooserEndsWithItsChoiceOrCancels) {
  const std::int64_t now =
      QDateTime(QDate(2024, 3, 10), QTime(14, 0), QTimeZone::utc()).toSecsSinceEpoch();
  struct Case {
    const char* what;
    std::function<void(CSelectTimeDlg&)> act;
    INT_PTR result;
    HistoryTimeRange range;
  };
  const Case cases[] = {
      {"OK on 全部", [](CSelectTimeDlg& d) { d.OnControlClick(CSelectTimeDlg::kOk); }, IDOK, {}},
      {"OK on 今天",
       [](CSelectTimeDlg& d) {
         d.OnControlClick(CSelectTimeDlg::kOptionBefore);
         d.OnControlClick(CSelectTimeDlg::kOk);
       },
       IDOK,
       {std::nullopt, now - 14 * 3600 - 1}},
      {"Enter on a span",
       [](CSelectTimeDlg& d) {
         d.OnControlClick(CSelectTimeDlg::kOptionSpan);
         d.DateFrom().SetDate(QDate(2024, 3, 9));
         d.DateTo().SetDate(QDate(2024, 3, 8));
         PressKey(&d, Qt::Key_Return);
       },
       IDOK,
       {now - 86400 - 14 * 3600, now - 2 * 86400 + 10 * 3600 - 1}},
      {"Escape", [](CSelectTimeDlg& d) { PressKey(&d, Qt::Key_Escape); }, IDCANCEL, {}},
      {"close button",
       [](CSelectTimeDlg& d) { d.OnControlClick(CSelectTimeDlg::kCloseButton); },
       IDCANCEL,
       {}},
      {"取消", [](CSelectTimeDlg& d) { d.OnControlClick(CSelectTimeDlg::kCancel); }, IDCANCEL, {}},
  };
  for (const Case& c : cases) {
    CSelectTimeDlg chooser(CSelectTimeDlg::kDeleteMode, now, QTimeZone::utc());
    INT_PTR result = -1;
    QTimer::singleShot(0, &chooser, [&] {
      ShowActive(&chooser);
      c.act(chooser);
    });
    // A dialog that did not end fails the case instead of hanging the test.
    QTimer::singleShot(10000, &chooser, [&] { chooser.EndDialog(-1); });
    result = chooser.DoModal();
    EXPECT_EQ(result, c.result) << c.what;
    if (result == IDOK) {
      EXPECT_EQ(chooser.Range(), c.range) << c.what;
    }
  }
  // The texts of each mode.
  CSelectTimeDlg exporting(CSelectTimeDlg::kExportMode, now, QTimeZone::utc());
  exporting.Create();
  EXPECT_EQ(exporting.windowTitle(), "导出消息记录");
  EXPECT_EQ(exporting.ElementAt(CSelectTimeDlg::kPrompt).m_strText, "请选择要导出的记录范围：");
  EXPECT_EQ(exporting.ElementAt(CSelectTimeDlg::kOptionAll).m_strText, "全部导出");
  EXPECT_FALSE(exporting.PeriodList().isEnabled());
  // The chosen option's radio button is the one drawn checked, by a click as by the code.
  const int options[] = {CSelectTimeDlg::kOptionAll, CSelectTimeDlg::kOptionBefore,
                         CSelectTimeDlg::kOptionSpan};
  const auto checked = [&] {
    std::vector<int> on;
    for (int id : options)
      if (exporting.ElementAt(id).m_nCheck == 1) on.push_back(id);
    return on;
  };
  EXPECT_EQ(checked(), std::vector<int>{CSelectTimeDlg::kOptionAll});
  for (int id : {CSelectTimeDlg::kOptionSpan, CSelectTimeDlg::kOptionBefore}) {
    const QPoint at = exporting.ElementAt(id).ClientRect().center();
    MoveMouse(&exporting, at);
    PressMouse(&exporting, at);
    ReleaseMouse(&exporting, at);
    ProcessEvents();
    EXPECT_EQ(checked(), std::vector<int>{id});
  }
  EXPECT_TRUE(exporting.PeriodList().isEnabled());
  exporting.EndDialog(IDCANCEL);
}

}  // namespace

namespace {

// One partner's messages as text, in stored order.
QStringList ConversationRows(std::int32_t partner) {
  QStringList rows;
  ForEachRow(MainDatabasePath(),
             u"SELECT sender,recver,content,logtime FROM singlelog WHERE sender=? OR recver=? "
             "ORDER BY logtime,id"_qs,
             {partner, partner}, [&rows](const CSqlite& db) {
               rows << u"%1>%2 %3 @%4"_qs.arg(db.GetIntAt(0))
                           .arg(db.GetIntAt(1))
                           .arg(db.GetTextAt(2))
                           .arg(db.GetInt64At(3));
             });
  return rows;
}

}  // namespace

TEST_F(MsgRecordDlgTest, ANodeExportedFromTheTreeImportsBackOnceThroughTheButton) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(u"erin.msr"_qs);
  QStringList asked, boxes;
  HistoryTransfer::SetFileChooser([&](QWidget*, bool save, const QString& name) {
    asked << (save ? u"save:"_qs + name : u"open"_qs);
    return path;
  });
  SetUserPrompt([&](QWidget*, const QString& text, const QString& caption, int) {
    boxes << caption + u'|' + text;
    return 1;
  });
  struct Restore {
    ~Restore() {
      HistoryTransfer::SetFileChooser({});
      SetUserPrompt({});
    }
  } restore;
  const QStringList erin = ConversationRows(kErin);
  ASSERT_EQ(erin.size(), 13);
  Open();
  EXPECT_TRUE(W().Element(L::kImport).m_bEnabled);
  SelectRoot(HistoryKind::kFile);
  EXPECT_FALSE(W().Element(L::kExport).m_bEnabled) << "file records have no export";
  SelectPartner(HistoryKind::kSingle, kErin);
  EXPECT_TRUE(W().Element(L::kExport).m_bEnabled);

  // A cancelled range chooser exports nothing.
  m_host.range.reset();
  W().OnCommand(HistoryMenus::kExportNode);
  EXPECT_TRUE(asked.isEmpty());
  m_host.range = HistoryTimeRange{};
  m_host.calls.clear();
  W().OnCommand(HistoryMenus::kExportNode);
  EXPECT_EQ(m_host.calls, QStringList{u"chooser 1"_qs});
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].startsWith(u"save:"_qs) && asked[0].contains(u"Erin"_qs))
      << asked[0].toStdString();
  EXPECT_EQ(boxes, QStringList{u"提示|成功导出到 %1"_qs.arg(path)});
  ASSERT_TRUE(QFileInfo::exists(path));

  // The send record writes the node as text into the user's send-record folder at once.
  boxes.clear();
  W().OnCommand(HistoryMenus::kExportSentRecords);
  EXPECT_TRUE(boxes.isEmpty());
  QFile sent(UserFolderPath() + u"/sendRcord/会话消息.txt"_qs);
  ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
  QStringDecoder utf16(QStringConverter::Utf16);
  const QString text = utf16(sent.readAll());
  EXPECT_TRUE(text.contains(u"erin 12"_qs));
  EXPECT_FALSE(text.contains(u"fay 0"_qs)) << "the send record left its node";

  // Erin's history goes; the import through 导入 brings it back and shows it in the tree.
  Exec(u"DELETE FROM singlelog WHERE sender=? OR recver=?"_qs, {kErin, kErin});
  W().Refresh();
  EXPECT_FALSE(W().TreeModel().FindPartner(HistoryKind::kSingle, kErin).isValid());
  boxes.clear();
  W().OnControlClick(L::kImport);
  EXPECT_EQ(boxes, QStringList{u"提示|导入成功，共导入13条记录！"_qs});
  EXPECT_EQ(ConversationRows(kErin), erin);
  EXPECT_TRUE(W().TreeModel().FindPartner(HistoryKind::kSingle, kErin).isValid())
      << "the view was not refreshed after the import";

  // The same file again adds nothing.
  boxes.clear();
  W().OnControlClick(L::kImport);
  EXPECT_EQ(boxes, QStringList{u"提示|导入成功，共导入0条记录！"_qs});
  EXPECT_EQ(ConversationRows(kErin), erin);
  EXPECT_FALSE(HistoryTransfer::IsBusy());
}

TEST_F(MsgRecordDlgTest, AFileRowShowsItsCardWhoseWordsReachTheDesktop) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(u"报告.txt"_qs);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
  }
  Exec(u"UPDATE filelognew SET filename=? WHERE fileid=102"_qs, {path});
  Open();
  SelectRoot(HistoryKind::kFile);
  const auto rowOf = [this](std::int32_t fileId) {
    for (int row = 0; row < W().ListModel().Count(); ++row)
      if (W().ListModel().Record(row)->fileId == fileId) return row;
    return -1;
  };
  CShowFileControl& view = W().FileView();
  RecordingFileCardShell shell;
  view.SetShell(&shell);
  EXPECT_TRUE(view.isVisible());
  EXPECT_EQ(view.GetRootItem(), HTREEITEM{}) << "a card before any row was chosen";

  // A file no longer on disk: its card has no words.
  W().SelectRows({rowOf(101)});
  W().ShowListRow();
  ASSERT_NE(view.GetRootItem(), HTREEITEM{});
  std::optional<ShowFileCard> card = view.CardOf(view.GetRootItem());
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->face.words.empty());
  EXPECT_EQ(card->locationText, u"该文件已被删除：/home/a/docs/file1.txt"_qs);

  // The existing file replaces it in the one card; its words reach the desktop.
  W().SelectRows({rowOf(102)});
  W().ShowListRow();
  EXPECT_EQ(view.GetCount(), 1);
  const HTREEITEM item = view.GetRootItem();
  ASSERT_EQ(view.ItemRecord(item)->fullPath, path);
  EXPECT_EQ(view.ItemRecord(item)->fileName, u"报告.txt"_qs);
  card = view.CardOf(item);
  ASSERT_TRUE(card);
  ProcessEvents();
  const QImage face = Grab(view.viewport());
  SaveScreenshot(GrabWithPage(), u"msgrecord-file-card"_qs);
  EXPECT_TRUE(HasInk(face, card->name, Qt::black)) << "no file name";
  for (const int code : {5, 6}) {
    const auto word = std::find_if(card->face.words.begin(), card->face.words.end(),
                                   [code](const CardWord& w) { return w.code == code; });
    ASSERT_NE(word, card->face.words.end()) << code;
    const QPoint at = CardWordRect(card->card, *word).center();
    PressMouse(view.viewport(), at);
    ReleaseMouse(view.viewport(), at);
    ProcessEvents();
  }
  EXPECT_EQ(shell.log, (QStringList{u"open "_qs + path, u"show "_qs + path}));

  // Deleting the row empties the card.
  W().SelectRows({rowOf(102)});
  W().DeleteSelected();
  EXPECT_EQ(view.GetRootItem(), HTREEITEM{});
}
