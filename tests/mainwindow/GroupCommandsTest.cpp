// The group commands: where a click on the create button acts, where the create and
// administration buttons go, the administrators read from the database, the creation of a
// public group (refusals, the request and the stored row, also against the stand-in service),
// and the opening of a public group's chat.

#include <gtest/gtest.h>

#include "CallRecorder.h"
#include "ChatWindows.h"
#include "ConnectionValues.h"
#include "ContactStatements.h"
#include "FakeChatDlgs.h"
#include "GroupCommands.h"
#include "GroupWindowCalls.h"
#include "MainWindowFixture.h"
#include "PendingNotices.h"
#include "RecvThread.h"
#include "StatementSupport.h"

namespace {

constexpr std::int32_t kOwnId = 1001;
using Action = GroupCommands::CreateAction;

TEST(GroupCommandsTest, TheCreateButtonsArrowOpensTheMenu) {
  const QRect button(500, 300, 70, 25);  // on the screen
  struct Case {
    const char* name;
    QPoint cursor;
    int groupView;
    Action expected;
  };
  const Case cases[] = {
      {"the arrow's left edge", {556, 310}, 0, Action::Menu},
      {"the arrow's right edge", {569, 324}, 1, Action::Menu},
      {"just left of the arrow, public groups", {555, 310}, 0, Action::PublicGroup},
      {"just left of the arrow, contact groups", {555, 310}, 1, Action::ContactGroup},
      {"the button's left edge", {500, 300}, 1, Action::ContactGroup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GroupCommands::ActionOfCreateClick(button, c.cursor, c.groupView), c.expected);
  }
}

TEST(GroupCommandsTest, TheAdministrationButtonMovesTheCreateButtonLeft) {
  struct Case {
    bool administrator;
    int tab;
    QRect create;
    QRect admin;
    bool adminShown;
  };
  const Case cases[] = {
      {false, 2, {229, 201, 70, 25}, {}, false},
      {true, 2, {199, 201, 70, 25}, {274, 201, 25, 25}, true},
      {true, 0, {199, 201, 70, 25}, {274, 201, 25, 25}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.administrator << " tab " << c.tab);
    const GroupCommands::ButtonPlaces places =
        GroupCommands::PlaceButtons(309, c.administrator, c.tab);
    EXPECT_EQ(places.create, c.create);
    EXPECT_EQ(places.admin, c.admin);
    EXPECT_EQ(places.adminShown, c.adminShown);
  }
}

// The group dialogs and panes of the tests: the creation dialog gives what the test chose.
class FakeGroupWindows : public GroupWindowCalls {
 public:
  FakeGroupWindows() { Register(this); }
  ~FakeGroupWindows() override { Register(nullptr); }
  std::optional<GroupCreationChoice> RunCreateGroupDialog(QWidget*) override {
    ++dialogs;
    return choice;
  }
  void AddPublicGroupToList(const PublicGroupInfo& group) override { listed.push_back(group); }
  HWND CreateGroupChatDlg(const PublicGroupInfo& group) override {
    created.push_back(group.sid);
    return chatWindow;
  }
  std::optional<GroupCreationChoice> choice;
  int dialogs = 0;
  std::vector<PublicGroupInfo> listed;
  std::vector<std::uint32_t> created;
  HWND chatWindow{};
};

class GroupCommandsStoreTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // In place of the stand-in the fixture registered.
    GroupWindowCalls::Register(&m_windows);
    SendQueue.Clear();
  }
  void TearDown() override {
    SendQueue.Clear();
    MainWindowFixture::TearDown();
  }
  GroupCommands m_commands{[this](const QString& text) { m_told.append(text); }};
  QStringList m_told;
  FakeGroupWindows m_windows;
};

TEST_F(GroupCommandsStoreTest, RefusalsAndACancelledDialogSendAndStoreNothing) {
  struct Case {
    const char* name;
    bool signedIn;
    bool mayCreate;
    bool dialogRuns;
    QString told;
  };
  const Case cases[] = {
      {"not signed in", false, true, false, QString::fromUtf16(GroupCommands::kNotSignedIn)},
      {"no right", true, false, false, QString::fromUtf16(GroupCommands::kNoCreateRight)},
      {"cancelled", true, true, true, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_told.clear();
    m_windows.dialogs = 0;
    EXPECT_FALSE(m_commands.CreatePublicGroup(nullptr, kOwnId, c.signedIn, c.mayCreate));
    EXPECT_EQ(m_told, c.told.isEmpty() ? QStringList() : QStringList{c.told});
    EXPECT_EQ(m_windows.dialogs, c.dialogRuns ? 1 : 0);
  }
  // A name left empty counts as cancelled.
  m_windows.choice = GroupCreationChoice{};
  EXPECT_FALSE(m_commands.CreatePublicGroup(nullptr, kOwnId, true, true));
  EXPECT_EQ(MainWindowFixture::TakeQueuedCommands(), std::vector<int>());
  EXPECT_TRUE(m_windows.listed.empty());
}

TEST_F(GroupCommandsStoreTest, ACreatedGroupIsSentStoredAndListed) {
  m_windows.choice =
      GroupCreationChoice{QStringLiteral("设计组 'x'"), QStringLiteral("s"), 1, {1002, 1005}};
  const std::optional<PublicGroupInfo> created =
      m_commands.CreatePublicGroup(nullptr, kOwnId, true, true);
  ASSERT_TRUE(created);
  EXPECT_EQ(MainWindowFixture::TakeQueuedCommands(), std::vector<int>{133});
  PublicGroupInfo stored;
  ASSERT_TRUE(GetPublicGroupById(created->id, stored));
  EXPECT_EQ(stored.sid, 0u);
  EXPECT_EQ(stored.name, QStringLiteral("设计组 'x'"));
  EXPECT_EQ(stored.master, 1001u);
  EXPECT_EQ(stored.admin, QStringLiteral("1001"));
  EXPECT_EQ(stored.member, QStringLiteral(",1001,1002,1005,"));  // the creator first
  EXPECT_EQ(stored.validate_type, 1);
  EXPECT_EQ(stored.orderid, created->orderid);
  EXPECT_NE(stored.orderid, 0u);
  EXPECT_EQ(stored.update_time, 0u);
  ASSERT_EQ(m_windows.listed.size(), 1u);
  EXPECT_EQ(m_windows.listed[0].id, created->id);
}

TEST_F(GroupCommandsStoreTest, OnlyAListedAdministratorSeesTheAdministrationButton) {
  CKivDlg& window = Open();
  window.Panes().Tabs().SelectTab(MainWindowTabs::kGroupsTab);
  const int width = window.width();
  window.Groups().LoadPublicGroupAdmins();
  EXPECT_FALSE(window.Groups().IsGroupAdministrator());
  EXPECT_EQ(window.Element(32).ClientRect(), QRect(width - 80, 201, 70, 25));
  EXPECT_FALSE(window.Element(33).m_bVisible);

  ASSERT_TRUE(
      ExecuteOnPath(MainDatabasePath(), QStringLiteral("DELETE FROM publicgroup_admin"), {}));
  ASSERT_TRUE(ExecuteOnPath(MainDatabasePath(),
                            QStringLiteral("INSERT INTO publicgroup_admin(admin,update_time) "
                                           "VALUES(?,?)"),
                            {QStringLiteral(",1005,1001,"), 7}));
  window.OwnRecord().m_nId = kOwnId;
  window.Groups().LoadPublicGroupAdmins();
  EXPECT_TRUE(window.Groups().IsGroupAdministrator());
  EXPECT_EQ(window.Element(32).ClientRect(), QRect(width - 110, 201, 70, 25));
  EXPECT_EQ(window.Element(33).ClientRect(), QRect(width - 35, 201, 25, 25));
  EXPECT_TRUE(window.Element(33).m_bVisible);
  // Another tab: the button stays hidden.
  window.Panes().Tabs().SelectTab(MainWindowTabs::kRecentTab);
  window.Groups().LoadPublicGroupAdmins();
  EXPECT_FALSE(window.Element(33).m_bVisible);
  // An id that only contains the own id's digits is not the own id.
  window.OwnRecord().m_nId = 100;
  window.Groups().LoadPublicGroupAdmins();
  EXPECT_FALSE(window.Groups().IsGroupAdministrator());
}

TEST_F(GroupCommandsStoreTest, OpeningAGroupBySidChecksItsStateAndMembership) {
  FakeChatDlgs chats;
  PendingNotices pending;
  ChatWindows windows(
      pending, [] { return kOwnId; }, [] { return 0; });
  const auto store = [](std::uint32_t sid, std::uint16_t isDel, const char* members) {
    PublicGroupInfo group;
    group.sid = sid;
    group.is_del = isDel;
    group.name = QStringLiteral("g%1").arg(sid);
    group.member = QString::fromLatin1(members);
    ASSERT_NE(InsertPublicGroup(group), 0);
  };
  store(71, 1, ",1002,1001,");
  store(72, 1, ",1002,10011,");
  store(73, 2, ",1001,");
  m_windows.chatWindow = chats.CreateChatDlg({});
  chats.groupSids[m_windows.chatWindow] = 71;

  m_commands.OpenPublicGroupBySid(72, kOwnId, windows);  // left
  m_commands.OpenPublicGroupBySid(73, kOwnId, windows);  // dismissed: nothing
  m_commands.OpenPublicGroupBySid(99, kOwnId, windows);  // unknown: nothing
  EXPECT_EQ(m_told, QStringList{QString::fromUtf16(GroupCommands::kLeftTheGroup)});
  EXPECT_TRUE(m_windows.created.empty());

  chats.calls.clear();
  m_commands.OpenPublicGroupBySid(71, kOwnId, windows);
  m_commands.OpenPublicGroupBySid(71, kOwnId, windows);
  // Made once; the second opening brings the same window forward.
  EXPECT_EQ(m_windows.created, std::vector<std::uint32_t>{71});
  EXPECT_EQ(windows.Entries().size(), 1u);
  EXPECT_EQ(chats.calls, (QStringList{"front 1", "key 1", "show 1", "front 1"}));
}

// A public group opened as a conversation (creator 0, as its pane, a file drop or the message
// box open it) gets its group window, made from its stored record; a multi-person conversation
// of the same number is another conversation. Opening either again brings its own window
// forward; a group that is not stored opens nothing.
TEST_F(GroupCommandsStoreTest, APublicGroupsConversationIsItsGroupWindowApartFromAMultiPerson) {
  FakeChatDlgs chats;
  PendingNotices pending;
  ChatWindows windows(
      pending, [] { return kOwnId; }, [] { return 0; });
  PublicGroupInfo group;
  group.sid = 10001;
  group.is_del = 1;
  group.name = QStringLiteral("All hands");
  group.member = QStringLiteral(",1002,1001,");
  ASSERT_NE(InsertPublicGroup(group), 0);
  m_windows.chatWindow = chats.CreateChatDlg({});
  chats.groupSids[m_windows.chatWindow] = 10001;
  chats.calls.clear();

  EXPECT_EQ(windows.OpenGroupChat(0, 99, {1002}, false), HWND{});
  EXPECT_TRUE(m_windows.created.empty());
  const HWND made = windows.OpenGroupChat(0, 10001, {kOwnId, 1002}, false);
  EXPECT_EQ(made, m_windows.chatWindow);
  EXPECT_EQ(m_windows.created, std::vector<std::uint32_t>{10001});
  const HWND multi = windows.OpenGroupChat(kOwnId, 10001, {1002}, true);
  ASSERT_NE(multi, made);
  EXPECT_TRUE(chats.m_setups[multi].multiPerson);
  EXPECT_EQ(chats.m_setups[multi].members, (std::vector<std::int32_t>{kOwnId, 10001, 1002}));
  EXPECT_EQ(windows.FindPublicGroupWindow(10001)->window, made);
  EXPECT_EQ(windows.FindGroupChatWindow(kOwnId, 10001)->window, multi);
  chats.calls.clear();
  EXPECT_EQ(windows.OpenGroupChat(0, 10001, {1002}, true), made);
  EXPECT_EQ(chats.calls, (QStringList{"show 1", "front 1", "files 1"}));
  EXPECT_EQ(m_windows.created.size(), 1u);
  EXPECT_EQ(windows.Entries().size(), 2u);
}

// Signed in against the stand-in service, the create command from the contact-group view
// sends the request, stores the group and switches the tab to the public groups.
TEST_F(GroupCommandsStoreTest, CreatingAGroupReachesTheService) {
  m_windows.choice = GroupCreationChoice{QStringLiteral("Launch"), QString(), 0, {1002}};
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  CKivDlg& window = Open();
  window.OwnRecord().m_nId = kOwnId;
  window.Panes().Tabs().SelectContactGroups();
  window.CreatePublicGroup();
  EXPECT_EQ(window.Panes().Tabs().CurrentTab(), MainWindowTabs::kGroupsTab);
  EXPECT_EQ(window.Panes().Tabs().GroupView(), 0);
  ASSERT_EQ(m_windows.listed.size(), 1u);
  EXPECT_TRUE(WaitUntil([this] { return HandledCount(133) == 1; }, 20000));
  PublicGroupInfo stored;
  ASSERT_TRUE(GetPublicGroupById(m_windows.listed[0].id, stored));
  EXPECT_EQ(stored.name, QStringLiteral("Launch"));
}

}  // namespace
