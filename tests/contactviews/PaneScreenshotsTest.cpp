// Each contact pane of this library over a small organisation with Chinese and Latin names,
// written to build/screenshots/ for review; each shot is checked for its rows' text.

#include <gtest/gtest.h>

#include "PaneTestSupport.h"
#include "SkinTestSupport.h"
#include "TextColours.h"
#include "contactviews/panes/ContactPaneLists.h"
#include "contactviews/panes/VisitorList.h"
#include "contactviews/trees/TreeItems.h"

namespace {

// Seeds one organisation for all shots of the class; each test then makes its panes and hands them
// to Shoot.
class PaneShots : public PaneFixture {
 protected:
  // The order matters: the contacts are added first, the store is rebuilt from them, and only then
  // are presences applied to the people it holds.
  void SetUp() override {
    AddContact({.id = 10, .type = 1, .nickname = QStringLiteral("研发中心 Research")});
    AddContact({.id = 11, .parentId = 10, .type = 1, .nickname = QStringLiteral("测试组 QA")});
    AddContact({.id = kOwnId, .parentId = 10, .nickname = QStringLiteral("我自己"), .avatar = 3});
    AddContact({.id = 1002,
                .parentId = 10,
                .nickname = QStringLiteral("王小明"),
                .description = QStringLiteral("今天在北京出差"),
                .avatar = 5});
    AddContact({.id = 1003, .parentId = 11, .nickname = QStringLiteral("李娜"), .avatar = 8});
    AddContact({.id = 1004,
                .parentId = 11,
                .nickname = QStringLiteral("Anna Müller"),
                .description = QStringLiteral("Back at 3 pm"),
                .avatar = 12});
    // Name and signature are both long on purpose, so the shots show how a row copes with text
    // wider than itself. This person gets no presence below.
    AddContact({.id = 1005,
                .parentId = 10,
                .nickname = QStringLiteral("Jonathan Fitzgerald-Hamilton the Third"),
                .description = QStringLiteral("a very long signature that cannot fit")});
    RebuildStore();
    m_store.ApplyPresence(kOwnId, 2, 0);
    m_store.ApplyPresence(1002, 2, 0);
    m_store.ApplyPresence(1004, 1, 0);
    m_store.ApplyPresence(1003, 0, 2);
    // Friendship is a table of its own, written directly by SQL. The rows must be there before the
    // friends pane is made and filled.
    for (std::int32_t id : {1003, 1004, 1005}) {
      Exec(QStringLiteral("INSERT INTO friend (friendid,state,update_time) VALUES (?,1,1)"), {id});
    }
  }

  // The ASSERT in here leaves only this helper, not the calling test, so a pane that fails to grab
  // does not stop the shots after it.
  void Shoot(CUserListDlg& pane, const char* name) {
    // Rows below a department are built only when it opens, so this has to come before ItemOf
    // looks for 1002, who sits inside department 10.
    ExpandAll(pane);
    pane.List().SelectItem(ItemOf(pane, 1002));
    // Lets the pending layout and paint events run, so the picture shows the opened and selected
    // state.
    ProcessEvents();
    const QImage shot = Grab(&pane);
    ASSERT_FALSE(shot.isNull());
    // The rows carry dark text on the list's background.
    EXPECT_TRUE(HasInk(shot, QRect(0, 0, shot.width(), 60), QColor(0, 0, 0),
                       ColorFromRef(pane.List().m_clrBk)));
    // The ink check above is an EXPECT, so the picture is saved even when that check fails and can
    // be looked at.
    SaveScreenshot(shot, QStringLiteral("contactviews-pane-%1").arg(QLatin1String(name)));
  }
};

}  // namespace

TEST_F(PaneShots, OrganisationColleaguesAndFriends) {
  // The temporary pane lives until the end of the full statement, so it outlasts the whole call of
  // Shoot.
  Shoot(*MakePane(0), "organisation");
  Shoot(*MakePane(7), "colleagues");
  Shoot(*MakePane(5), "friends");
  // Large avatars are part of the setup passed to the constructor, so this pane is made by hand
  // with its own creating, sizing, showing and filling steps.
  ContactPaneSetup large;
  large.listType = 7;
  large.largeAvatars = true;
  // The pane borrows the fixture's store and host by pointer. As a local it is destroyed before
  // them, and it has no parent that would delete it a second time.
  CUserListDlg pane(large, {&m_store, &m_host, false}, nullptr);
  ASSERT_TRUE(pane.CreatePane());
  pane.resize(280, 420);
  pane.show();
  pane.RefreshList();
  Shoot(pane, "colleagues-large");
}

TEST_F(PaneShots, Visitors) {
  // Visitors go straight into the store's cache instead of the contact table, so no rebuild is
  // needed, but they must be put there before the pane is made.
  const auto visitor = [&](std::int32_t id, std::int32_t group, const QString& name,
                           std::uint32_t time) {
    ContactInfo v = Visitor(id, group, name, time);
    v.m_nState = 2;
    v.m_nVisitorType = 2;
    m_store.PutCached(v);
  };
  visitor(90001, VisitorList::kWeChatGroup, QStringLiteral("微信用户 Lily"), 20);
  visitor(90002, VisitorList::kWeChatGroup, QStringLiteral("张先生"), 40);
  visitor(90003, VisitorList::kMobileSiteGroup, QStringLiteral("Guest 7731"), 10);
  Shoot(*MakePane(6), "visitors");
}

// A pane without rows says so in the middle of the list, in the secondary grey; it shows no
// line once it holds a row.
using EmptyPanes = PaneFixture;

// The user's own contact is the only record, so none of the three panes has a row to show.
TEST_F(EmptyPanes, ShowTheirLineInTheMiddle) {
  AddContact({.id = kOwnId, .nickname = QStringLiteral("我自己")});
  RebuildStore();
  // A null shot means that the case is checked but no picture is saved.
  struct Case {
    int listType, showType;
    const char* text;
    const char* shot;
  };
  const Case cases[] = {
      {5, 1, "还没有好友", "contactviews-pane-friends-empty"},
      {2, 1, "还没有联系人组", nullptr},
      {3, 1, "还没有加入任何群", "contactviews-pane-public-groups-empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<CUserListDlg> pane = MakePane(c.listType, c.showType);
    EXPECT_EQ(pane->List().m_strEmptyText, QString::fromUtf8(c.text));
    ASSERT_EQ(pane->List().GetCount(), 0);
    ProcessEvents();
    const QImage shot = Grab(pane.get());
    const QRect list = pane->List().geometry();
    const QColor paper = ColorFromRef(pane->List().m_clrBk);
    // A band 24 pixels high around the centre: with the centre at y 200 it covers 188 to 211. The
    // list must be tall enough to keep it clear of the 40-pixel strip checked at the top.
    const QRect middle(list.left(), list.center().y() - 12, list.width(), 24);
    EXPECT_TRUE(HasInk(shot, middle, ColorFromRef(kSecondaryTextColor), paper));
    // Without this second check, grey text drawn at the top like a first row could go unnoticed.
    EXPECT_FALSE(HasInk(shot, QRect(list.left(), list.top(), list.width(), 40),
                        ColorFromRef(kSecondaryTextColor), paper));
    if (c.shot) SaveScreenshot(shot, QString::fromUtf8(c.shot));
  }
  // The organisation, recent and visitor panes draw their own states; the friend groups keep
  // the default group.
  for (int listType : {0, 4, 6})
    EXPECT_TRUE(PaneEmptyText(listType).isEmpty()) << listType;

  // With a friend, the friends pane shows the row and not the line.
  AddContact({.id = 1002, .nickname = QStringLiteral("王小明")});
  // The store and the friend table are both brought up to date before the new pane is made, so its
  // first filling finds 1002.
  RebuildStore();
  Exec(QStringLiteral("INSERT INTO friend (friendid,state,update_time) VALUES (?,1,1)"), {1002});
  std::unique_ptr<CUserListDlg> friends = MakePane(5);
  ASSERT_GT(friends->List().GetCount(), 0);
  const QImage shot = Grab(friends.get());
  const QRect list = friends->List().geometry();
  // The same middle band as above. The single row sits at the top of the list, so grey ink here
  // could only come from the empty line.
  EXPECT_FALSE(HasInk(shot, QRect(list.left(), list.center().y() - 12, list.width(), 24),
                      ColorFromRef(kSecondaryTextColor), ColorFromRef(friends->List().m_clrBk)));
}
