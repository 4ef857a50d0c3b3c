// The in-process client (bob) and raw sessions (alice, carol) against the stand-in service:
// one-to-one, multi-person and broadcast messages with their font records byte for byte, the
// true sender of a forged message, and messages kept while bob was offline delivered exactly
// once across re-logins.

#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "ChatRequests.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "DatabaseUpdateRecord.h"
#include "RawSession.h"
#include "ReceivedMessage.h"
#include "RecentStatements.h"
#include "RecvThread.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kBobAccount = "bob@demo.pelquardo";

Bytes U32s(std::initializer_list<std::uint32_t> values) {
  Bytes bytes;
  for (std::uint32_t value : values) {
    bytes.resize(bytes.size() + 4);
    StoreU32BE(bytes.data() + bytes.size() - 4, value);
  }
  return bytes;
}

std::array<std::uint8_t, 80> Font(std::uint8_t seed) {
  std::array<std::uint8_t, 80> font{};
  for (std::size_t i = 0; i < font.size(); ++i)
    font[i] = static_cast<std::uint8_t>(seed + 7 * i);
  return font;
}

// A chat body as the client builds it (reserved u32 after the receivers unless a broadcast).
Bytes ChatBody(std::uint32_t kind, std::uint32_t sender, std::initializer_list<std::uint32_t> to,
               const std::string& text, const std::array<std::uint8_t, 80>& font,
               bool reserved = true) {
  Bytes body = U32s({kind, sender, static_cast<std::uint32_t>(to.size())});
  for (std::uint32_t id : to) {
    const Bytes one = U32s({id});
    body.insert(body.end(), one.begin(), one.end());
  }
  if (reserved) body.insert(body.end(), 4, 0);
  const Bytes fontLength = U32s({80});
  body.insert(body.end(), fontLength.begin(), fontLength.end());
  body.insert(body.end(), font.begin(), font.end());
  const Bytes length = U32s({static_cast<std::uint32_t>(text.size())});
  body.insert(body.end(), length.begin(), length.end());
  body.insert(body.end(), text.begin(), text.end());
  body.insert(body.end(), 4, 0);  // no pictures
  return body;
}

Bytes FontWithTerminator(const std::array<std::uint8_t, 80>& font) {
  Bytes bytes(font.begin(), font.end());
  bytes.push_back(0);
  return bytes;
}

class ChatWithService : public UserFolderFixture {
 protected:
  QString FolderAccount() const override { return QString::fromLatin1(kBobAccount); }
  void SetUp() override {
    UserFolderFixture::SetUp();
    // What the main window does with the messages and id records it receives.
    m_main->window().AcceptRecord(kMsgReceivedMessage);
    m_main->window().AcceptRecord(kMsgUnsentMessage);
    m_main->window().Accept(
        kMsgServerNotice, [](RecordedMessage& record, WPARAM wParam, LPARAM lParam) {
          CSqlite db;
          const bool open = db.Open(UserFolders::MainDbPath()) == 0;
          if (wParam == kNoticeMessageId) {
            const std::unique_ptr<MessageIdRecord> id = kMsgMessageIdNotice.Take(lParam);
            record.value =
                static_cast<std::int64_t>((std::uint64_t{id->numberHigh} << 32) | id->numberLow);
            if (open) ApplyMessageIdRecord(db, *id);
          } else if (wParam == kNoticeDatabaseUpdate) {
            const std::unique_ptr<DatabaseUpdateRecord> update =
                kMsgDatabaseUpdateNotice.Take(lParam);
            record.value = update->kind == DatabaseUpdateRecord::kMessageIdSeen ? update->messageId
                                                                                : update->value;
            if (open) ApplyDatabaseUpdate(db, *update);
          }
        });
  }
  bool SignInBob(CRecvThread& thread) { return SignIn(thread, QString::fromLatin1(kBobAccount)); }
  // What the main window does after each sign-in: load the received ids, ask for the rest.
  void AskForMissedMessages() {
    LoadReceivedSids(UserFolders::MainDbPath());
    RequestMessagesSince(GetMaxReceivedGroupSid(UserFolders::MainDbPath()));
  }
  std::vector<ReceivedMessage> Received() const {
    std::vector<ReceivedMessage> messages;
    for (const RecordedMessage& record : m_main->window().Messages()) {
      if (record.message == kMsgReceivedMessage)
        messages.push_back(std::any_cast<ReceivedMessage>(record.payload));
    }
    return messages;
  }
  std::vector<ReceivedMessage> WaitForMessages(std::size_t count, int timeoutMs = 5000) const {
    WaitUntil([&] { return Received().size() >= count; }, timeoutMs);
    return Received();
  }
};

TEST_F(ChatWithService, OneToOneMultiPersonAndBroadcastMessagesGoBothWays) {
  CRecvThread thread;
  ASSERT_TRUE(SignInBob(thread));
  RawSession alice(m_service->LoginPort(), kDemoAccount);
  RawSession carol(m_service->LoginPort(), "carol@demo.pelquardo");
  ASSERT_TRUE(alice.SignedIn() && carol.SignedIn());
  m_main->window().Clear();

  // alice → bob, the body claiming erin (1005) as sender: bob sees alice.
  alice.Send(CMDG_CHAT, ChatBody(1, 1005, {1002}, "hello bob 你好", Font(1)));
  auto received = WaitForMessages(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].sender, QStringLiteral("1001"));
  EXPECT_EQ(received[0].receivers, QStringLiteral("1002"));
  EXPECT_EQ(received[0].content, QStringLiteral("hello bob 你好"));
  EXPECT_EQ(received[0].font, FontWithTerminator(Font(1)));
  const auto idRecord = m_main->window().WaitFor(kMsgServerNotice, kNoticeMessageId);
  ASSERT_TRUE(idRecord);
  EXPECT_NE(idRecord->value, 0);

  // bob → alice: the body arrives as bob's client built it, behind the server's prefix; bob's
  // last part is acknowledged with 208 carrying the id alice's copy has.
  m_main->window().Clear();
  SendChatMessage(1, 1002, {1001}, {}, "reply 回复", Font(9), CMDG_CHAT);
  auto copy = alice.Receive(CMDG_CHAT);
  ASSERT_TRUE(copy);
  EXPECT_EQ(Bytes(copy->Body() + 12, copy->Body() + copy->BodySize()),
            ChatBody(1, 1002, {1001}, "reply 回复", Font(9)));
  const auto announced = m_main->window().WaitFor(kMsgServerNotice, kNoticeDatabaseUpdate);
  ASSERT_TRUE(announced);
  std::uint64_t idOfCopy = 0;
  for (int i = 7; i >= 0; --i)
    idOfCopy = (idOfCopy << 8) | copy->Body()[i];
  EXPECT_EQ(static_cast<std::uint64_t>(announced->value), idOfCopy);

  // Multi-person: bob writes to [creator bob, conversation 77, alice, carol].
  SendChatMessage(2, 1002, {1002, 77, 1001, 1003}, {}, "all", Font(20), CMDG_CHAT);
  for (RawSession* member : {&alice, &carol}) {
    copy = member->Receive(CMDG_CHAT);
    ASSERT_TRUE(copy);
    EXPECT_EQ(Bytes(copy->Body() + 12, copy->Body() + copy->BodySize()),
              ChatBody(2, 1002, {1002, 77, 1001, 1003}, "all", Font(20)));
  }
  // ... and carol answers the conversation.
  m_main->window().Clear();
  carol.Send(CMDG_CHAT, ChatBody(2, 1003, {1002, 77, 1001, 1002}, "ok", Font(30)));
  received = WaitForMessages(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].kind, 2);
  EXPECT_EQ(received[0].sender, QStringLiteral("1003"));
  EXPECT_EQ(received[0].font, FontWithTerminator(Font(30)));
  ASSERT_TRUE(alice.Receive(CMDG_CHAT));

  // A broadcast from alice.
  m_main->window().Clear();
  alice.Send(CMDG_BROADCAST, ChatBody(3, 1001, {1002, 1003}, "broadcast", Font(40), false));
  received = WaitForMessages(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].kind, 3);
  EXPECT_EQ(received[0].content, QStringLiteral("broadcast"));
  EXPECT_EQ(received[0].font, FontWithTerminator(Font(40)));
}

TEST_F(ChatWithService, MessagesKeptWhileOfflineArriveExactlyOnce) {
  {
    RawSession alice(m_service->LoginPort(), kDemoAccount);
    ASSERT_TRUE(alice.SignedIn());
    alice.Send(CMDG_CHAT, ChatBody(1, 1001, {1002}, "first", Font(2)));
    alice.Send(CMDG_CHAT, ChatBody(1, 1001, {1002}, "second", Font(3)));
    alice.Send(CMDG_BROADCAST, ChatBody(3, 1001, {1002}, "third", Font(4), false));
    WaitUntil([&] { return Handled(kDemoAccount) >= 3; }, 5000);
  }
  {
    CRecvThread thread;
    ASSERT_TRUE(SignInBob(thread));
    AskForMissedMessages();
    const auto received = WaitForMessages(3);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].content, QStringLiteral("first"));
    EXPECT_EQ(received[1].content, QStringLiteral("second"));
    EXPECT_EQ(received[2].content, QStringLiteral("third"));
    for (const ReceivedMessage& message : received) {
      EXPECT_EQ(message.notNew, 1);
      EXPECT_EQ(message.sender, QStringLiteral("1001"));
    }
    EXPECT_EQ(received[1].font, FontWithTerminator(Font(3)));
    // The id records came before their messages: the main window has stored them.
    EXPECT_NE(GetMaxReceivedGroupSid(UserFolders::MainDbPath()), 0);
  }
  for (std::int64_t since : {std::int64_t{-1}, std::int64_t{0}}) {
    // Signing in again: the newest id held asks for nothing new; asking from the start (a
    // server that sends everything again) is answered, and the client drops the duplicates.
    CRecvThread thread;
    ASSERT_TRUE(SignInBob(thread));
    LoadReceivedSids(UserFolders::MainDbPath());
    const long before = Handled(kBobAccount);
    RequestMessagesSince(since < 0 ? GetMaxReceivedGroupSid(UserFolders::MainDbPath()) : since);
    WaitUntil([&] { return Handled(kBobAccount) > before; }, 3000);
    // The answer was sent before the marker.
    ASSERT_TRUE(PushMarker(kBobAccount));
    EXPECT_TRUE(Received().empty()) << "since " << since;
  }
}

}  // namespace
