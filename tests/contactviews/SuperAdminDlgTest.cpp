// The group administration window offscreen over a fixture account and the generated skin:
// its layout by mode and size, the group list with its search, the digits-only number box and
// the links, the member list of one group and the hand-over driven by mouse clicks, with a
// screenshot of each state in build/screenshots/.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>

#include <cstdlib>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "ConnectionValues.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "ContactViewsTestSupport.h"
#include "GeneratedSkin.h"
#include "PaneTestSupport.h"
#include "SendQueue.h"
#include "SignedInAccount.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TextColours.h"
#include "contactviews/dialogs/SuperAdminDlg.h"
#include "contactviews/dialogs/SuperAdminLayout.h"

namespace {

constexpr std::int32_t kOwn = 1001;

// A colleague whose full name is the display name (the master search reads full names).
ContactInfo Colleague(std::int32_t id, const QString& name, std::int32_t state) {
  ContactInfo info = Person(id, name, state);
  info.m_strRealName = name;
  info.m_strAccount = QStringLiteral("u%1@demo.pelquardo").arg(id);
  return info;
}

TEST(SuperAdminLayout, PlacesByModeAndSize) {
  struct Case {
    int mode;
    QSize size;
    QRect list;
    QRect extra;  // mode 0 the find button, mode 1 the hand-over button
  };
  const Case cases[] = {
      {0, {759, 400}, {22, 111, 715, 250}, {599, 76, 65, 25}},
      {0, {1000, 600}, {22, 111, 956, 450}, {840, 76, 65, 25}},
      {1, {759, 400}, {22, 55, 715, 289}, {565, 358, 90, 27}},
      {2, {759, 400}, {22, 55, 715, 330}, {}},
  };
  for (const Case& c : cases) {
    const SuperAdminLayout layout = ComputeSuperAdminLayout(c.mode, c.size);
    EXPECT_EQ(layout.list, c.list) << c.mode;
    EXPECT_EQ(c.mode == 0 ? layout.find : layout.handOver, c.extra) << c.mode;
    EXPECT_EQ(layout.close, QRect(c.size.width() - 40, 0, 40, 40));
  }
  EXPECT_EQ(ClampSuperAdminSize({500, 800}), QSize(759, 800));
  const QRect cell(100, 44, 70, 22);
  EXPECT_TRUE(IsOnGroupLink(4, cell, {111, 50}));
  EXPECT_TRUE(IsOnGroupLink(4, cell, {133, 59}));
  EXPECT_FALSE(IsOnGroupLink(4, cell, {134, 50}));  // right of "详细"
  EXPECT_TRUE(IsOnGroupLink(6, cell, {181, 50}));
  EXPECT_FALSE(IsOnGroupLink(5, cell, {120, 60}));  // in the last 6 pixels of the row
  EXPECT_FALSE(IsOnGroupLink(3, cell, {120, 50}));
}

class SuperAdminDlgTest : public ::testing::Test {
 protected:
  SuperAdminDlgTest() {
    g_strIconIndexPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicoindex.ini"));
    g_strIconDataPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicodata"));
    OwnUserId = kOwn;
    SendQueue.Clear();
    m_store.OwnRecord() = Colleague(kOwn, QStringLiteral("管理员 Alice"), 2);
    m_store.PutCached(Colleague(1002, QStringLiteral("王小明"), 2));
    m_store.PutCached(Colleague(1003, QStringLiteral("Anna O'Neil"), 1));
    m_store.PutCached(Colleague(1004, QStringLiteral("李娜"), 0));
    Group(10001, QStringLiteral("研发中心群"), 1003, QStringLiteral("1002"),
          QStringLiteral("1003,1002,1004"));
    Group(10002, QStringLiteral("O'Neil's 市场群"), 1002, {}, QStringLiteral("1002,1004"));
    Group(10003, QStringLiteral("全体员工 All staff"), kOwn, {},
          QStringLiteral("1001,1002,1003,1004"));
  }
  ~SuperAdminDlgTest() override {
    SendQueue.Clear();
    OwnUserId = 0;
    g_strIconIndexPath.clear();
    g_strIconDataPath.clear();
  }
  void Group(std::uint32_t sid, const QString& name, std::uint32_t master, const QString& admin,
             const QString& member) {
    PublicGroupInfo group;
    group.sid = sid;
    group.name = name;
    group.master = master;
    group.admin = admin;
    group.member = member;
    group.update_time = 9;
    group.is_del = 1;
    InsertPublicGroup(group);
  }
  CSuperAdminDlg::Host Host() {
    return {[] { return 0; }, [this](std::int32_t id) { paneDismissed.push_back(id); },
            [this] { ++closed; }};
  }
  static QStringList Column(CSuperAdminDlg& window, int column) {
    QStringList texts;
    for (int row = 0; row < window.List().GetItemCount(); ++row)
      texts << window.List().GetItemText(row, column);
    return texts;
  }
  // The centre of the link text of a cell, in the list's viewport.
  static QPoint LinkPoint(CSuperAdminDlg& window, int row, int column) {
    const QRect cell = window.List().visualRect(window.List().Model().index(row, column));
    return {cell.left() + 20, cell.top() + 8};
  }
  static void ClickViewport(CSuperAdminDlg& window, QPoint point) {
    QWidget* viewport = window.List().viewport();
    MoveMouse(viewport, point);
    PressMouse(viewport, point);
    ReleaseMouse(viewport, point);
    ProcessEvents();
  }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  CContactStore m_store;
  ScriptedPrompts m_prompts;
  std::vector<std::int32_t> paneDismissed;
  int closed = 0;
};

TEST_F(SuperAdminDlgTest, GroupListSearchesAndKeepsDigitsInTheNumberBox) {
  auto* window = new CSuperAdminDlg(nullptr, 0, m_store, Host());
  window->Create();
  ShowActive(window);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("群管理"));
  EXPECT_EQ(window->size(), QSize(759, 400));
  EXPECT_EQ(Column(*window, 0), QStringList({"10003", "10002", "10001"}));
  EXPECT_EQ(Column(*window, 2), QStringList({"管理员 Alice", "王小明", "Anna O'Neil"}));
  SaveScreenshot(Grab(window), QStringLiteral("superadmin-groups"));

  // Digits only, the caret at the end; a seventh digit does not fit.
  window->NumberBox().setFocus();
  TypeText(QStringLiteral("12a3"));
  EXPECT_EQ(window->NumberBox().text(), QStringLiteral("123"));
  EXPECT_EQ(window->NumberBox().cursorPosition(), 3);
  window->NumberBox().setText(QStringLiteral("1234567"));
  EXPECT_EQ(window->NumberBox().text(), QStringLiteral("123456"));
  window->NumberBox().clear();

  // A name with an apostrophe is found (the texts are bound, never part of the statement).
  window->NameBox().setText(QStringLiteral("O'Neil's"));
  window->NameBox().setFocus();
  PressKey(window, Qt::Key_Return);
  EXPECT_EQ(Column(*window, 1), QStringList({"O'Neil's 市场群"}));
  EXPECT_EQ(window->ElementAt(CSuperAdminDlg::kFooter).m_items.size(), 3u);
  EXPECT_EQ(window->ElementAt(CSuperAdminDlg::kFooter).m_items[1].text, QStringLiteral("1"));
  SaveScreenshot(Grab(window), QStringLiteral("superadmin-search"));

  window->NameBox().clear();
  window->MasterBox().setText(QStringLiteral("o'neil"));
  PressKey(window, Qt::Key_Return);
  EXPECT_EQ(Column(*window, 0), QStringList({"10001"}));
  window->MasterBox().setText(QStringLiteral("nobody"));
  PressKey(window, Qt::Key_Return);
  EXPECT_EQ(window->List().GetItemCount(), 0);
  EXPECT_EQ(window->ElementAt(CSuperAdminDlg::kFooter).m_items[1].text, QStringLiteral("0"));
  // The empty list says that nothing was found, in its middle.
  EXPECT_EQ(window->List().m_strEmptyText, QStringLiteral("没有找到符合条件的群"));
  const QImage nothing = Grab(window);
  const QRect list = window->List().geometry();
  EXPECT_TRUE(HasInk(nothing, QRect(list.left(), list.center().y() - 15, list.width(), 30),
                     ColorFromRef(kSecondaryTextColor)));
  SaveScreenshot(nothing, QStringLiteral("superadmin-nothing-found"));

  // The header sorts; the reset button empties the boxes and lists every group again.
  window->ReloadGroups();
  EXPECT_TRUE(window->MasterBox().text().isEmpty());
  EXPECT_EQ(window->List().GetItemCount(), 3);
  CHeaderCtrlCl& header = window->List().Header();
  const QPoint onName(header.sectionViewportPosition(1) + 30, 8);
  PressMouse(header.viewport(), onName);
  ReleaseMouse(header.viewport(), onName);
  EXPECT_EQ(Column(*window, 1).first(), QStringLiteral("研发中心群"));
  EXPECT_EQ(window->List().Header().m_nSortColumn, 1);

  PressKey(window, Qt::Key_Escape);
  EXPECT_EQ(closed, 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SuperAdminDlgTest, TheWindowMenuRestoresMinimisesMaximisesAndCloses) {
  auto* window = new CSuperAdminDlg(nullptr, 0, m_store, Host());
  window->Create();
  ShowActive(window);
  using Menu = std::vector<CSuperAdminDlg::SystemMenuItem>;
  const auto greyed = [&] {
    std::vector<bool> states;
    for (const CSuperAdminDlg::SystemMenuItem& item : window->SystemMenu())
      if (item.command != 0) states.push_back(item.greyed);
    return states;
  };
  // Alt+Space opens it; the texts in order with a separator before closing.
  Menu shown;
  window->m_chooseSystemCommand = [&](const Menu& items) {
    shown = items;
    return UINT{CSuperAdminDlg::kScMaximize};
  };
  PressKey(window, Qt::Key_Space, Qt::AltModifier);
  QStringList texts;
  for (const CSuperAdminDlg::SystemMenuItem& item : shown)
    texts << item.text;
  EXPECT_EQ(texts, (QStringList{"还原(&R)", "最小化(&N)", "最大化(&X)", "", "关闭(&C)"}));
  // Normal: restore greyed; chosen maximise: maximise greyed; restored again: normal.
  EXPECT_EQ(greyed(), (std::vector<bool>{false, false, true, false}));
  window->OnSystemCommand(CSuperAdminDlg::kScRestore);
  EXPECT_EQ(greyed(), (std::vector<bool>{true, false, false, false}));
  window->m_chooseSystemCommand = [](const Menu&) { return UINT{CSuperAdminDlg::kScClose}; };
  window->ShowSystemMenu(window->mapToGlobal(QPoint(20, 10)));
  EXPECT_EQ(closed, 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every heading of the three modes reads whole in its column, measured with the header's font,
// also in the column that shows the sort arrow.
TEST_F(SuperAdminDlgTest, EveryHeadingFitsItsColumn) {
  PublicGroupInfo group;
  ASSERT_TRUE(GetPublicGroupBySid(10001, group));
  for (const int mode : {0, 1, 2}) {
    CSuperAdminDlg window(nullptr, mode, m_store, Host());
    window.SetGroup(group, nullptr);
    window.Create();
    ShowActive(&window);
    CHeaderCtrlCl& header = window.List().Header();
    const QFontMetrics metrics(header.HeadingFont());
    const int sortable = mode == 0 ? 4 : 3;
    for (int sorted = 0; sorted < sortable; ++sorted) {
      const QPoint onHeading(header.sectionViewportPosition(sorted) + 10, 8);
      PressMouse(header.viewport(), onHeading);
      ReleaseMouse(header.viewport(), onHeading);
      ASSERT_EQ(header.m_nSortColumn, sorted);
      for (int column = 0; column < header.count(); ++column) {
        const QString heading = header.m_columnTexts.value(column);
        SCOPED_TRACE(testing::Message()
                     << "mode " << mode << " sorted " << sorted << " " << heading.toStdString());
        const QRect place = header.HeadingRect(column);
        const int left = header.sectionViewportPosition(column);
        EXPECT_GE(place.left(), left);
        EXPECT_LE(place.left() + place.width(), left + header.sectionSize(column));
        EXPECT_LE(metrics.horizontalAdvance(heading), place.width());
      }
    }
    window.hide();
  }
}

// The arrow of the sort column and its direction (the down arrow's tip is its lowest ink, the
// up arrow's its highest): a click on a heading sorts by it, descending, and a second click
// flips it; the former column shows no arrow.
TEST_F(SuperAdminDlgTest, TheSortedHeadingShowsItsArrow) {
  auto* window = new CSuperAdminDlg(nullptr, 0, m_store, Host());
  window->Create();
  ShowActive(window);
  CHeaderCtrlCl& header = window->List().Header();
  // Ink is what differs from the header's empty band at the same row (taken in the middle of
  // column 2, which has no arrow and whose heading is short).
  const auto isInk = [](const QImage& image, int x, int y, int emptyX) {
    const QColor a = image.pixelColor(x, y), b = image.pixelColor(emptyX, y);
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) >
           90;
  };
  struct Arrow {
    bool shown = false;
    int tipTop = -1, tipBottom = -1, sideTop = -1, sideBottom = -1;
  };
  const auto arrowOf = [&](const QImage& image, int column) {
    const int right = header.sectionViewportPosition(column) + header.sectionSize(column);
    const int emptyX = header.sectionViewportPosition(2) + header.sectionSize(2) / 2 + 40;
    Arrow arrow;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = right - 14; x < right - 1; ++x) {
        if (!isInk(image, x, y, emptyX)) continue;
        arrow.shown = true;
        if (x == right - 6) {
          if (arrow.tipTop < 0) arrow.tipTop = y;
          arrow.tipBottom = y;
        }
        if (x == right - 9) {
          if (arrow.sideTop < 0) arrow.sideTop = y;
          arrow.sideBottom = y;
        }
      }
    }
    return arrow;
  };
  // Opened sorted by group number, highest first.
  Arrow number = arrowOf(Grab(&header), 0);
  EXPECT_TRUE(number.shown);
  EXPECT_GT(number.tipBottom, number.sideBottom);

  const QPoint onName(header.sectionViewportPosition(1) + 30, 8);
  PressMouse(header.viewport(), onName);
  ReleaseMouse(header.viewport(), onName);
  QImage image = Grab(&header);
  EXPECT_FALSE(arrowOf(image, 0).shown);
  const Arrow down = arrowOf(image, 1);
  ASSERT_TRUE(down.shown);
  EXPECT_GT(down.tipBottom, down.sideBottom);
  EXPECT_EQ(Column(*window, 1).first(), QStringLiteral("研发中心群"));
  SaveScreenshot(Grab(window), QStringLiteral("superadmin-sorted-by-name"));

  PressMouse(header.viewport(), onName);
  ReleaseMouse(header.viewport(), onName);
  image = Grab(&header);
  const Arrow up = arrowOf(image, 1);
  ASSERT_TRUE(up.shown);
  EXPECT_LT(up.tipTop, up.sideTop);
  EXPECT_FALSE(arrowOf(image, 0).shown);
  EXPECT_EQ(Column(*window, 1).last(), QStringLiteral("研发中心群"));
  SaveScreenshot(Grab(window), QStringLiteral("superadmin-sorted-by-name-ascending"));

  // A link column does not sort: the arrow stays where it is.
  const QPoint onLinks(header.sectionViewportPosition(5) + 30, 8);
  PressMouse(header.viewport(), onLinks);
  ReleaseMouse(header.viewport(), onLinks);
  EXPECT_EQ(header.m_nSortColumn, 1);
  EXPECT_LT(arrowOf(Grab(&header), 1).tipTop, up.sideTop);
  window->CloseOrHide();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A left-aligned heading starts where its column's texts start: the first dark pixel of the
// heading and of the first row's text stand within a glyph's side bearing of each other (the
// headings stood 12 pixels right of their data).
TEST_F(SuperAdminDlgTest, HeadingsStartWhereTheirColumnsTextsStart) {
  auto* window = new CSuperAdminDlg(nullptr, 0, m_store, Host());
  window->Create();
  ShowActive(window);
  CListCtrlDx& list = window->List();
  CHeaderCtrlCl& header = list.Header();
  ASSERT_GT(list.GetItemCount(), 0);
  const QImage headings = Grab(&header);
  const QImage rows = Grab(list.viewport());
  const auto firstInk = [](const QImage& image, const QRect& area) {
    for (int x = area.left(); x <= area.right(); ++x)
      for (int y = area.top(); y <= area.bottom(); ++y)
        if (image.pixelColor(x, y).lightness() < 128) return x;
    return -1;
  };
  for (int column = 0; column < 3; ++column) {
    SCOPED_TRACE(column);
    ASSERT_LT(column, header.m_strAlignCodes.size());
    ASSERT_EQ(header.m_strAlignCodes.at(column), u'0');
    const int left = header.sectionViewportPosition(column);
    // Clear of the sort arrow and the divider at the column's right end.
    const QRect band(left, 2, header.sectionSize(column) - 24, headings.height() - 4);
    const QRect cell = list.visualRect(list.Model().index(0, column));
    const int heading = firstInk(headings, band);
    const int text = firstInk(rows, cell.adjusted(0, 0, -4, 0));
    ASSERT_GE(heading, 0);
    ASSERT_GE(text, 0);
    EXPECT_NEAR(heading, text, 3);
  }
  window->CloseOrHide();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SuperAdminDlgTest, MemberListAndHandOverFromTheLinks) {
  auto* window = new CSuperAdminDlg(nullptr, 0, m_store, Host());
  window->Create();
  ShowActive(window);
  const int row = static_cast<int>(Column(*window, 0).indexOf(QStringLiteral("10001")));
  ASSERT_GE(row, 0);

  // "详细": the members of the group, read only.
  QStringList seen;
  window->m_childStarted = [&](CSuperAdminDlg& child) {
    EXPECT_TRUE(window->ChildOpen());
    EXPECT_EQ(child.windowTitle(), QStringLiteral("查看群成员"));
    seen = Column(child, 0) + Column(child, 1);
    EXPECT_FALSE(child.ElementAt(CSuperAdminDlg::kHandOver).m_bVisible);
    SaveScreenshot(Grab(&child), QStringLiteral("superadmin-members"));
    child.CloseOrHide();
  };
  ClickViewport(*window, LinkPoint(*window, row, 4));
  EXPECT_EQ(seen, QStringList({"群主", "管理员", "普通成员", "Anna O'Neil", "王小明", "李娜"}));
  EXPECT_FALSE(window->ChildOpen());

  // "移交群主权限": the master's row leaves the button off, Wang Xiaoming's turns it on, and
  // the hand-over makes him the master.
  window->m_childStarted = [&](CSuperAdminDlg& child) {
    EXPECT_EQ(child.windowTitle(), QStringLiteral("移交群主权限"));
    CExControl& button = child.ElementAt(CSuperAdminDlg::kHandOver);
    EXPECT_FALSE(button.m_bEnabled);
    QWidget* viewport = child.List().viewport();
    const auto rowPoint = [&](int r) {
      return child.List().visualRect(child.List().Model().index(r, 1)).center();
    };
    PressMouse(viewport, rowPoint(0));
    ReleaseMouse(viewport, rowPoint(0));
    EXPECT_FALSE(button.m_bEnabled);
    PressMouse(viewport, rowPoint(1));
    ReleaseMouse(viewport, rowPoint(1));
    EXPECT_TRUE(button.m_bEnabled);
    SaveScreenshot(Grab(&child), QStringLiteral("superadmin-handover-chosen"));
    const QPoint centre(button.m_nX + button.m_nWidth / 2, button.m_nY + button.m_nHeight / 2);
    PressMouse(&child, centre);
    ReleaseMouse(&child, centre);
    ProcessEvents();
    EXPECT_EQ(Column(child, 1), QStringList({"王小明", "Anna O'Neil", "李娜"}));
    EXPECT_EQ(Column(child, 0), QStringList({"群主", "管理员", "普通成员"}));
    EXPECT_FALSE(button.m_bEnabled);
    SaveScreenshot(Grab(&child), QStringLiteral("superadmin-handover-done"));
    child.CloseOrHide();
  };
  m_prompts.asked.clear();
  m_prompts.answers = {true};
  ClickViewport(*window, LinkPoint(*window, row, 6));
  EXPECT_EQ(m_prompts.asked, QStringList({"question: 您确定将群主权限移交给 王小明 吗？"}));
  PublicGroupInfo group;
  ASSERT_TRUE(GetPublicGroupBySid(10001, group));
  EXPECT_EQ(group.master, 1002u);
  EXPECT_EQ(group.admin, QStringLiteral("1003"));
  // The opener listed the groups anew after the hand-over.
  const int after = static_cast<int>(Column(*window, 0).indexOf(QStringLiteral("10001")));
  EXPECT_EQ(window->List().GetItemText(after, 2), QStringLiteral("王小明"));

  // "解散群" of a group the own account belongs to goes through the pane.
  const int own = static_cast<int>(Column(*window, 0).indexOf(QStringLiteral("10003")));
  ClickViewport(*window, LinkPoint(*window, own, 5));
  ASSERT_EQ(paneDismissed.size(), 1u);
  // Of another group: asked, dissolved here.
  const int other = static_cast<int>(Column(*window, 0).indexOf(QStringLiteral("10002")));
  m_prompts.answers = {true};
  ClickViewport(*window, LinkPoint(*window, other, 5));
  EXPECT_EQ(m_prompts.asked.last(), QStringLiteral("question: 您确定解散群：O'Neil's 市场群 吗？"));
  EXPECT_EQ(window->List().GetItemCount(), 2);
  window->CloseOrHide();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
