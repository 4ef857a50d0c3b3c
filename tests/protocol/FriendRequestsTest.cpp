// The bytes of the friend, friend-group, do-not-notify, settings and quick-reply requests,
// written from the request tables.

#include <gtest/gtest.h>

#include <functional>

#include "FriendGroupRecords.h"
#include "FriendRequests.h"
#include "FriendTestSupport.h"
#include "QuickReplyPhraseRecord.h"
#include "ReplyRequests.h"
#include "SettingsRequests.h"
#include "TransactionIds.h"

using namespace friendtests;

namespace {

// Calls the request functions and compares what they leave in SendQueue with bodies written out by
// hand. Only runs one action, empties the queue through TakeSent and expects a single request,
// whose command and body the tables then check. The set of commands here goes with that call;
// tests that use TakeSent without it queue only commands outside the set. The remaining tests
// cover returned numbers, calls that must queue nothing, text cutting and a body split over
// several packets.
const std::set<std::uint16_t> kPartCommands = {166, 170, 180, 182, 184, 204, 260, 262};

// SendQueue is shared by the whole process, so it is emptied before and after each test; a
// leftover request would break the count in Only.
class Requests : public ::testing::Test {
 protected:
  void SetUp() override {
    SendQueue.Clear();
    // RequestFriendSync queues nothing for another type. One test sets 0, and this line restores 2
    // for the next.
    ContactModelState::Instance().orgType = 2;
  }
  void TearDown() override { SendQueue.Clear(); }

  // The one request the action queued.
  SentRequest Only(const std::function<void()>& action) {
    action();
    auto sent = TakeSent(kPartCommands);
    // EXPECT_EQ lets the test run on, so an empty result must not reach front(); the blank request
    // then fails the caller's comparison.
    EXPECT_EQ(sent.size(), 1u);
    return sent.empty() ? SentRequest{} : sent.front();
  }
};

}  // namespace

TEST_F(Requests, FixedLayoutsMatchTheirTables) {
  struct Case {
    const char* name;
    std::function<void()> build;
    std::uint16_t command;
    std::vector<std::uint8_t> body;
  };
  // Commands are plain numbers here, so a changed constant shows up as a failure. Message fields
  // take 193 bytes, 192 of text and a zero, and padding follows: 12 + 193 + 3 = 208 for the friend
  // request, 16 + 2 + 193 + 1 = 212 for the answer.
  const std::vector<Case> cases = {
      {"search",
       [] {
         SearchContacts({7, 9});
       },
       204, U32s({2, 2, 7, 9})},
      {"friend request", [] { SendFriendRequestBody(0x01020304, 7, 5, QStringLiteral("hi 你")); },
       188, Cat({U32s({0x01020304, 7, 5}), Text("hi \xE4\xBD\xA0", 193), Text("", 3)})},
      {"answer", [] { AnswerFriendRequestBody(11, 7, 33, 5, 1, QStringLiteral("ok")); }, 190,
       Cat({U32s({11, 7, 33, 5}), U16s({1}), Text("ok", 193), Text("", 1)})},
      {"delete", [] { DeleteFriendBody(12, 7, 0); }, 192,
       Cat({U32s({12, 7}), U16s({0}), Text("", 2)})},
      {"group list", [] { RequestFriendGroups(99); }, 176, U32s({99})},
      {"add group", [] { AddFriendGroup(13, QStringLiteral("同事")); }, 178,
       Cat({U32s({13}), Text("\xE5\x90\x8C\xE4\xBA\x8B", 60), U32s({0})})},
      {"delete groups",
       [] {
         // The transaction number is the last argument but the first value of the body, followed
         // by the count and the ids.
         DeleteFriendGroup({3, 4}, 15);
       },
       182, U32s({15, 2, 3, 4})},
      {"rename groups",
       [] {
         // Each entry is id, name length, name bytes and order. The length counts no terminator
         // and nothing pads the name: "ab" gives 2 and two bytes, the empty name gives 0 and none.
         UpdateFriendGroups(16, {{3, QStringLiteral("ab"), 1}, {4, QString(), 2}});
       },
       180, Cat({U32s({16, 2, 3, 2}), Text("ab", 2), U32s({1, 4, 0, 2})})},
      {"friend list", [] { RequestFriendSync(77); }, 186, U32s({77})},
      {"own replies", [] { RequestPrivateReplies(1); }, 264, U32s({1})},
      {"public replies", [] { RequestPublicReplies(2); }, 266, U32s({2})},
      {"public files", [] { RequestPublicFiles(3); }, 268, U32s({3})},
  };
  for (const Case& c : cases) {
    const SentRequest sent = Only(c.build);
    EXPECT_EQ(sent.command, c.command) << c.name;
    EXPECT_EQ(sent.body, c.body) << c.name;
  }
}

TEST_F(Requests, CounterNumberedRequestsTakeTheNextTransactionNumber) {
  struct Case {
    const char* name;
    std::function<void()> build;
    std::uint16_t command;
    std::vector<std::uint8_t> rest;  // the body after the transaction number
  };
  // The four numbers differ, so the bodies show which field was written: adding sends id 3,
  // modifying sends sid 8, state 1 in 16 bits and sort 2. The text length 7 is six UTF-8 bytes
  // plus the zero, unlike the group names above.
  QuickReplyPhraseRecord reply;
  reply.id = 3;
  reply.sid = 8;
  reply.state = 1;
  reply.sort = 2;
  reply.content = QStringLiteral("你好");
  const std::vector<Case> cases = {
      {"move",
       [] {
         MoveFriendsToGroup(5, {7, 9});
       },
       184, U32s({5, 2, 7, 9})},
      {"mute",
       [] {
         SetMessageNoHint(3, {5, 6});
       },
       166, U32s({3, 2, 5, 6})},
      {"settings",
       [] {
         // The settings follow the transaction number directly, with no count before them.
         SendPersonalSettings({1, 0});
       },
       170, U32s({1, 0})},
      {"add reply", [&] { AddMyReply(reply); }, 260,
       Cat({U32s({3, 7}), Text("\xE4\xBD\xA0\xE5\xA5\xBD", 7)})},
      {"modify replies", [&] { ModifyMyReplies({reply}); }, 262,
       Cat({U32s({1, 8, 7}), Text("\xE4\xBD\xA0\xE5\xA5\xBD", 7), U16s({1}), U32s({2})})},
  };
  for (const Case& c : cases) {
    // Reading the counter uses up a number, so the request must carry the one after it: if this
    // returns 40, the body starts with 41. Nothing else may take a number in between.
    const std::uint32_t before = NextTransactionId();
    const SentRequest sent = Only(c.build);
    EXPECT_EQ(sent.command, c.command) << c.name;
    EXPECT_EQ(sent.body, Cat({U32s({before + 1}), c.rest})) << c.name;
  }
}

TEST_F(Requests, TimedRequestsReturnTheNumberTheySent) {
  const std::uint32_t request = SendFriendRequest(7, 0, QString());
  const std::uint32_t answer = AnswerFriendRequest(7, 1, 0, 2, QString());
  const std::uint32_t removal = DeleteFriend(7, 1);
  // The queue keeps the order of the calls, so the indexes below match request, answer and
  // removal.
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(LoadU32BE(sent[0].body.data()), request);
  EXPECT_EQ(LoadU32BE(sent[1].body.data()), answer);
  EXPECT_EQ(LoadU32BE(sent[2].body.data()), removal);
  EXPECT_NE(request, answer);
  EXPECT_NE(answer, removal);
}

TEST_F(Requests, EmptyListsAndUnconfirmedRepliesSendNothing) {
  QuickReplyPhraseRecord confirmed;
  confirmed.sid = 4;
  QuickReplyPhraseRecord unconfirmed;
  SearchContacts({});
  // A return value of 0 tells the caller that no request was queued.
  EXPECT_EQ(MoveFriendsToGroup(1, {}), 0u);
  SetMessageNoHint(0, {});
  SendPersonalSettings({});
  // The second reply has no sid, and that holds back the whole call, including the reply that has
  // one.
  ModifyMyReplies({confirmed, unconfirmed});
  ModifyMyReplies({});
  ContactModelState::Instance().orgType = 0;
  RequestFriendSync(1);  // friendship exists only in organisations of type 2
  EXPECT_EQ(SendQueue.Size(), 0u);
}

// Texts that do not fit their field are cut at a character boundary instead of being lost.
TEST_F(Requests, LongTextsAreCutAtACharacterBoundary) {
  struct Case {
    QString text;
    std::size_t keptBytes;
  };
  // Of the 193 bytes one stays for the zero. 65 characters of three bytes make 195 and are cut to
  // 64, which is 192; 63 of them and "ab" make 191 and fit whole.
  const std::vector<Case> messages = {{QString(192, u'a'), 192},
                                      {QString(200, u'a'), 192},
                                      {QString(65, u'你'), 192},
                                      {QString(63, u'你') + QStringLiteral("ab"), 191}};
  for (const Case& c : messages) {
    SendFriendRequestBody(1, 2, 0, c.text);
    const SentRequest sent = TakeSent().front();
    ASSERT_EQ(sent.body.size(), 208u);
    // Transaction, contact and group take the first 12 bytes.
    const auto* field = sent.body.data() + 12;
    const std::string kept(reinterpret_cast<const char*>(field), c.keptBytes);
    EXPECT_EQ(field[c.keptBytes], 0) << c.keptBytes;
    EXPECT_TRUE(c.text.toUtf8().startsWith(QByteArray::fromStdString(kept)));
  }
  // Group names: 59 bytes keep their terminator, 60 fill the field, longer ones are cut.
  const std::vector<Case> names = {{QString(59, u'g'), 59},
                                   {QString(60, u'g'), 60},
                                   {QString(21, u'组'), 60},
                                   {QString(20, u'组') + QStringLiteral("gg"), 60},
                                   {QString(19, u'组') + QStringLiteral("gg"), 59}};
  // A name of 60 bytes leaves no room for a zero, so a reader must stop at the field's end. 21
  // characters of three bytes make 63 and are cut to 20; 20 of them and "gg" make 62 and lose both
  // letters.
  for (const Case& c : names) {
    AddFriendGroup(1, c.text);
    const SentRequest sent = TakeSent().front();
    // Transaction 4, name 60 and a closing number 4 bytes.
    ASSERT_EQ(sent.body.size(), 68u);
    const QByteArray field(reinterpret_cast<const char*>(sent.body.data() + 4), 60);
    EXPECT_EQ(field.left(static_cast<qsizetype>(c.keptBytes)),
              c.text.toUtf8().left(static_cast<qsizetype>(c.keptBytes)));
    EXPECT_EQ(field.mid(static_cast<qsizetype>(c.keptBytes)),
              QByteArray(static_cast<qsizetype>(60 - c.keptBytes), '\0'));
  }
}

TEST_F(Requests, ManyGroupRenamesGoOutInParts) {
  std::vector<FriendGroupChange> groups;
  // Names take 7, 8 or 9 bytes, 1690 together. With 12 more bytes for each group and 8 in front
  // the body has 4098, more than two parts of 1400 can hold.
  for (std::uint32_t i = 0; i < 200; ++i)
    groups.push_back({i + 1, QStringLiteral("group %1").arg(i), i});
  UpdateFriendGroups(9, groups);
  const auto packets = SendQueue.TakeAll();
  ASSERT_GT(packets.size(), 2u);
  std::vector<std::uint8_t> body;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    const std::uint16_t flags = LoadU16BE(packets[i].data() + 12);
    // The first part is marked 5, the last 2 and those between 4. The assertion above makes sure
    // that there is a part between.
    EXPECT_EQ(flags, i == 0 ? 5 : i + 1 == packets.size() ? 2 : 4) << i;
    EXPECT_LE(LoadU16BE(packets[i].data() + 14), 1400);
    // Dropping each 16-byte header and joining the rest in queue order gives back the whole body.
    body.insert(body.end(), packets[i].begin() + 16, packets[i].end());
  }
  // Transaction number and count stand once at the front of the joined body, not in each part.
  EXPECT_EQ(LoadU32BE(body.data()), 9u);
  EXPECT_EQ(LoadU32BE(body.data() + 4), 200u);
  // The last group: id 200, "group 199", order 199 at the end of the body.
  EXPECT_EQ(std::vector<std::uint8_t>(body.end() - 21, body.end()),
            Cat({U32s({200, 9}), Text("group 199", 9), U32s({199})}));
}
