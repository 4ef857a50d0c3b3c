// The contact panes over a seeded contact table and a recording main window: what each list
// type shows after a refresh, how refills re-use rows, the double click, the right click, the
// keys a pane swallows, the skin colours, the notice of a numeric account without an
// organisation, and sending files dropped on a row.

#include <gtest/gtest.h>

#include <QCursor>
#include <QKeyEvent>

#include <set>

#include "BCMenu.h"
#include "ContactListFunctions.h"
#include "ContactViewsTestSupport.h"
#include "PaneTestSupport.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "contactviews/panes/PaneMenu.h"
#include "contactviews/panes/PaneSending.h"
#include "contactviews/panes/VisitorList.h"
#include "contactviews/trees/ContactViewMessages.h"
#include "contactviews/trees/TreeItems.h"
#include "contactviews/trees/UserRowLayout.h"

namespace {

class Panes : public PaneFixture {
 protected:
  // Two departments (one nested), the user, three colleagues (one of an unknown department).
  void SeedOrganisation() {
    AddContact({.id = 10, .type = 1, .nickname = QStringLiteral("研发中心")});
    AddContact({.id = 11, .parentId = 10, .type = 1, .nickname = QStringLiteral("测试组")});
    AddContact({.id = kOwnId, .parentId = 10, .nickname = QStringLiteral("我自己")});
    AddContact({.id = 1002,
                .parentId = 10,
                .nickname = QStringLiteral("王小明"),
                .description = QStringLiteral("出差中")});
    AddContact({.id = 1003, .parentId = 11, .nickname = QStringLiteral("李娜")});
    AddContact({.id = 1004, .parentId = 99, .nickname = QStringLiteral("Anna")});
    RebuildStore();
    m_store.ApplyPresence(1002, 2, 0);
    m_store.ApplyPresence(kOwnId, 2, 0);
  }
  // An organisation pane that fills its tree only when shown, created hidden.
  std::unique_ptr<CUserListDlg> WaitingOrganisationPane() {
    ContactPaneSetup setup;
    setup.listType = 0;
    setup.fillWhenShown = true;
    auto pane = std::make_unique<CUserListDlg>(
        setup, CUserListDlg::Context{&m_store, &m_host, false}, nullptr);
    EXPECT_TRUE(pane->CreatePane());
    pane->hide();
    pane->resize(280, 420);
    return pane;
  }
};

}  // namespace

TEST_F(Panes, OrganisationPaneShowsTheDepartmentTreeAfterEveryRefresh) {
  SeedOrganisation();
  auto pane = MakePane(0);
  ExpandAll(*pane);
  const QStringList expected{"研发中心", "  测试组",         "    李娜",
                             "  我自己", "  王小明(出差中)", "Anna"};
  EXPECT_EQ(ShownRows(*pane), expected);

  // A refresh (after a change of display mode, a restart) builds the tree again.
  pane->RefreshList();
  ExpandAll(*pane);
  EXPECT_EQ(ShownRows(*pane), expected);
  EXPECT_EQ(pane->ItemCount(), 6);
}

// The demo's record opens the first department that holds people, and only the path to it.
TEST_F(Panes, TheFirstDepartmentWithPeopleOpens) {
  AddContact({.id = 20, .type = 1, .nickname = QStringLiteral("总部")});
  AddContact({.id = 21, .parentId = 20, .type = 1, .nickname = QStringLiteral("空部门")});
  AddContact({.id = 22, .parentId = 20, .type = 1, .nickname = QStringLiteral("研发")});
  AddContact({.id = 23, .parentId = 22, .type = 1, .nickname = QStringLiteral("测试")});
  AddContact({.id = 1005, .parentId = 23, .nickname = QStringLiteral("赵六")});
  AddContact({.id = 1006, .parentId = 22, .nickname = QStringLiteral("钱七")});
  RebuildStore();
  auto pane = MakePane(0);
  ASSERT_EQ(ShownRows(*pane), QStringList{"总部"});
  pane->OpenFirstDepartment();
  const QStringList expected{"总部", "  空部门", "  研发", "    测试", "    钱七"};
  EXPECT_EQ(ShownRows(*pane), expected);
}

TEST_F(Panes, APaneThatFillsWhenShownWaitsWhileHidden) {
  SeedOrganisation();
  const auto pane = WaitingOrganisationPane();
  pane->RefreshList();
  EXPECT_EQ(pane->ItemCount(), 0);
  pane->show();
  ExpandAll(*pane);
  EXPECT_EQ(pane->ItemCount(), 6);

  // Shown, a refresh fills at once; hidden again, the next one waits for the next showing.
  AddContact({.id = 1005, .parentId = 11, .nickname = QStringLiteral("赵六")});
  RebuildStore();
  pane->RefreshList();
  ExpandAll(*pane);
  EXPECT_EQ(pane->ItemCount(), 7);
  AddContact({.id = 1006, .parentId = 11, .nickname = QStringLiteral("钱七")});
  RebuildStore();
  pane->hide();
  pane->RefreshList();
  EXPECT_EQ(pane->ItemCount(), 7);
  pane->show();
  ExpandAll(*pane);
  EXPECT_EQ(pane->ItemCount(), 8);
  EXPECT_TRUE(ShownRows(*pane).contains(QStringLiteral("    钱七")));
}

TEST_F(Panes, OnlyAShownPaneRunsItsFlashTimer) {
  SeedOrganisation();
  const auto pane = MakePane(0);
  ASSERT_TRUE(pane->isVisible());
  EXPECT_TRUE(pane->HasTimer(CUserListDlg::kFlashTimer));
  pane->hide();
  EXPECT_FALSE(pane->HasTimer(CUserListDlg::kFlashTimer));
  pane->show();
  EXPECT_TRUE(pane->HasTimer(CUserListDlg::kFlashTimer));
}

TEST_F(Panes, SelectingAContactRowFillsAWaitingPaneAndTakesOnlyPersonRows) {
  SeedOrganisation();
  const auto pane = WaitingOrganisationPane();
  pane->RefreshList();
  ASSERT_EQ(pane->ItemCount(), 0);
  struct Case {
    std::int32_t id;
    std::int32_t caretId;  // the caret row's record afterwards
  };
  const Case cases[] = {
      {1003, 1003},  // a person below a nested department: the pane is filled first
      {11, 1003},    // a department's id: nothing changes
      {4242, 1003},  // nobody's id: nothing changes
      {1002, 1002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    pane->SelectContactRow(c.id);
    EXPECT_EQ(pane->ItemCount(), 6);
    const HTREEITEM caret = pane->List().GetSelectedItem();
    ASSERT_NE(caret, HTREEITEM{});
    EXPECT_EQ(pane->List().GetItemContact(caret)->m_nId, c.caretId);
    EXPECT_EQ(pane->List().Selection(), std::vector<HTREEITEM>{caret});
  }
}

TEST_F(Panes, AllColleaguesRefillReusesRowsInPresenceOrder) {
  for (std::int32_t id = 2001; id <= 2010; ++id) {
    AddContact({.id = id, .nickname = QStringLiteral("P%1").arg(id)});
  }
  RebuildStore();
  m_store.ApplyPresence(2005, 2, 0);
  m_store.ApplyPresence(2009, 1, 0);
  auto pane = MakePane(7);
  QStringList rows = ShownRows(*pane);
  ASSERT_EQ(rows.size(), 10);
  EXPECT_EQ(rows.mid(0, 3), (QStringList{"P2005", "P2009", "P2001"}));

  const std::vector<HTREEITEM> before = pane->List().Items().Children(HTREEITEM{});
  AddContact({.id = 2011, .nickname = QStringLiteral("P2011")});
  AddContact({.id = 2012, .nickname = QStringLiteral("P2012")});
  ASSERT_TRUE(m_store.Rebuild());
  pane->RefreshList();
  const std::vector<HTREEITEM> grown = pane->List().Items().Children(HTREEITEM{});
  ASSERT_EQ(grown.size(), 12u);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), grown.begin()));
  // The presence carried over the rebuild keeps the order.
  EXPECT_EQ(ShownRows(*pane).mid(0, 2), (QStringList{"P2005", "P2009"}));
  // A row whose record changed is attached again, and still counts once for its person.
  Exec(QStringLiteral("UPDATE contact SET nickname='P2005 new' WHERE id=2005"));
  ASSERT_TRUE(m_store.Rebuild());
  pane->RefreshList();
  EXPECT_EQ(ShownRows(*pane).front(), QStringLiteral("P2005 new"));
  EXPECT_EQ(pane->List().ItemsOfPerson(2005).size(), 1u);

  Exec(QStringLiteral("DELETE FROM contact WHERE id IN (2011, 2012, 2001)"));
  ASSERT_TRUE(m_store.Rebuild());
  pane->RefreshList();
  const std::vector<HTREEITEM> shrunk = pane->List().Items().Children(HTREEITEM{});
  ASSERT_EQ(shrunk.size(), 9u);
  EXPECT_TRUE(std::equal(shrunk.begin(), shrunk.end(), before.begin()));
  EXPECT_FALSE(ShownRows(*pane).contains(QStringLiteral("P2001")));
}

TEST_F(Panes, DoubleClickOnAnEmptyDepartmentTurnsOnlyItsArrow) {
  AddContact({.id = 12, .type = 1, .nickname = QStringLiteral("空部门")});
  SeedOrganisation();
  auto pane = MakePane(0);
  const HTREEITEM empty = pane->List().FindItemByKey(HTREEITEM{}, 12);
  ASSERT_NE(empty, HTREEITEM{});
  ContactInfo* record = pane->List().GetItemContact(empty);
  ASSERT_NE(record, nullptr);
  const std::uint8_t highlight = record->m_bListShow;
  pane->List().SelectItem(empty);
  for (const int mark : {1, 0}) {
    SendMessage(pane->GetSafeHwnd(), UM_USERLIST_DBLCLICK, reinterpret_cast<WPARAM>(&pane->List()),
                0);
    EXPECT_EQ(record->m_bListMark, mark);
    EXPECT_EQ(record->m_bListShow, highlight);
  }
  EXPECT_TRUE(m_host.calls.isEmpty());
}

TEST_F(Panes, FriendsPaneShowsTheFriendsInForceNotTheWholeOrganisation) {
  SeedOrganisation();
  const auto addFriend = [this](std::int32_t id, std::int32_t state) {
    Exec(QStringLiteral("INSERT INTO friend (friendid,domain,state,update_time) VALUES (?,?,?,1)"),
         {id, QStringLiteral("demo.pelquardo"), state});
  };
  addFriend(1003, 1);
  addFriend(1002, 0);  // a friendship that ended
  addFriend(7777, 1);  // a friend outside the organisation's contact table
  auto pane = MakePane(5);
  EXPECT_EQ(ShownRows(*pane), (QStringList{"7777", "李娜"}));

  addFriend(1004, 1);
  pane->RefreshList();
  EXPECT_EQ(ShownRows(*pane), (QStringList{"7777", "Anna", "李娜"}));
}

TEST_F(Panes, VisitorPaneGroupsOpenConversationsBySourceLatestFirst) {
  RebuildStore();
  auto visitor = [](std::int32_t id, std::int32_t group, std::uint32_t time, bool open) {
    return Visitor(id, group, QStringLiteral("访客%1").arg(id), time, open);
  };
  m_store.PutCached(visitor(90001, VisitorList::kWeChatGroup, 100, true));
  m_store.PutCached(visitor(90002, VisitorList::kWeChatGroup, 300, true));
  m_store.PutCached(visitor(90003, VisitorList::kWeChatGroup, 0, true));
  m_store.PutCached(visitor(90004, VisitorList::kMobileSiteGroup, 50, false));
  m_store.PutCached(visitor(90005, 4242, 50, true));  // a source without a group row
  auto pane = MakePane(6);
  ExpandAll(*pane);
  const QStringList expected{"微信粉丝",    "  访客90002", "  访客90001",
                             "  访客90003", "移动网站",    "企业APP"};
  EXPECT_EQ(ShownRows(*pane), expected);

  // Visitors take person rows, groups the group rows: each row its own height.
  QRect row;
  ASSERT_TRUE(pane->List().GetItemRect(ItemOf(*pane, 90002), &row, false));
  EXPECT_EQ(row.height(), 46);
  ASSERT_TRUE(
      pane->List().GetItemRect(pane->List().Items().Children(HTREEITEM{}).front(), &row, false));
  EXPECT_EQ(row.height(), 30);

  // Refreshing again adds no group and no row of the visitor without a group.
  pane->RefreshList();
  ExpandAll(*pane);
  EXPECT_EQ(ShownRows(*pane), expected);

  // A closed conversation leaves its group at the group's next refresh.
  auto* list = static_cast<VisitorList*>(pane->PaneList());
  list->RefreshVisitorGroup(visitor(90002, VisitorList::kWeChatGroup, 300, false));
  EXPECT_EQ(ShownRows(*pane).mid(0, 3), (QStringList{"微信粉丝", "  访客90001", "  访客90003"}));

  // The edition titled "Tindrel" has no app group.
  ContactPaneSetup setup;
  setup.listType = 6;
  CUserListDlg tindrel(setup, {&m_store, &m_host, false}, nullptr);
  VisitorList other(tindrel, QStringLiteral("Tindrel"));
  other.Fill();
  EXPECT_EQ(tindrel.List().Items().Children(HTREEITEM{}).size(), 2u);
}

TEST_F(Panes, DoubleClickOpensTheConversationOrTheOwnSettings) {
  SeedOrganisation();
  auto pane = MakePane(7);
  const auto doubleClick = [&](std::int32_t id) {
    const HTREEITEM item = ItemOf(*pane, id);
    ASSERT_NE(item, HTREEITEM{});
    pane->List().SelectItem(item);
    SendMessage(pane->GetSafeHwnd(), UM_USERLIST_DBLCLICK, reinterpret_cast<WPARAM>(&pane->List()),
                0);
  };
  doubleClick(kOwnId);
  doubleClick(1003);
  EXPECT_EQ(m_host.calls, (QStringList{"personal setup", "conversation 1003"}));

  // A double click from another list is not the pane's.
  CUserList other;
  SendMessage(pane->GetSafeHwnd(), UM_USERLIST_DBLCLICK, reinterpret_cast<WPARAM>(&other), 0);
  EXPECT_EQ(m_host.calls.size(), 2);
}

TEST_F(Panes, RightClickRunsTheChosenCommandOfTheListsMenu) {
  SeedOrganisation();
  auto pane = MakePane(7);
  PaneMenu shown;
  pane->m_showMenu = [&](const PaneMenu& menu, const QPoint&) {
    shown = menu;
    return UINT{35008};
  };
  const HTREEITEM item = ItemOf(*pane, 1002);
  const QPoint centre = RowCentre(pane->List(), item);
  SendMouse(&pane->List(), QEvent::MouseButtonPress, centre, Qt::RightButton);
  SendMouse(&pane->List(), QEvent::MouseButtonRelease, centre, Qt::RightButton);
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(FindMenuCommand(shown, 35001), nullptr);
  EXPECT_EQ(m_host.calls, (QStringList{"card 1002"}));

  // The shared commands act on the caret row and the selection.
  for (UINT id : {35001u, 35002u, 35003u, 35004u, 35007u, 35006u, 34001u})
    pane->OnCommand(id);
  EXPECT_EQ(m_host.calls.mid(1),
            (QStringList{"chat 1002", "chat 1002 files", "mail 1002", "broadcast 1002 to 王小明",
                         "history 1002", "system setup 1", "main window 34001"}));
}

TEST_F(Panes, RightClickOnTheEmptyOrganisationPaneShowsTheTabMenu) {
  SeedOrganisation();
  auto pane = MakePane(0);
  PaneMenu shown;
  pane->m_showMenu = [&](const PaneMenu& menu, const QPoint&) {
    shown = menu;
    return UINT{34005};
  };
  // Below the last row.
  const QPoint empty(40, pane->List().viewport()->height() - 5);
  ASSERT_EQ(pane->List().HitTest(empty), HTREEITEM{});
  SendMouse(&pane->List(), QEvent::MouseButtonPress, empty, Qt::RightButton);
  SendMouse(&pane->List(), QEvent::MouseButtonRelease, empty, Qt::RightButton);
  EXPECT_EQ(MenuCommandIds(shown), (std::vector<UINT>{34001, 34002, 0, 34005, 35052}));
  EXPECT_EQ(m_host.calls, (QStringList{"main window 34005"}));
}

// The menu of the empty area opens three pixels right of the cursor and never left of the
// screen coordinate 0, also with the cursor beyond the screen's left edge.
TEST_F(Panes, TheEmptyAreaMenuOpensRightOfTheCursorAndNeverLeftOfTheScreen) {
  SeedOrganisation();
  auto pane = MakePane(0);
  pane->move(0, 40);
  PaneMenu shown;
  std::vector<QPoint> places;
  pane->m_showMenu = [&](const PaneMenu& menu, const QPoint& at) {
    shown = menu;
    places.push_back(at);
    return UINT{0};
  };
  const QPoint empty(2, pane->List().viewport()->height() - 5);
  ASSERT_EQ(pane->List().HitTest(empty), HTREEITEM{});
  const QPoint cursors[] = {{-20, 300}, {-4, 300}, {-3, 300}, {0, 300}, {57, 310}};
  const std::vector<QPoint> expected = {{0, 300}, {0, 300}, {0, 300}, {3, 300}, {60, 310}};
  for (const QPoint& cursor : cursors) {
    QCursor::setPos(cursor);
    ASSERT_EQ(QCursor::pos(), cursor);
    SendMouse(&pane->List(), QEvent::MouseButtonPress, empty, Qt::RightButton);
    SendMouse(&pane->List(), QEvent::MouseButtonRelease, empty, Qt::RightButton);
  }
  EXPECT_EQ(places, expected);

  // The menu as it opens at the left edge.
  std::unique_ptr<BCMenu> menu = BuildSkinMenu(shown);
  menu->adjustSize();
  const QImage shot = menu->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_GT(shot.width(), 60);
  EXPECT_GT(shot.height(), 3 * 16);
  // Entries with their texts, not a blank box.
  EXPECT_FALSE(MenuTexts(*menu).isEmpty());
  std::set<QRgb> colours;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      colours.insert(shot.pixel(x, y));
  EXPECT_GT(colours.size(), 2u);
  SaveScreenshot(shot, QStringLiteral("contactviews-pane-empty-area-menu"));
}

TEST_F(Panes, UnreadMessagesShakeTheShownAvatarUntilRead) {
  SeedOrganisation();
  auto pane = MakePane(7);
  const ContactInfo* wang = pane->List().GetItemContact(ItemOf(*pane, 1002));
  m_host.unread = {1002};
  pane->FlashUnreadItems();
  EXPECT_EQ(wang->m_nTag, 1);
  pane->FlashUnreadItems();
  EXPECT_EQ(wang->m_nTag, 2);
  m_host.unread.clear();
  pane->FlashUnreadItems();
  EXPECT_EQ(wang->m_nTag, 0);
}

// The flashing timer sleeps while nothing flashes: a notice of an unread conversation wakes
// it, the avatar shakes at each tick as before, and the first tick after the conversation was
// read with no row left shaking puts it to sleep again.
TEST_F(Panes, TheFlashTimerRunsOnlyWhileSomethingFlashes) {
  SeedOrganisation();
  auto pane = MakePane(0);
  ExpandAll(*pane);
  ASSERT_TRUE(pane->isVisible());
  const auto asleep = [&pane] { return !pane->HasTimer(CUserListDlg::kFlashTimer); };
  EXPECT_TRUE(WaitUntil(asleep));
  const HTREEITEM item = ItemOf(*pane, 1002);
  const ContactInfo* wang = pane->List().GetItemContact(item);
  QRect row;
  ASSERT_TRUE(pane->List().GetItemRect(item, &row, false));
  const auto shot = [&pane, &row] { return pane->List().viewport()->grab().toImage().copy(row); };
  const QImage still = shot();
  // Waking without anything unread runs one tick, which finds nothing.
  pane->WakeFlashing();
  EXPECT_FALSE(asleep());
  EXPECT_TRUE(WaitUntil(asleep));
  m_host.unread = {1002};
  pane->WakeFlashing();
  EXPECT_FALSE(asleep());
  ASSERT_TRUE(WaitUntil([wang] { return wang->m_nTag == 1; }));
  const QImage first = shot();
  ASSERT_TRUE(WaitUntil([wang] { return wang->m_nTag == 2; }));
  const QImage second = shot();
  EXPECT_NE(first, still);
  EXPECT_NE(second, first);
  SaveScreenshot(first, QStringLiteral("contactviews-pane-flash-first-tick"));
  SaveScreenshot(second, QStringLiteral("contactviews-pane-flash-second-tick"));
  // A hidden pane is not woken; shown again it flashes at once.
  pane->hide();
  pane->WakeFlashing();
  EXPECT_TRUE(asleep());
  pane->show();
  EXPECT_FALSE(asleep());
  m_host.unread.clear();
  EXPECT_TRUE(WaitUntil(asleep));
  EXPECT_EQ(wang->m_nTag, 0);
  EXPECT_EQ(shot(), still);
  // A row that went out of view mid-shake (its group closed) shows at rest when it comes back.
  m_host.unread = {1002};
  pane->WakeFlashing();
  ASSERT_TRUE(WaitUntil([wang] { return wang->m_nTag == 1; }));
  const HTREEITEM group = pane->List().Items().Parent(item);
  ASSERT_NE(group, HTREEITEM{});
  pane->List().Expand(group, false);
  m_host.unread.clear();
  EXPECT_TRUE(WaitUntil(asleep));
  EXPECT_EQ(wang->m_nTag, 0);
}

// An unread conversation of nobody the pane shows flashes nothing: the timer sleeps after one
// tick instead of ticking until that conversation is read. Rows drawn anew look again, so an
// unread row that comes into view flashes without a notice.
TEST_F(Panes, TheFlashTimerSleepsWhileNoShownRowHasAnythingUnread) {
  SeedOrganisation();
  auto pane = MakePane(7);
  ASSERT_TRUE(pane->isVisible());
  const auto asleep = [&pane] { return !pane->HasTimer(CUserListDlg::kFlashTimer); };
  ASSERT_TRUE(WaitUntil(asleep));
  m_host.unread = {9999};  // nobody of the organisation
  pane->WakeFlashing();
  EXPECT_FALSE(asleep());
  EXPECT_TRUE(WaitUntil(asleep));
  const ContactInfo* wang = pane->List().GetItemContact(ItemOf(*pane, 1002));
  EXPECT_EQ(wang->m_nTag, 0);
  // Wang's conversation becomes unread with no notice to the pane; the list's next drawing
  // finds it.
  m_host.unread = {9999, 1002};
  pane->List().viewport()->update();
  ASSERT_TRUE(WaitUntil([wang] { return wang->m_nTag == 1; }));
  EXPECT_FALSE(asleep());
  m_host.unread = {9999};
  EXPECT_TRUE(WaitUntil(asleep));
  EXPECT_EQ(wang->m_nTag, 0);
}

// A pane makes the grey forms of the built-in avatars once, when it loads its pictures: an
// offline person shows the grey form of the avatar an online person shows in colour.
TEST_F(Panes, OfflinePeopleShowTheGreyFormOfTheirBuiltInAvatar) {
  AddContact({.id = 2001, .nickname = QStringLiteral("在线"), .avatar = 3});
  AddContact({.id = 2002, .nickname = QStringLiteral("离线"), .avatar = 3});
  RebuildStore();
  m_store.ApplyPresence(2001, 2, 0);
  auto pane = MakePane(7);
  const CUserList& list = pane->List();
  const QImage shot = list.viewport()->grab().toImage();
  for (const auto& [id, online] : {std::pair{2001, true}, std::pair{2002, false}}) {
    const HTREEITEM item = ItemOf(*pane, id);
    RowGeometry geometry;
    ASSERT_TRUE(list.GetRowGeometry(item, &geometry));
    const PersonRowLayout layout =
        LayOutPersonRow(*list.GetItemContact(item), list.GetItemText(item), geometry,
                        list.RowOptions(), QFontMetrics(list.font()));
    ASSERT_FALSE(layout.avatar.isEmpty()) << id;
    EXPECT_EQ(IsGreyOnly(shot, layout.avatar.adjusted(4, 4, -4, -4)), !online) << id;
  }
}

TEST_F(Panes, SelectionCollectsEachPersonOnceWithoutTheUser) {
  SeedOrganisation();
  auto pane = MakePane(0);
  ExpandAll(*pane);
  const HTREEITEM department = pane->List().Items().Children(HTREEITEM{}).front();
  const std::vector<HTREEITEM> items{department, ItemOf(*pane, 1003), ItemOf(*pane, kOwnId)};
  EXPECT_EQ(CollectPersonIds(*pane, items), (std::vector<std::int32_t>{1002, 1003}));
}

TEST_F(Panes, EnterAndEscapeNeverCloseAPane) {
  SeedOrganisation();
  auto pane = MakePane(7);
  ShowActive(pane.get());
  pane->List().setFocus();
  PressKey(pane.get(), Qt::Key_Escape);
  PressKey(pane.get(), Qt::Key_Return);
  ProcessEvents();
  EXPECT_TRUE(pane->isVisible());
}

TEST_F(Panes, SkinFolderPicksTheListBackground) {
  struct Case {
    const char* folder;
    COLORREF colour;
  };
  const Case cases[] = {
      {"/x/skin/green/", RGB(254, 255, 250)},   {"/x/skin/pink/", RGB(255, 249, 251)},
      {"/x/skin/purple/", RGB(255, 249, 253)},  {"/x/skin/green/pink/", RGB(254, 255, 250)},
      {"/x/skin/default/", RGB(245, 248, 250)}, {"", RGB(245, 248, 250)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(CUserListDlg::BackgroundForSkin(QString::fromUtf8(c.folder)), c.colour);
  }
  SeedOrganisation();
  auto pane = MakePane(7);
  EXPECT_EQ(pane->List().m_clrBk, RGB(245, 248, 250));
  SetSkinFolder(QStringLiteral("pink"));
  pane->ReloadSkinIfBehind(g_strSkinFolder);
  pane->List().viewport()->repaint();
  EXPECT_EQ(pane->List().m_clrBk, RGB(255, 249, 251));
  SetSkinFolder(QStringLiteral("default"));
}

TEST_F(Panes, NumericAccountWithoutOrganisationShowsTheNoticeAndLinks) {
  SeedOrganisation();
  m_host.account = QStringLiteral("5001@0");
  auto pane = MakePane(0, 1, true, true);
  EXPECT_FALSE(pane->List().isVisible());
  const QImage shot = Grab(pane.get());
  EXPECT_TRUE(
      HasInk(shot, QRect(94, 80, 200, 20), QColor(32, 36, 37), ColorFromRef(pane->List().m_clrBk)));
  const CExControl* find = pane->m_mapControls.at(1);
  EXPECT_TRUE(find->m_bVisible);
  EXPECT_EQ(find->ClientRect().topLeft(), QPoint(94, 114));
  EXPECT_EQ(pane->m_mapControls.at(2)->ClientRect().topLeft(), QPoint(94, 138));
  SaveScreenshot(shot, QStringLiteral("contactviews-pane-no-organisation"));
  for (const QPoint at : {QPoint(100, 120), QPoint(100, 144)}) {
    PressMouse(pane.get(), at);
    ReleaseMouse(pane.get(), at);
    ProcessEvents();
  }
  EXPECT_EQ(m_host.calls, (QStringList{"find organisation", "create organisation"}));

  // In an organisation the list shows and the links do not.
  m_host.account = QStringLiteral("5001@77");
  auto member = MakePane(0, 1, true, true);
  EXPECT_TRUE(member->List().isVisible());
  Grab(member.get());
  EXPECT_FALSE(member->m_mapControls.at(1)->m_bVisible);
}
