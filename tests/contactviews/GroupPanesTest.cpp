// The contact-group, public-group and recent panes (CUserListDlg of list types 2, 3, 4) built
// offscreen over a fixture account: what they show, their menus as their tables say, commands
// driven through the pane, and a screenshot of each in build/screenshots/.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include "AppPaths.h"
#include "ConnectionValues.h"
#include "ContactDirectory.h"
#include "ContactSettings.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "ContactViewsTestSupport.h"
#include "QueuedRequests.h"
#include "RecentList.h"
#include "RecordingGroupPaneHost.h"
#include "SignedInAccount.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/panes/ContactPaneLists.h"
#include "contactviews/panes/GroupPaneMenus.h"
#include "contactviews/panes/PaneMenuBlocks.h"
#include "contactviews/panes/UserListDlg.h"
#include "contactviews/trees/ContactListCalls.h"
#include "contactviews/trees/UserList.h"
#include "contactviews/trees/UserRowLayout.h"

namespace {

constexpr std::int32_t kOwn = 1001;

// Answers every question of the panes with yes and writes it down.
class YesPrompts : public PanePrompts {
 public:
  // Panes ask through the registered prompts, so building the object is enough to answer them. The
  // destructor registers nullptr, so that no pointer to a destroyed object stays behind.
  YesPrompts() { Register(this); }
  ~YesPrompts() override { Register(nullptr); }
  void Notify(QWidget*, const QString& text, int) override { shown << text; }
  bool Ask(QWidget*, const QString& text, int) override {
    shown << text;
    return true;
  }
  std::optional<QString> EnterName(QWidget*, int, const QString&, bool, std::int32_t) override {
    return std::nullopt;
  }
  QStringList shown;
};

// id % 4 spreads the avatars: 1002 gets 2, 1003 gets 3, 1004 gets 0 and 1005 gets 1.
ContactInfo Colleague(std::int32_t id, const QString& name, std::int32_t state,
                      const QString& signature = {}) {
  ContactInfo info = Person(id, name, state, 0, signature);
  info.m_nAvatar = id % 4;
  return info;
}

// Fills the globals, the contact store and the user database before a pane is made, since a pane
// shows what they hold. The panes are locals of the tests, so they go before the store, host and
// prompts they use; m_recent is declared after m_store because it is built on it.
class GroupPanesTest : public ::testing::Test {
 protected:
  GroupPanesTest() {
    OwnUserId = kOwn;
    SendQueue.Clear();
    // The skin folder is a global shared with other tests, so the old value is kept for the
    // destructor to put back.
    m_previousSkin = g_strSkinFolder;
    g_strSkinFolder = AppPaths::ProgramFolder() + QStringLiteral("/skin/default");
    m_store.OwnRecord() = Colleague(kOwn, QStringLiteral("我自己"), 2);
    m_store.PutCached(
        Colleague(1002, QStringLiteral("王小明"), 2, QStringLiteral("今天在北京出差")));
    m_store.PutCached(
        Colleague(1003, QStringLiteral("Anna Müller"), 1, QStringLiteral("Back at 3 pm")));
    m_store.PutCached(Colleague(1004, QStringLiteral("李娜"), 0));
    m_store.PutCached(Colleague(1005, QStringLiteral("Jonathan Fitzgerald-Hamilton"), 2));
    const QString user = UserFolders::UserDbPath();
    // The stored member order starts with the offline 1004, so a pane that shows 1002 first has
    // sorted by state. orderid 1 and 2 give the order of the two groups.
    ExecuteSqlOnFile(QStringLiteral("INSERT INTO customgroup(sid,pc_id,name,member,orderid,"
                                    "create_time,update_time) VALUES(40,501,'项目组 Project',"
                                    "'1004,1002,1003',1,1,9),(41,502,'午餐 Lunch','1005',2,1,9)"),
                     user);
    // The own user is the master of 10001, with 1003 as administrator, but a plain member of
    // 10002, whose master is 1005. The menu levels 1, 2 and 3 in the tests follow from this.
    PublicGroup(10001, QStringLiteral("研发中心群"), QStringLiteral("1001,1002,1003,1004"),
                QStringLiteral("1003"));
    PublicGroup(10002, QStringLiteral("Marketing 市场"), QStringLiteral("1005,1001,1002"), {},
                1005);
    m_parent.resize(300, 460);
  }
  ~GroupPanesTest() override {
    SendQueue.Clear();
    OwnUserId = 0;
    g_strSkinFolder = m_previousSkin;
  }

  // Groups written with is_del at 1 are listed by the pane, whatever the field name suggests.
  std::int32_t PublicGroup(std::uint32_t sid, const QString& name, const QString& member,
                           const QString& admin, std::uint32_t master = kOwn) {
    PublicGroupInfo group;
    group.sid = sid;
    group.name = name;
    group.master = master;
    group.admin = admin;
    group.member = member;
    group.update_time = 9;
    group.is_del = 1;
    return InsertPublicGroup(group);
  }

  // The list is filled before the rows are expanded, as expanding needs the rows to exist.
  // m_parent is still hidden here, so show() makes the pane visible only once a test shows the
  // parent. The context's pointers lead to fixture members, so the pane must not outlive the
  // fixture.
  std::unique_ptr<CUserListDlg> MakePane(int listType) {
    ContactPaneSetup setup;
    setup.listType = listType;
    CUserListDlg::Context context{&m_store, &m_host, false, &m_recent};
    auto pane = std::make_unique<CUserListDlg>(setup, context, &m_parent);
    EXPECT_TRUE(pane->CreatePane());
    pane->setGeometry(0, 0, 300, 460);
    pane->RefreshList();
    for (HTREEITEM item = pane->List().GetRootItem(); item != HTREEITEM{};
         item = pane->List().GetNextSiblingItem(item))
      pane->List().Expand(item, true);
    pane->show();
    return pane;
  }
  QStringList RootTexts(const CUserListDlg& pane) const {
    QStringList texts;
    for (HTREEITEM item = pane.List().GetRootItem(); item != HTREEITEM{};
         item = pane.List().GetNextSiblingItem(item))
      texts << pane.List().GetItemText(item);
    return texts;
  }
  // Screenshot of the pane; fails when it shows nothing but one colour.
  void Shoot(CUserListDlg& pane, const char* name) {
    ProcessEvents();
    const QImage shot = pane.grab().toImage();
    // An ASSERT here leaves only this helper and not the calling test.
    ASSERT_FALSE(shot.isNull());
    // Reference colour. Every third pixel in both directions is compared with it, about 15,400
    // samples for a 300 by 460 pane, and the first difference ends both loops.
    const QRgb first = shot.pixel(2, 2);
    bool varied = false;
    for (int y = 0; y < shot.height() && !varied; y += 3)
      for (int x = 0; x < shot.width() && !varied; x += 3)
        varied = shot.pixel(x, y) != first;
    EXPECT_TRUE(varied) << name;
    SaveScreenshot(shot, QStringLiteral("contactviews-pane-%1").arg(QLatin1String(name)));
  }
  // The search needs the group row, as one person can be in several groups: 1002 is in both public
  // groups.
  HTREEITEM Child(const CUserListDlg& pane, HTREEITEM parent, std::int32_t id) const {
    return pane.List().FindItemByKey(parent, id);
  }

  QString m_previousSkin;
  SignedInAccount m_account;
  CContactStore m_store;
  CRecentList m_recent{m_store};
  RecordingGroupPaneHost m_host;
  YesPrompts m_prompts;
  QWidget m_parent;
};

}  // namespace

TEST_F(GroupPanesTest, ContactGroupPane) {
  auto pane = MakePane(2);
  EXPECT_EQ(RootTexts(*pane),
            (QStringList{QStringLiteral("项目组 Project"), QStringLiteral("午餐 Lunch")}));
  const HTREEITEM project = pane->List().GetRootItem();
  // Online first: 王小明, then the away Anna, then the offline 李娜.
  EXPECT_EQ(pane->List().GetItemText(pane->List().GetChildItem(project)),
            QStringLiteral("王小明(今天在北京出差)"));
  Shoot(*pane, "contact-groups");
  // Its small avatars are round like every other: the corners of the picture's square show the
  // row, its middle the picture.
  {
    m_parent.show();  // a hidden list reports no row rectangles
    ProcessEvents();
    CUserList& list = pane->List();
    const HTREEITEM wang = list.GetChildItem(project);
    RowGeometry geometry;
    ASSERT_TRUE(list.GetRowGeometry(wang, &geometry));
    const ContactInfo* record = list.GetItemContact(wang);
    ASSERT_NE(record, nullptr);
    // Repeats the row's layout with the same text, options and font, which gives the avatar's
    // place without fixed coordinates.
    const PersonRowLayout layout = LayOutPersonRow(*record, list.GetItemText(wang), geometry,
                                                   list.RowOptions(), QFontMetrics(list.font()));
    // An empty or tiny picture would make the corner checks below meaningless.
    ASSERT_GE(layout.avatar.width(), 20);
    const QImage rows = list.viewport()->grab().toImage();
    // The row's colour is taken two pixels left of the picture, at half its height.
    const QColor row = rows.pixelColor(layout.avatar.left() - 2, layout.avatar.center().y());
    for (const QPoint& corner : {layout.avatar.topLeft(), layout.avatar.topRight(),
                                 layout.avatar.bottomLeft(), layout.avatar.bottomRight()}) {
      EXPECT_EQ(rows.pixelColor(corner), row) << corner.x() << "," << corner.y();
    }
    EXPECT_NE(rows.pixelColor(layout.avatar.center()), row);
  }

  // The menu of a member is the table's; removing the member goes through the pane.
  const HTREEITEM lina = Child(*pane, project, 1004);
  // Menu and command both work on the selected row, so selecting comes first.
  pane->List().SelectItem(lina);
  EXPECT_EQ(MenuCommandIds(pane->PaneList()->Menu()),
            MenuCommandIds(
                ContactGroupMenu({.target = GroupPaneTarget::kPerson, .fileUnreachable = false})));
  ASSERT_TRUE(pane->OnCommand(PaneCommand::kRemoveFromContactGroup));
  // The root row is looked up again, so the check does not depend on the old handle surviving the
  // removal.
  EXPECT_EQ(Child(*pane, pane->List().GetRootItem(), 1004), HTREEITEM{});
  EXPECT_EQ(m_prompts.shown.last(),
            QStringLiteral("您确定要把联系人“李娜”从“项目组 Project”分组中删除吗？"));
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::UserDbPath()), 0);
  ASSERT_EQ(db.ExecuteQuery(QStringLiteral("select member from customgroup where sid=40")), 0);
  ASSERT_EQ(db.NextRow(), 0);
  // Storage keeps its own order: 1004,1002,1003 without 1004 is 1002,1003, whatever order the pane
  // shows.
  EXPECT_EQ(db.GetTextAt(0), QStringLiteral("1002,1003"));
}

TEST_F(GroupPanesTest, PublicGroupPane) {
  auto pane = MakePane(3);
  EXPECT_EQ(RootTexts(*pane),
            (QStringList{QStringLiteral("研发中心群"), QStringLiteral("Marketing 市场")}));
  Shoot(*pane, "public-groups");
  // The master on an administrator; a member on a group.
  const HTREEITEM research = pane->List().GetRootItem();
  pane->List().SelectItem(Child(*pane, research, 1003));
  EXPECT_EQ(MenuCommandIds(pane->PaneList()->Menu()),
            MenuCommandIds(PublicGroupMenu(
                {.target = GroupPaneTarget::kPerson, .ownLevel = 1, .memberLevel = 2})));
  const HTREEITEM marketing = pane->List().GetNextSiblingItem(research);
  pane->List().SelectItem(marketing);
  EXPECT_EQ(MenuCommandIds(pane->PaneList()->Menu()),
            MenuCommandIds(PublicGroupMenu({.target = GroupPaneTarget::kGroup, .ownLevel = 3})));
  // Quitting from the menu sends the request and takes the group out of the pane.
  ASSERT_TRUE(pane->OnCommand(PaneCommand::kQuitGroup));
  EXPECT_EQ(RootTexts(*pane), QStringList{QStringLiteral("研发中心群")});
  const auto sent = TakeQueuedPackets();
  // The fixture's constructor emptied the queue, so the one packet is the quit request. Its
  // command is a 16-bit big-endian number at offset 2.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(LoadU16BE(sent[0].data() + 2), CMDG_GROUP_REMOVE);
}

TEST_F(GroupPanesTest, RecentPane) {
  m_recent.Build();
  // Recorded out of time order: the group's message, at 1700000300, is the newest and has to come
  // first.
  ASSERT_TRUE(m_recent.RecordRecentMessage(0, 1002, 0, 0, 1700000000,
                                           QStringLiteral("明天的会议改到十点")));
  ASSERT_TRUE(
      m_recent.RecordRecentMessage(2, 1003, 0, 10001, 1700000300, QStringLiteral("Slides are up")));
  ASSERT_TRUE(m_recent.RecordRecentMessage(5, 0, 0, 0, 1700000100,
                                           QStringLiteral("李娜 asks to be your friend")));
  ASSERT_TRUE(m_recent.RecordRecentMessage(0, 1005, 0, 0, 1700000200, QStringLiteral("Lunch?")));
  // The list names people through the contact directory and groups through the group pane.
  struct Registration {
    // The destructor undoes the registration on each way out, a failed ASSERT included. The object
    // is declared before the panes, so they are destroyed while the directory is still registered.
    explicit Registration(ContactDirectory* store) { ContactDirectory::Register(store); }
    ~Registration() { ContactDirectory::Register(nullptr); }
  } registration(&m_store);
  // Not used by name again, but it must stay alive: the recent pane gets group names through it.
  auto groups = MakePane(3);
  auto pane = MakePane(4);
  EXPECT_EQ(pane->ItemCount(), 4);
  EXPECT_EQ(ContactListCalls::Current().PublicGroupName(10001), QStringLiteral("研发中心群"));
  Shoot(*pane, "recent");
  // The newest entry is the group's; double clicking it opens the group's conversation.
  const HTREEITEM top = pane->List().GetRootItem();
  pane->List().SelectItem(top);
  EXPECT_EQ(MenuCommandIds(pane->PaneList()->Menu()), MenuCommandIds(RecentMenu({.kind = 2})));
  pane->OnItemDoubleClick();
  EXPECT_EQ(m_host.TakeCalls(), QStringList{QStringLiteral("group 0 10001 1001,1002,1003,1004 0")});
  // A new message moves its conversation to the top of the shown rows.
  ASSERT_TRUE(m_recent.RecordRecentMessage(0, 1002, 0, 0, 1700000400, QStringLiteral("好的")));
  // The top row is reused: its handle stays, but it now shows the conversation with 1002.
  // Selecting it again and removing it therefore leaves 3 entries with group 10001 in front.
  EXPECT_EQ(pane->List().GetRootItem(), top);
  pane->List().SelectItem(top);
  ASSERT_TRUE(pane->OnCommand(PaneCommand::kRemoveFromRecent));
  EXPECT_EQ(pane->ItemCount(), 3);
  EXPECT_EQ(m_recent.Records().front().m_nChatId, 10001);
}
