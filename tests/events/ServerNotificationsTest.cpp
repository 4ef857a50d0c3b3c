// The server notices the main window hands on: a received message's stamp is stored and then
// joins the contact store's stamp list by the conversation rules (and a failed insert leaves the
// list alone); typed database changes run their fixed statements; a visitor's row is made once,
// with the source type of the command, from a text of exactly two numbers; the shown departments
// ask for a new organisation view only when the set of ids changed; the verification lists hide
// the tray pop-up and drop their pending notice; the notices of other handlers leave one line
// each. Through the program's own route table, a received stamp makes the conversation window
// report it read once when the window is activated. Against the stand-in service, the shown
// departments it sends reach the main database, a changed organisation configuration ends in
// notice 15 and the contact-group list in notice 14.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>

#include "ByteOrder.h"
#include "CallRecorder.h"
#include "ChatAttention.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatViewHost.h"
#include "ChatWindows.h"
#include "ChatWindowsForMainWindow.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactModelCalls.h"
#include "ContactModelState.h"
#include "ContactStore.h"
#include "CustomGroupCommands.h"
#include "CustomGroupRequests.h"
#include "DatabaseUpdateRecord.h"
#include "GeneratedSkin.h"
#include "GroupCheckListDlg.h"
#include "GroupCheckRecords.h"
#include "KivDlg.h"
#include "MainWindowEvents.h"
#include "PendingNotices.h"
#include "RecentStatements.h"
#include "RecvThread.h"
#include "ServerNotificationHost.h"
#include "ServerNotifications.h"
#include "SettingsRoutines.h"
#include "SignalRecords.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"
#include "contactviews/bridges/MainWindowContacts.h"

// Stamps compare and print field by field (found by argument lookup).
static bool operator==(const MessageStampEntry& a, const MessageStampEntry& b) {
  return a.messageType == b.messageType && a.creatorId == b.creatorId && a.chatId == b.chatId &&
         a.sid == b.sid && a.updateTime == b.updateTime;
}

static void PrintTo(const MessageStampEntry& e, std::ostream* out) {
  *out << "{" << e.messageType << "," << e.creatorId << "," << e.chatId << "," << e.sid << ","
       << e.updateTime << "}";
}

namespace {

using namespace Qt::StringLiterals;

class RecordingNotificationHost final : public ServerNotificationHost {
 public:
  void RecordMessageStamp(const MessageStampEntry& stamp) override {
    store.RecordMessageStamp(stamp);
  }
  void ShowNoticeText(const QString& text) override {
    calls.append(QStringLiteral("show ") + text);
  }
  PendingNotices* Pending() override { return &pending; }
  void HideTrayTip() override { calls.append(QStringLiteral("hide tip")); }
  void OpenFriendVerifyList() override { calls.append(QStringLiteral("friend list")); }
  void OpenGroupCheckList() override { calls.append(QStringLiteral("group list")); }
  void OrganisationViewChanged() override { calls.append(QStringLiteral("rebuild")); }

  CContactStore store;
  PendingNotices pending;
  QStringList calls;
};

class ServerNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    CallRecorder::Clear();
  }
  void TearDown() override {
    ShowDepartmentMap().clear();
    CallRecorder::Clear();
  }

  // Delivers the notice as the route table does, with the record in its payload.
  template <typename T>
  void Post(WPARAM subCode, T record) {
    PostedPayload payload(std::make_unique<T>(std::move(record)));
    m_routes.Deliver(kMsgServerNotice, subCode, reinterpret_cast<LPARAM>(&payload));
  }
  void PostPlain(WPARAM subCode, LPARAM value = 0) {
    m_routes.Deliver(kMsgServerNotice, subCode, value);
  }
  static std::int64_t Count(const QString& sql, std::initializer_list<SqlValue> params = {}) {
    return SignedInAccount::QueryInt(UserFolders::MainDbPath(), sql, params);
  }

  SignedInAccount m_account;
  MessageRoutes m_routes;
  RecordingNotificationHost m_host;
  CServerNotifications m_notices{m_host, m_routes};
};

MessageIdRecord Stamp(std::uint32_t type, std::uint32_t creator, std::uint32_t chat,
                      std::int64_t sid, std::uint32_t time) {
  return {type,
          0,
          creator,
          chat,
          static_cast<std::uint32_t>(sid),
          static_cast<std::uint32_t>(static_cast<std::uint64_t>(sid) >> 32),
          time};
}

MessageStampEntry Entry(std::int32_t type, std::int32_t creator, std::int32_t chat,
                        std::int64_t sid, std::int32_t time) {
  return {type, 0, creator, chat, sid, time, 0};
}

TEST_F(ServerNotificationsTest, AStampIsStoredAndJoinsTheListByItsConversation) {
  const std::int64_t big = (std::int64_t{0x12} << 32) | 0x34;
  struct Case {
    const char* name;
    std::vector<MessageStampEntry> before;
    MessageIdRecord stamp;
    std::vector<MessageStampEntry> after;
  };
  const Case cases[] = {
      {"an empty list takes the stamp",
       {},
       Stamp(1, 1002, 0, big, 50),
       {Entry(1, 1002, 0, big, 50)}},
      {"without ids the first entry of the type takes sid and time",
       {Entry(10, 0, 0, 5, 1), Entry(10, 0, 0, 6, 2)},
       Stamp(10, 0, 0, 90, 70),
       {Entry(10, 0, 0, 90, 70), Entry(10, 0, 0, 6, 2)}},
      {"a conversation's entry takes type and sid, keeping its time",
       {Entry(17, 0, 0, 3, 1), Entry(1, 1002, 0, 4, 9)},
       Stamp(12, 1002, 0, 91, 80),
       {Entry(17, 0, 0, 3, 1), Entry(12, 1002, 0, 91, 9)}},
      {"another chat id of the same creator is a new conversation",
       {Entry(2, 1002, 0, 4, 9)},
       Stamp(2, 1002, 9, 92, 81),
       {Entry(2, 1002, 0, 4, 9), Entry(2, 1002, 9, 92, 81)}},
      {"without ids another type is appended",
       {Entry(10, 0, 0, 5, 1)},
       Stamp(11, 0, 0, 93, 82),
       {Entry(10, 0, 0, 5, 1), Entry(11, 0, 0, 93, 82)}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    m_host.store.Stamps() = test.before;
    Post(kNoticeMessageId, test.stamp);
    EXPECT_EQ(m_host.store.Stamps(), test.after);
    const std::int64_t sid = (std::int64_t{test.stamp.numberHigh} << 32) | test.stamp.numberLow;
    EXPECT_EQ(Count(u"select count(*) from message_sid_recv where sid=? and type=1 and msgtype=? "
                    u"and createid=? and chatid=? and update_time=?"_qs,
                    {sid, test.stamp.messageType, test.stamp.creatorId, test.stamp.chatId,
                     test.stamp.updateTime}),
              1);
  }
}

TEST_F(ServerNotificationsTest, AStampThatCannotBeStoredLeavesTheListAlone) {
  m_host.store.Stamps() = {Entry(1, 1002, 0, 4, 9)};
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  ASSERT_EQ(db.Execute(u"DROP TABLE message_sid_recv"_qs), 0);
  Post(kNoticeMessageId, Stamp(1, 1002, 0, 99, 50));
  EXPECT_EQ(m_host.store.Stamps(), (std::vector<MessageStampEntry>{Entry(1, 1002, 0, 4, 9)}));
}

TEST_F(ServerNotificationsTest, TypedDatabaseChangesRunTheirFixedStatements) {
  DatabaseUpdateRecord seen;
  seen.kind = DatabaseUpdateRecord::kMessageIdSeen;
  seen.messageId = 0x7000000001;
  seen.time = 1700000000;
  Post(kNoticeDatabaseUpdate, seen);
  EXPECT_EQ(Count(u"select count(*) from message_sid_recv where sid=? and type=0 and "
                  u"update_time=?"_qs,
                  {seen.messageId, seen.time}),
            1);
  // A message seen is not a conversation's stamp.
  EXPECT_TRUE(m_host.store.Stamps().empty());

  DatabaseUpdateRecord orgType;
  orgType.kind = DatabaseUpdateRecord::kSetOrgType;
  orgType.value = 5;
  const std::int64_t rows = Count(u"select count(*) from org_conf where id=1"_qs);
  Post(kNoticeDatabaseUpdate, orgType);
  EXPECT_EQ(Count(u"select count(*) from org_conf where id=1 and org_type=5"_qs), rows);
}

TEST_F(ServerNotificationsTest, AVisitorRowIsMadeOnceFromExactlyTwoNumbers) {
  struct Case {
    const char* text;
    std::int32_t visitor;
    std::int64_t type;  // -1: no row
  };
  const Case cases[] = {
      {"1234,272", 1234, 2}, {"1235,294", 1235, 2},    {"1236,276", 1236, 3},
      {"1237,289", 1237, 3}, {"1238,270", 1238, 1},    {"1239,274", 1239, 1},
      {"1240", 1240, -1},    {"1241,272,9", 1241, -1}, {"", 0, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    Post(kNoticeVisitorRow, QString::fromLatin1(test.text));
    EXPECT_EQ(Count(u"select type from visitor where id=?"_qs, {test.visitor}), test.type);
  }
  // The same notice again, or with another command, leaves the row as it is.
  Post(kNoticeVisitorRow, QStringLiteral("1234,272"));
  Post(kNoticeVisitorRow, QStringLiteral("1234,276"));
  EXPECT_EQ(Count(u"select count(*) from visitor where id=1234"_qs), 1);
  EXPECT_EQ(Count(u"select type from visitor where id=1234"_qs), 2);
}

TEST_F(ServerNotificationsTest, ShownDepartmentsRebuildTheViewOnlyWhenTheSetChanged) {
  struct Case {
    const char* name;
    ShownDepartmentMap before;
    ShownDepartmentMap shown;
    bool rebuild;
    const char* stored;
    std::int64_t time;
  };
  const Case cases[] = {
      {"first set", {}, {{7, 200}, {5, 100}}, true, "5,7", 200},
      {"same ids, new times", {{5, 1}, {7, 2}}, {{5, 300}, {7, 400}}, false, "5,7", 400},
      {"one id replaced", {{5, 1}, {7, 2}}, {{5, 300}, {8, 400}}, true, "5,8", 400},
      {"one id fewer", {{5, 1}, {7, 2}}, {{5, 300}}, true, "5", 300},
      {"nothing before and after", {}, {}, false, "", 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ShowDepartmentMap() = test.before;
    m_host.calls.clear();
    Post(kNoticeShownDepartments, test.shown);
    EXPECT_EQ(m_host.calls, test.rebuild ? QStringList{QStringLiteral("rebuild")} : QStringList());
    EXPECT_EQ(ShowDepartmentMap(), test.shown);
    EXPECT_EQ(SignedInAccount::QueryText(UserFolders::MainDbPath(),
                                         u"select show from show_department where id=1"_qs),
              QString::fromLatin1(test.stored));
    EXPECT_EQ(Count(u"select update_time from show_department where id=1"_qs), test.time);
  }
}

TEST_F(ServerNotificationsTest, TheVerificationListsAndTheRefusalTextReachTheirWindows) {
  PendingNotice friends;
  friends.key = QStringLiteral("好友验证消息");
  PendingNotice groups;
  groups.key = QStringLiteral("群验证消息");
  m_host.pending.PushFront(friends);
  m_host.pending.PushFront(groups);
  m_host.pending.PushFront(friends);

  PostPlain(21);
  EXPECT_EQ(m_host.pending.Notices().size(), 2u);
  EXPECT_EQ(m_host.pending.Notices().front().key, groups.key);
  PostPlain(26);
  ASSERT_EQ(m_host.pending.Notices().size(), 1u);
  EXPECT_EQ(m_host.pending.Notices().front().key, friends.key);
  Post(kNoticeShowText, QStringLiteral("多人会话最多支持200人！"));
  EXPECT_EQ(m_host.calls, (QStringList{QStringLiteral("hide tip"), QStringLiteral("friend list"),
                                       QStringLiteral("hide tip"), QStringLiteral("group list"),
                                       QStringLiteral("show 多人会话最多支持200人！")}));
}

TEST_F(ServerNotificationsTest, NoticesOfOtherHandlersLeaveOneLineEachAndOthersNothing) {
  QStringList expected;
  for (WPARAM subCode : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 24, 25}) {
    SCOPED_TRACE(subCode);
    // The record of a voice notice stays with the message that carried it.
    Post(subCode, VoiceSignalRecord{});
    expected.append(
        QStringLiteral("the incoming events will handle server notice %1").arg(subCode));
  }
  // The main window's own notices (the main panel's, the friend state of a conversation
  // window) never come this way; nor do the unknown ones.
  for (WPARAM subCode : {0, 1, 3, 19, 16, 27, 99, 3178})
    PostPlain(subCode, 5);
  // A notice whose record is missing or of another type does nothing.
  PostPlain(kNoticeMessageId);
  Post(kNoticeVisitorRow, 5);
  EXPECT_EQ(CallRecorder::Lines(), expected);
  EXPECT_TRUE(m_host.store.Stamps().empty());
  EXPECT_TRUE(m_host.calls.isEmpty());
}

// The running program's path: the stamp of a message received for bob reaches the contact
// store through the main window's route table, and bob's conversation window, activated,
// reports it read once.
TEST(ServerNotificationsProgramTest, AReceivedStampIsReportedReadOnceWhenTheWindowIsActivated) {
  SignedInAccount account;
  ASSERT_TRUE(account.Ready());
  GeneratedSkin skin;
  ChatWindowsForMainWindow chatWindows;
  MainWindowContacts contacts;
  MainWindowEvents events(contacts);
  SendQueue.Clear();

  constexpr std::int32_t kOwn = 1001;
  constexpr std::int32_t kBob = 1002;
  const std::int64_t sid = (std::int64_t{0x21} << 32) | 0x43;
  PostedPayload payload(std::make_unique<MessageIdRecord>(Stamp(1, kBob, 0, sid, 1700000000)));
  ASSERT_TRUE(MainWindowRoutes().Deliver(kMsgServerNotice, kNoticeMessageId,
                                         reinterpret_cast<LPARAM>(&payload)));

  ChatDlgSetup setup;
  setup.ownId = kOwn;
  setup.peerId = kBob;
  CChatDlg* window = chatWindows.Window(chatWindows.CreateChatDlg(setup));
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  window->ViewHost().Attention().ReportMessagesRead();
  std::vector<std::uint16_t> commands;
  for (const PacketBytes& packet : SendQueue.TakeAll())
    commands.push_back(LoadU16BE(packet.data() + 2));
  EXPECT_EQ(commands, std::vector<std::uint16_t>{CMDG_READ_MARKS});
}

// The program's path of a friend change: notice 19 of bob switches the toolbar of bob's shown
// conversation window by whether he is a friend now ("加好友" while he is none); a notice of
// somebody whose window is not open changes nothing.
TEST(ServerNotificationsProgramTest, NoticeNineteenSwitchesTheShownWindowsFriendButtons) {
  SignedInAccount account;
  ASSERT_TRUE(account.Ready());
  GeneratedSkin skin;
  ChatWindowsForMainWindow chatWindows;
  MainWindowContacts contacts;
  MainWindowEvents events(contacts);
  CKivDlg main;
  constexpr std::int32_t kBob = 1002;
  constexpr std::int32_t kCarol = 1003;
  ContactModelCalls::Current().OwnRecord().m_nId = 1001;
  for (std::int32_t id : {kBob, kCarol}) {
    ContactInfo person;
    person.m_nId = id;
    person.m_strName = id == kBob ? u"bob"_qs : u"carol"_qs;
    person.m_nState = 2;
    contacts.Model().Store().PutCached(person);
  }
  // Friends are kept apart from the organisation.
  struct OrgTypeScope {
    std::int32_t saved = ContactModelState::Instance().orgType.exchange(2);
    ~OrgTypeScope() { ContactModelState::Instance().orgType = saved; }
  } orgType;
  main.OpenChatWindows().OpenChatWindow(kBob, false);
  const ChatWindowEntry* entry = main.OpenChatWindows().FindSingleChatWindow(kBob);
  ASSERT_NE(entry, nullptr);
  CChatDlg* window = chatWindows.Window(entry->window);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }));
  const auto notice = [&](std::int32_t id) {
    PostMessage(main.GetSafeHwnd(), kMsgServerNotice, kNoticeFriendState, id);
    EXPECT_TRUE(DrainPostedMessages());
  };
  const auto addFriendShown = [&] { return window->Element(ChatElement::kAddFriend)->m_bVisible; };
  ASSERT_FALSE(addFriendShown());

  // Bob is no friend: his window offers to add him.
  notice(kCarol);
  EXPECT_FALSE(addFriendShown());
  notice(kBob);
  EXPECT_TRUE(window->Conversation().State().stranger);
  EXPECT_TRUE(addFriendShown());
  const QImage stranger = Grab(window);
  SaveScreenshot(stranger, u"chat-peer-no-friend"_qs);

  // Bob's friend request was answered: the button goes.
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  ASSERT_EQ(db.Execute(u"INSERT INTO friend(friendid,domain,state,update_time) "
                       u"VALUES(?,'demo.pelquardo',1,1)"_qs,
                       {kBob}),
            0);
  notice(kBob);
  EXPECT_FALSE(window->Conversation().State().stranger);
  EXPECT_FALSE(addFriendShown());
  const QImage befriended = Grab(window);
  SaveScreenshot(befriended, u"chat-peer-friend"_qs);
  const QRect button = window->Element(ChatElement::kAddFriend)->ClientRect();
  EXPECT_NE(stranger.copy(button), befriended.copy(button));
}

// The program's verification list: notice 26 opens it over the records the group windows keep,
// and its buttons answer an invitation by its group or ignore it without a word to the server.
TEST(ServerNotificationsProgramTest, NoticeTwentySixOpensTheListWhoseButtonsAnswerOrIgnore) {
  SignedInAccount account;
  ASSERT_TRUE(account.Ready());
  GeneratedSkin skin;
  ChatWindowsForMainWindow chatWindows;
  MainWindowContacts contacts;
  MainWindowEvents events(contacts);
  SendQueue.Clear();
  GroupVerifyFields invitation;
  invitation.groupSid = 10002;
  invitation.partnerId = 1001;
  invitation.operatorId = 1003;
  invitation.operatorName = u"carol"_qs;
  invitation.groupName = u"Platform team"_qs;
  for (std::uint32_t key : {5u, 6u}) {
    invitation.requestId = key;
    ASSERT_TRUE(contacts.Groups()
                    .FileGroupVerifyMessage(CGroupCheckRecords::kInvitation, invitation,
                                            1700000000 + key, false)
                    .kept);
  }
  ASSERT_TRUE(MainWindowRoutes().Deliver(kMsgServerNotice, 26, 0));
  CGroupCheckListDlg* list = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* found = dynamic_cast<CGroupCheckListDlg*>(window)) list = found;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(contacts.Groups().Records().UnreadCount(), 0);
  ASSERT_EQ(list->List().Model().Count(), 2);
  ShowActive(list);
  const auto press = [&](const QRect& button) {
    PressMouse(list->List().viewport(), button.center());
    ReleaseMouse(list->List().viewport(), button.center());
    ProcessEvents();
  };
  const auto rowRect = [&](int row) {
    return list->List().visualRect(list->List().Model().index(row));
  };
  SendQueue.Clear();
  press(CMsgBoxListEx::LeftButton(rowRect(0)));
  const auto sent = SendQueue.TakeAll();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(LoadU16BE(sent[0].data() + 2), CMDG_GROUP_VERIFY_REPLY);
  EXPECT_EQ(LoadU32BE(sent[0].data() + 16), 10002u);
  EXPECT_EQ(LoadU16BE(sent[0].data() + 20), 0);
  // The other is ignored: nothing sent, the record and its row read "已忽略" (35).
  press(CMsgBoxListEx::RightButton(rowRect(1)));
  EXPECT_TRUE(SendQueue.TakeAll().empty());
  EXPECT_EQ(std::get<VerifyMessage>(list->List().Model().Row(1)).type, 35);
  EXPECT_EQ(contacts.Groups().Records().Records().back().type, 35);
}

// Against the stand-in service, alice signed in: notices the service's changes make reach her
// main window.
class ServerNoticesFromService : public UserFolderFixture {
 protected:
  void TearDown() override {
    ShowDepartmentMap().clear();
    UserFolderFixture::TearDown();
  }
  static QString Stored() {
    return SignedInAccount::QueryText(UserFolders::MainDbPath(),
                                      u"select show from show_department where id=1"_qs);
  }

  RecordingNotificationHost m_host;
  CServerNotifications m_notices{m_host};
};

// The departments the service says her organisation view shows reach her main database, and
// the view is built anew only when the set of departments changed; the service refuses a
// department of no organisation of hers.
TEST_F(ServerNoticesFromService, TheServicesDepartmentsAreStoredAndChangeTheViewWhenNew) {
  m_main->window().AcceptAndRoute(kMsgServerNotice);
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  const std::string verb = std::string("show-departments ") + kDemoAccount + " ";
  EXPECT_EQ(Hook(verb + "3,2"), "ok 1");
  ASSERT_TRUE(WaitUntil([] { return Stored() == u"2,3"_qs; }, 10000));
  EXPECT_EQ(m_host.calls, QStringList{u"rebuild"_qs});
  // The same set again, then one department fewer: only the second asks for a new view.
  EXPECT_EQ(Hook(verb + "2,3"), "ok 1");
  EXPECT_EQ(Hook(verb + "2"), "ok 1");
  ASSERT_TRUE(WaitUntil([] { return Stored() == u"2"_qs; }, 10000));
  EXPECT_EQ(m_host.calls, (QStringList{u"rebuild"_qs, u"rebuild"_qs}));
  EXPECT_EQ(ShowDepartmentMap().size(), 1u);
  EXPECT_EQ(Hook(verb + "2,99"), "error bad departments");
}

// The organisation configuration the service changes reaches the main window through its sync
// relay; its routine, as the main window runs it there, makes notice 16 the first time and
// notice 15 with the new values after that.
TEST_F(ServerNoticesFromService, AChangedOrganisationConfigurationArrivesAsNotice15) {
  m_main->window().AcceptRecord(kMsgOrgConfigNotice);
  CurrentOrgConfig() = OrgConfigRecord{};
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  const std::string verb = std::string("org-config ") + kDemoAccount + " ";
  const auto changeAndRelay = [&](const std::string& values) {
    m_main->window().Clear();
    EXPECT_EQ(Hook(verb + values), "ok 1");
    const auto relayed = m_main->window().WaitFor(kMsgSyncResult, CMDG_ORG_SETTINGS, 10000);
    if (relayed) OnOrgConfig(PacketCopy{relayed->bytes});
    return relayed.has_value();
  };
  ASSERT_TRUE(changeAndRelay("1 1 0"));
  ASSERT_TRUE(m_main->window().WaitFor(kMsgServerNotice, kNoticeOrgConfigFirst));
  ASSERT_TRUE(changeAndRelay("1 2 0"));
  const auto changed = m_main->window().WaitFor(kMsgServerNotice, kNoticeOrgConfig);
  ASSERT_TRUE(changed);
  EXPECT_EQ(std::any_cast<OrgConfigRecord>(changed->payload).privQ, 2u);
  EXPECT_EQ(Hook(verb + "1 x 0"), "error bad value");
  CurrentOrgConfig() = OrgConfigRecord{};
}

// The contact groups the service lists reach the main window through its sync relay, and
// their routine, as the main window runs it there, stores them and tells it with notice 14.
TEST_F(ServerNoticesFromService, TheContactGroupListEndsInNotice14) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RequestCustomGroups(0);
  const auto relayed = m_main->window().WaitFor(kMsgSyncResult, CMDG_CUSTOM_GROUPS);
  ASSERT_TRUE(relayed);
  OnCustomGroupList(PacketCopy{relayed->bytes});
  EXPECT_TRUE(m_main->window().WaitFor(kMsgServerNotice, kNoticeCustomGroups));
}

}  // namespace
