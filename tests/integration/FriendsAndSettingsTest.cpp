// The in-process client (alice) with raw sessions (bob, and alice's other device) against the
// stand-in service: friend requests under each validation type from both sides, and the
// do-not-notify list, personal settings and quick replies kept in step between devices.

#include <gtest/gtest.h>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactSettings.h"
#include "FriendFollowUps.h"
#include "FriendMainWindowCalls.h"
#include "FriendPendingState.h"
#include "FriendRequests.h"
#include "FriendRoutines.h"
#include "InboundPacket.h"
#include "MutedConversations.h"
#include "NoHintRoutines.h"
#include "RawSession.h"
#include "RecentStatements.h"
#include "RecvThread.h"
#include "ReplyRequests.h"
#include "ReplyRoutines.h"
#include "ReplyStatements.h"
#include "SessionPaths.h"
#include "SessionRequests.h"
#include "SettingsRequests.h"
#include "SettingsRoutines.h"
#include "Sqlite.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"
#include "Utf8Fields.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;

std::vector<std::uint8_t> U32Body(std::initializer_list<std::uint32_t> values) {
  BodyBytes body;
  for (std::uint32_t value : values)
    body.U32(value);
  return body.Get();
}

std::uint32_t U32At(const InboundPacket& packet, std::size_t offset) {
  return offset + 4 <= packet.Size() ? LoadU32BE(packet.Data() + offset) : 0xFFFFFFFF;
}

// Records the friend-verification events the routines hand to the main window.
class VerifyEvents : public FriendMainWindowCalls {
 public:
  VerifyEvents() { FriendMainWindowCalls::Register(this); }
  ~VerifyEvents() override { FriendMainWindowCalls::Register(nullptr); }
  void OnFriendVerifyMessage(const FriendVerifyEvent& event) override { events.push_back(event); }
  std::vector<FriendVerifyEvent> events;
};

class FriendsAndSettings : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    FriendPendingState::Instance() = FriendPendingState();
    NoHintList(0).clear();
    NoHintList(1).clear();
  }
  // Waits for the copy of a command relayed with the message, applies it as the main window
  // does and forgets what the window recorded so far.
  bool Apply(UINT message, WPARAM command) {
    const auto copy = m_main->window().WaitFor(message, command, 10000);
    if (!copy) return false;
    const PacketCopy packet{copy->bytes};
    m_main->window().Clear();
    if (message == kMsgFriendPacket) return ApplyFriendPacket(command, packet);
    switch (command) {
      case CMDG_NO_HINT_LIST:
        OnMessageNoHintList(packet);
        return true;
      case CMDG_PERSONAL_SETTINGS_ANSWER:
        OnPersonalSettingAck(packet);
        return true;
      case CMDG_PERSONAL_SETTINGS_LIST:
        OnPersonalSetting(packet);
        return true;
      case CMDG_REPLY_ADD_ANSWER:
        OnAddMyReplyAck(packet);
        return true;
      case CMDG_PRIVATE_REPLIES:
        OnPrivateReplies(packet);
        return true;
      case CMDG_PUBLIC_REPLIES:
        OnPublicReplies(packet);
        return true;
      default:
        return false;
    }
  }
  std::vector<std::vector<std::int64_t>> Rows(const QString& sql, int columns) {
    std::vector<std::vector<std::int64_t>> rows;
    CSqlite db;
    if (db.Open(UserFolders::MainDbPath()) != 0 ||
        db.ExecuteQuery(sql, std::vector<SqlValue>{}) != 0)
      return rows;
    while (db.NextRow() == 0) {
      std::vector<std::int64_t> row;
      for (int i = 0; i < columns; ++i)
        row.push_back(db.GetInt64At(i));
      rows.push_back(row);
    }
    return rows;
  }
  bool IsFriendRow(std::uint32_t id) {
    return !Rows(u"select id from friend where state=1 and friendid=%1"_qs.arg(id), 1).empty();
  }
  void SetValidateType(RawSession& session, std::uint32_t type) {
    session.Send(CMDG_PERSONAL_SETTINGS, U32Body({1, 2, type}));
    ASSERT_TRUE(session.Receive(CMDG_PERSONAL_SETTINGS_ANSWER));
  }

  VerifyEvents m_events;
};

}  // namespace

TEST_F(FriendsAndSettings, RequestToAUserWhoIsAskedIsAcceptedOnBothSides) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  // Bob has no setting: he is asked, and the request needs a verification message, which
  // the friend dialog asks for.
  AddPendingContactQuery(kBob);
  ASSERT_TRUE(Apply(kMsgFriendPacket, 205));
  ASSERT_EQ(m_events.events.size(), 1u);
  EXPECT_EQ(m_events.events[0].type, 10u);
  SendFriendRequest(kBob, 0, u"it is alice"_qs);
  ASSERT_TRUE(Apply(kMsgFriendPacket, 189));  // asked: nothing changes yet
  EXPECT_FALSE(IsFriendRow(kBob));

  const auto asked = bob.Receive(CMDG_FRIEND_REQUEST_NOTICE, 10000);
  ASSERT_TRUE(asked);
  EXPECT_EQ(U32At(*asked, 20), kAlice);
  BodyBytes answer;
  answer.U32(1).U32(kAlice).U32(U32At(*asked, 24)).U32(0).U16(0);
  bob.Send(CMDG_FRIEND_REPLY,
           answer.Bytes(AsBytes(Fitted(QByteArray("welcome"), 193))).Zeros(1).Get());
  ASSERT_TRUE(bob.Receive(CMDG_FRIEND_REPLY_ANSWER));

  ASSERT_TRUE(Apply(kMsgFriendPacket, 201));
  EXPECT_TRUE(IsFriendRow(kBob));
  EXPECT_EQ(Rows(u"select type,partner from friendlog"_qs, 2),
            (std::vector<std::vector<std::int64_t>>{{16, kBob}}));
  ASSERT_FALSE(m_events.events.empty());
  EXPECT_EQ(m_events.events.back().type, 16u);
}

TEST_F(FriendsAndSettings, ClientAnswersARequestItReceived) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  BodyBytes request;
  request.U32(9).U32(kAlice).U32(0).Bytes(AsBytes(Fitted(QByteArray("bob here"), 193))).Zeros(3);
  bob.Send(CMDG_FRIEND_REQUEST, request.Get());
  ASSERT_TRUE(Apply(kMsgFriendPacket, 199));
  ASSERT_EQ(m_events.events.size(), 1u);
  const FriendVerifyEvent asked = m_events.events[0];
  EXPECT_EQ(asked.type, 30u);
  EXPECT_EQ(asked.text, u"bob here"_qs);

  AnswerFriendRequest(kBob, asked.requestId, 0, 0, u"hello"_qs);
  ASSERT_TRUE(Apply(kMsgFriendPacket, 191));
  EXPECT_TRUE(IsFriendRow(kBob));
  EXPECT_EQ(m_events.events.back().type, 14u);
  const auto answered = bob.Receive(CMDG_FRIEND_REPLY_NOTICE, 10000);
  ASSERT_TRUE(answered);
  EXPECT_EQ(U32At(*answered, 20), kAlice);
  EXPECT_EQ(LoadU16BE(answered->Data() + 28), 0);
}

TEST_F(FriendsAndSettings, OpenClosedAndVerifiedTargets) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  SetValidateType(bob, 1);  // anybody may add bob
  AddPendingContactQuery(kBob);
  ASSERT_TRUE(Apply(kMsgFriendPacket, 205));
  ASSERT_TRUE(Apply(kMsgFriendPacket, 189));
  EXPECT_TRUE(IsFriendRow(kBob));
  const auto added = bob.Receive(CMDG_FRIEND_REQUEST_NOTICE, 10000);
  ASSERT_TRUE(added);
  EXPECT_EQ(LoadU16BE(added->Data() + 28), 0);  // told, not asked

  RawSession carol(m_service->LoginPort(), "carol@demo.pelquardo");
  SetValidateType(carol, 0);  // a type that is none: no request goes out
  AddPendingContactQuery(1003);
  ASSERT_TRUE(Apply(kMsgFriendPacket, 205));
  EXPECT_TRUE(carol.Silent(CMDG_FRIEND_REQUEST_NOTICE));
  EXPECT_FALSE(m_main->window().Find(kMsgFriendPacket, CMDG_FRIEND_REQUEST_ANSWER));
  EXPECT_FALSE(IsFriendRow(1003));

  // Nobody may add carol: the request goes out without a message, the service refuses it
  // and carol hears nothing.
  SetValidateType(carol, 3);
  m_events.events.clear();
  AddPendingContactQuery(1003);
  ASSERT_TRUE(Apply(kMsgFriendPacket, 205));
  ASSERT_TRUE(Apply(kMsgFriendPacket, 189));
  EXPECT_TRUE(carol.Silent(CMDG_FRIEND_REQUEST_NOTICE));
  EXPECT_FALSE(IsFriendRow(1003));
  EXPECT_TRUE(m_events.events.empty());

  SetValidateType(carol, 2);  // a verification message is needed: the dialog opens first
  m_events.events.clear();
  AddPendingContactQuery(1003);
  ASSERT_TRUE(Apply(kMsgFriendPacket, 205));
  ASSERT_EQ(m_events.events.size(), 1u);
  EXPECT_EQ(m_events.events[0].type, 10u);
  SendFriendRequest(1003, 0, u"from the dialog"_qs);
  const auto asked = carol.Receive(CMDG_FRIEND_REQUEST_NOTICE, 10000);
  ASSERT_TRUE(asked);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(asked->Data() + 30)), "from the dialog");
}

TEST_F(FriendsAndSettings, DoNotNotifyListFollowsEitherDevice) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession other(m_service->LoginPort(), "alice@demo.pelquardo", kDemoPassword,
                   RawSession::Terminal::kPhone);
  SetMessageNoHint(0, 0, kBob, 0);
  SetMessageNoHint(0, {kBob});
  ASSERT_TRUE(Apply(kMsgSyncResult, 169));
  EXPECT_EQ(Rows(u"select type,from_id from message_nohint"_qs, 2),
            (std::vector<std::vector<std::int64_t>>{{0, kBob}}));
  const auto seen = other.Receive(CMDG_NO_HINT_LIST, 10000);
  ASSERT_TRUE(seen);
  EXPECT_EQ(LoadU32BE(seen->Body() + 4), 1u);
  EXPECT_EQ(LoadU32BE(seen->Body() + 8), kBob);

  other.Send(CMDG_NO_HINT_CHANGE, U32Body({1, 2, 1, kBob}));  // the other device unmutes bob ...
  other.Send(CMDG_NO_HINT_CHANGE, U32Body({2, 1, 1, 7}));     // ... and mutes group 7
  ASSERT_TRUE(other.Receive(CMDG_NO_HINT_CHANGE_ANSWER));
  ASSERT_TRUE(other.Receive(CMDG_NO_HINT_CHANGE_ANSWER));
  SendU32(GetNoHintMaxUpdateTime(), CMDG_NO_HINT_REQUEST);
  ASSERT_TRUE(WaitUntil(
      [&] {
        // Every list pushed since, in order: the last one holds both changes.
        for (const RecordedMessage& copy : m_main->window().Messages()) {
          if (copy.message == kMsgSyncResult && copy.wParam == 169)
            OnMessageNoHintList(PacketCopy{copy.bytes});
        }
        m_main->window().Clear();
        return NoHintList(0).empty() && NoHintList(1) == std::vector<std::uint32_t>{7};
      },
      10000));
  EXPECT_EQ(Rows(u"select type,from_id from message_nohint"_qs, 2),
            (std::vector<std::vector<std::int64_t>>{{1, 7}}));
}

// Mutes set here and lifted from the settings' muted conversations (one request for both
// people) are what the service hands to the next sign-in: the group's mute alone.
TEST_F(FriendsAndSettings, MutesLiftedHereAreGoneAtTheNextSignIn) {
  constexpr std::uint32_t kCarol = 1003;
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  for (std::uint32_t id : {kBob, kCarol})
    SetMessageNoHint(0, 0, id, 0);
  SetMessageNoHint(0, {kBob, kCarol});
  SetMessageNoHint(0, 1, 7, 0);
  SetMessageNoHint(1, {7});
  UnmuteConversations(0, {kBob, kCarol});
  EXPECT_TRUE(NoHintList(0).empty());
  // The service pushes its list after each of the three changes.
  ASSERT_TRUE(WaitUntil(
      [&] {
        int lists = 0;
        for (const RecordedMessage& copy : m_main->window().Messages())
          lists += copy.message == kMsgSyncResult && copy.wParam == 169 ? 1 : 0;
        return lists == 3;
      },
      10000));
  RawSession next(m_service->LoginPort(), "alice@demo.pelquardo", kDemoPassword,
                  RawSession::Terminal::kPhone);
  next.Send(CMDG_NO_HINT_REQUEST, U32Body({0}));
  const auto list = next.Receive(CMDG_NO_HINT_LIST, 10000);
  ASSERT_TRUE(list);
  ASSERT_GE(list->BodySize(), 16u);
  EXPECT_EQ(LoadU32BE(list->Body() + 4), 0u);   // no person
  EXPECT_EQ(LoadU32BE(list->Body() + 8), 1u);   // one group ...
  EXPECT_EQ(LoadU32BE(list->Body() + 12), 7u);  // ... group 7
}

TEST_F(FriendsAndSettings, PersonalSettingsFollowEitherDevice) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession other(m_service->LoginPort(), "alice@demo.pelquardo", kDemoPassword,
                   RawSession::Terminal::kPhone);
  SendU32(0, CMDG_PERSONAL_SETTINGS_REQUEST);
  ASSERT_TRUE(Apply(kMsgSyncResult, 173));
  EXPECT_EQ(LoadContactSettings(1), 1);

  SaveAllowTempChat(0);
  ASSERT_TRUE(Apply(kMsgSyncResult, 173));
  EXPECT_EQ(LoadContactSettings(1), 0);
  // The other device hears of the change; the answer to this device's request stayed here.
  const auto seen = other.Receive(CMDG_PERSONAL_SETTINGS_LIST, 10000);
  ASSERT_TRUE(seen);
  EXPECT_EQ(LoadU32BE(seen->Body() + 8), 0u);

  other.Send(CMDG_PERSONAL_SETTINGS,
             U32Body({5, 1, 1, 2, 2}));  // allow again, and ask with a message
  ASSERT_TRUE(Apply(kMsgSyncResult, 173));
  EXPECT_EQ(LoadContactSettings(1), 1);
  EXPECT_EQ(LoadContactSettings(2), 2);
}

TEST_F(FriendsAndSettings, QuickRepliesFollowEitherDevice) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession other(m_service->LoginPort(), "alice@demo.pelquardo", kDemoPassword,
                   RawSession::Terminal::kPhone);
  QuickReplyPhraseRecord reply;
  reply.content = u"稍后回复"_qs;
  reply.id = InsertPrivateReply(reply);
  AddMyReply(reply);
  ASSERT_TRUE(Apply(kMsgSyncResult, 261));
  QuickReplyPhraseRecord stored;
  ASSERT_TRUE(GetPrivateReplyById(stored, reply.id));
  EXPECT_NE(stored.sid, 0);

  // The other device sees it and changes it.
  ASSERT_TRUE(other.Receive(CMDG_SYNC_NOTICE, 10000));
  other.Send(CMDG_PRIVATE_REPLIES_REQUEST, U32Body({0}));
  const auto list = other.Receive(CMDG_PRIVATE_REPLIES, 10000);
  ASSERT_TRUE(list);
  EXPECT_EQ(LoadU32BE(list->Body()), 1u);
  EXPECT_EQ(LoadU32BE(list->Body() + 8), static_cast<std::uint32_t>(stored.sid));
  const QByteArray text = u"马上回来"_qs.toUtf8();
  BodyBytes modify;
  modify.U32(3).U32(1).U32(static_cast<std::uint32_t>(stored.sid));
  modify.U32(static_cast<std::uint32_t>(text.size() + 1))
      .Bytes(AsBytes(text))
      .Zeros(1)
      .U16(0)
      .U32(1);
  other.Send(CMDG_REPLY_MODIFY, modify.Get());
  ASSERT_TRUE(other.Receive(CMDG_REPLY_MODIFY_ANSWER));

  // The change notice makes this device ask for the changes since its newest reply; the list
  // the other device asked for went to that device alone, so the first list here is its own.
  RequestPrivateReplies(GetTableMaxUpdateTime(UserFolders::MainDbPath(), SyncTable::PrivateReply));
  ASSERT_TRUE(Apply(kMsgSyncResult, 265));
  ASSERT_TRUE(GetPrivateReplyBySid(stored, stored.sid));
  EXPECT_EQ(stored.content, u"马上回来"_qs);

  // A public reply added on the server reaches the client with the next request.
  EXPECT_EQ(Hook("public-reply 1 欢迎").rfind("ok", 0), 0u);
  RequestPublicReplies(0);
  ASSERT_TRUE(Apply(kMsgSyncResult, 267));
  QuickReplyPhraseRecord shared;
  ASSERT_TRUE(GetPublicReplyBySid(shared, 1));
  EXPECT_EQ(shared.content, u"欢迎"_qs);
}
