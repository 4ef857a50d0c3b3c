// The friend answers and notices applied on the user-interface thread, and the friend
// follow-ups of the windows.

#include <gtest/gtest.h>

#include "CommandDispatch.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactStatements.h"
#include "CopyFields.h"
#include "FriendFollowUps.h"
#include "FriendRoutines.h"
#include "FriendTestSupport.h"
#include "KeptMessages.h"
#include "RecordingWindow.h"

using namespace friendtests;

namespace {

// Hands copies of the server's friend answers and notices to their handlers and checks the effects
// in three places: the account's tables, the calls recorded by the friend windows and the messages
// posted to the main window. AddAck, RequestAck and Notice lay out the copies, and Body strips the
// header so that a notice can be wrapped again as a missed message. Operations that wait for an
// answer are kept in FriendPendingState, a shared instance, and requests sent in reply are taken
// from SendQueue. The FriendFollowUps tests at the end work without the fixture and set up what
// they need themselves.
constexpr std::uint32_t kContact = 1002;

class FriendRoutines : public ::testing::Test {
 protected:
  FriendRoutines() {
    // The handlers work on this row: the new friend takes its domain from here, and the group is
    // written to its groupingsid.
    account.Exec(u"insert into contact(id,type,domain_name) values(1002,2,'demo.pelquardo')"_qs);
  }
  // Lets the posted messages arrive.
  std::vector<RecordedMessage> Posted() {
    EXPECT_TRUE(DrainPostQueue());
    return main.window().Messages();
  }
  // One row per friend in the order of insertion: contact, state (1 for a friend, 0 once deleted),
  // time of the last change.
  std::vector<std::vector<std::int64_t>> Friends() {
    return account.Rows(u"select friendid,state,update_time from friend order by id"_qs, 3);
  }
  // Ordered by id, so back() is the newest entry.
  std::vector<std::vector<std::int64_t>> Log() {
    return account.Rows(u"select type,partner,reqid from friendlog order by id"_qs, 3);
  }
  std::int64_t Grouping(std::uint32_t contact) {
    const auto rows =
        account.Rows(u"select groupingsid from contact where id=%1"_qs.arg(contact), 1);
    // -1 means that the contact has no row at all, which keeps it apart from a stored group.
    return rows.empty() ? -1 : rows[0][0];
  }
  std::vector<std::uint32_t> EventTypes() const {
    std::vector<std::uint32_t> types;
    for (const auto& event : windows.events)
      types.push_back(event.type);
    return types;
  }

  // Members are destroyed in reverse order, so the account outlives both windows.
  SignedInAccount account;
  RecordingFriendWindows windows;
  ScopedMainWindow main;
};

// 189: transaction, contact, group, result u16 at 26, time at 28.
PacketCopy AddAck(std::uint16_t result) {
  // Offsets include the copy's 12-byte header: three numbers fill 12 to 23, a zero stands at 24,
  // the result at 26, and the time at 28 ends the copy at 32.
  return FixedCopy(CMDG_FRIEND_REQUEST_ANSWER,
                   Cat({U32s({1, kContact, 4}), U16s({0, result}), U32s({500})}), 32);
}

// 191: transaction, requester, group, answer at 24, result at 26, time at 28.
PacketCopy RequestAck(std::uint16_t answer, std::uint16_t result) {
  // Same layout as AddAck, with the answer at 24. The time is 600 instead of 500, so a friend row
  // shows which answer wrote it.
  return FixedCopy(CMDG_FRIEND_REPLY_ANSWER,
                   Cat({U32s({1, kContact, 4}), U16s({answer, result}), U32s({600})}), 32);
}

// 199 / 201: id high and low, contact, request id or group, kind or result, message, time.
PacketCopy Notice(std::uint16_t command, std::uint32_t value, std::uint16_t code,
                  const std::string& message, std::uint32_t seqNum = 1) {
  // 12 bytes of header, 16 of numbers, 2 of code, 193 of message, 1 of padding and 4 of time make
  // 228. A seqNum of 0 marks a replayed notice, which must not touch the friend table.
  return FixedCopy(command,
                   Cat({U32s({0, 77, kContact, value}), U16s({code}), Text(message, 193),
                        Text("", 1), U32s({700})}),
                   228, seqNum);
}

// A copy's bytes after its header: the body as the server sent it.
std::vector<std::uint8_t> Body(const PacketCopy& copy) {
  return {copy.bytes.begin() + 12, copy.bytes.end()};
}

}  // namespace

// Result 0 does everything at once: friend row with the server's time, contact put into group 4,
// window refreshed and a notice posted.
TEST_F(FriendRoutines, AddAnswerMakesAFriendOrReportsTheRefusal) {
  OnAddFriendAck(AddAck(0));
  EXPECT_EQ(Friends(), (std::vector<std::vector<std::int64_t>>{{kContact, 1, 500}}));
  EXPECT_EQ(account.Text(u"select domain from friend"_qs), u"demo.pelquardo"_qs);
  EXPECT_EQ(Grouping(kContact), 4);
  EXPECT_EQ(windows.refreshed, std::vector<std::uint32_t>{kContact});
  const auto changed = main.window().WaitFor(kMsgServerNotice, kNoticeFriendState);
  ASSERT_TRUE(changed);

  // Result 3 again: the existing row is marked, no second row.
  OnAddFriendAck(AddAck(3));
  EXPECT_EQ(Friends().size(), 1u);

  struct Case {
    std::uint16_t result;
    std::vector<std::uint32_t> events;
  };
  // The results with an empty list pass without an event; 4, 7 and 8 raise 12, 24 and 25.
  const std::vector<Case> cases = {{2, {}}, {4, {12}}, {5, {}}, {7, {24}}, {8, {25}}, {9, {}}};
  for (const Case& c : cases) {
    windows.events.clear();
    OnAddFriendAck(AddAck(c.result));
    EXPECT_EQ(EventTypes(), c.events) << c.result;
  }
  // Of all the answers in this test only result 7 leaves a log entry; events 12 and 25 are raised
  // without one.
  EXPECT_EQ(Log(), (std::vector<std::vector<std::int64_t>>{{24, kContact, 0}}));
}

TEST_F(FriendRoutines, AFullFriendListIsShownWithItsText) {
  OnAddFriendAck(AddAck(8));
  ASSERT_EQ(windows.events.size(), 1u);
  // The event brings its own text, and showText tells the window to show it.
  EXPECT_TRUE(windows.events[0].showText);
  EXPECT_EQ(windows.events[0].text,
            QStringLiteral("您的好友数量已经达到上限，请先清理一些好友再继续添加。"));
}

TEST_F(FriendRoutines, AnswerConfirmationIsRecordedOnlyWhenTheServerDidIt) {
  // Accepting only, refused by the server: nothing is recorded as done.
  OnFriendRequestAck(RequestAck(1, 5));
  OnFriendRequestAck(RequestAck(2, 3));
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(windows.events.empty());

  // The same answers with result 0 are reported as 22 and 23, but neither makes a friend; only
  // answer 0 does that, below.
  OnFriendRequestAck(RequestAck(1, 0));
  OnFriendRequestAck(RequestAck(2, 0));
  EXPECT_EQ(EventTypes(), (std::vector<std::uint32_t>{22, 23}));
  EXPECT_TRUE(Friends().empty());

  windows.events.clear();
  OnFriendRequestAck(RequestAck(0, 0));
  EXPECT_EQ(Friends(), (std::vector<std::vector<std::int64_t>>{{kContact, 1, 600}}));
  EXPECT_EQ(Grouping(kContact), 4);
  EXPECT_EQ(EventTypes(), std::vector<std::uint32_t>{14});
  // Answers 1 and 2 may have logged entries before this one, so only the newest is compared.
  EXPECT_EQ(Log().back(), (std::vector<std::int64_t>{14, kContact, 0}));

  windows.events.clear();
  // Answer 0 with result 9 gives event 27 and a text about the full list, not the 14 of a success.
  OnFriendRequestAck(RequestAck(0, 9));
  ASSERT_EQ(windows.events.size(), 1u);
  EXPECT_EQ(windows.events[0].type, 27u);
  EXPECT_EQ(windows.events[0].text, QStringLiteral("操作失败，您的好友数量已达上限。"));
}

TEST_F(FriendRoutines, DeleteAnswerClearsTheFriend) {
  InsertFriend(kContact, QString(), 10);
  // The result stands at 20, after the header, transaction and contact. With 1 the friend keeps
  // state 1.
  OnDeleteFriendAck(FixedCopy(CMDG_FRIEND_DELETE_ANSWER,
                              Cat({U32s({1, kContact}), U16s({1, 0}), U32s({800})}), 28));
  EXPECT_EQ(Friends()[0][1], 1);
  OnDeleteFriendAck(FixedCopy(CMDG_FRIEND_DELETE_ANSWER,
                              Cat({U32s({1, kContact}), U16s({0, 0}), U32s({800})}), 28));
  // Deleting keeps the row: the state goes to 0 and the time to 800.
  EXPECT_EQ(Friends(), (std::vector<std::vector<std::int64_t>>{{kContact, 0, 800}}));
  EXPECT_EQ(windows.removed, std::vector<std::uint32_t>{kContact});
  EXPECT_TRUE(main.window().WaitFor(kMsgServerNotice, kNoticeFriendState));
}

TEST_F(FriendRoutines, ReceivedRequestIsLoggedWithItsMessageAndId) {
  // Kind 1 is logged as type 30 with the request id and raises an event marked as answered. Kind
  // 0, further down, is logged as 15.
  OnFriendRequestReceived(Notice(CMDG_FRIEND_REQUEST_NOTICE, 42, 1, "我是Bob"));
  EXPECT_EQ(Log(), (std::vector<std::vector<std::int64_t>>{{30, kContact, 42}}));
  EXPECT_EQ(account.Text(u"select remark from friendlog"_qs), QStringLiteral("我是Bob"));
  ASSERT_EQ(windows.events.size(), 1u);
  EXPECT_EQ(windows.events[0].requestId, 42u);
  EXPECT_TRUE(windows.events[0].answered);
  EXPECT_EQ(windows.events[0].text, QStringLiteral("我是Bob"));
  const auto id = main.window().WaitFor(kMsgServerNotice, kNoticeMessageId);
  ASSERT_TRUE(id);
  // The message id is 64 bits wide, sent as high word 0 and low word 77, and is reported to the
  // main window apart from the event.
  EXPECT_EQ(id->value, 77);

  OnFriendRequestReceived(Notice(CMDG_FRIEND_REQUEST_NOTICE, 0, 0, ""));
  EXPECT_EQ(Log().back()[0], 15);
  windows.events.clear();
  // Kind 2 raises no event.
  OnFriendRequestReceived(Notice(CMDG_FRIEND_REQUEST_NOTICE, 0, 2, ""));
  OnFriendRequestReceived(
      Notice(CMDG_FRIEND_REQUEST_NOTICE, 0, 1, "\xFF\xFE"));  // not UTF-8: dropped
  EXPECT_TRUE(windows.events.empty());
}

TEST_F(FriendRoutines, ReplayedAnswerLogsButLeavesTheFriendTable) {
  // Sequence number 0 marks the replay: log entry and event 16 are made, but no friend row,
  // although the answer names group 4.
  OnFriendRequestAnswered(Notice(CMDG_FRIEND_REPLY_NOTICE, 4, 0, "", 0));
  EXPECT_TRUE(Friends().empty());
  EXPECT_EQ(Log(), (std::vector<std::vector<std::int64_t>>{{16, kContact, 0}}));
  EXPECT_EQ(EventTypes(), std::vector<std::uint32_t>{16});

  // Code 1 under a live sequence number does add the friend and puts the contact into group 4.
  OnFriendRequestAnswered(Notice(CMDG_FRIEND_REPLY_NOTICE, 4, 1, "", 3));
  EXPECT_EQ(Friends().size(), 1u);
  EXPECT_EQ(Grouping(kContact), 4);
  windows.events.clear();
  // Code 2 is a refusal: event 21 hands the other side's message on as its text.
  OnFriendRequestAnswered(Notice(CMDG_FRIEND_REPLY_NOTICE, 0, 2, "no thanks", 4));
  ASSERT_EQ(windows.events.size(), 1u);
  EXPECT_EQ(windows.events[0].type, 21u);
  EXPECT_EQ(windows.events[0].text, u"no thanks"_qs);
}

// A friend notice missed while offline (210, type 11) reaches the window as a live one does,
// without its sequence number and message id: applied, it logs but changes no friend table.
TEST_F(FriendRoutines, AMissedAnswerIsReplayedWithoutItsNumbers) {
  // Sequence number 9 and message id 77 are set here so that the checks below can see both
  // removed.
  const PacketCopy notice = Notice(CMDG_FRIEND_REPLY_NOTICE, 4, 0, "", 9);
  DispatchCommand(MissedMessage(11, 0x71, 1650000000, false,
                                WholePacket(CMDG_FRIEND_REPLY_NOTICE, Body(notice))),
                  1);
  const auto posted = main.window().WaitFor(kMsgFriendPacket, 201);
  ASSERT_TRUE(posted);
  ASSERT_EQ(posted->bytes.size(), 228u);
  const PacketCopy copy{posted->bytes};
  // Both halves of the id, at 12 and 16, are zeroed along with the sequence number, while the
  // contact at 20 is left as it was.
  EXPECT_EQ(CopySeqNum(copy), 0u);
  EXPECT_EQ(CopyU32(copy, 12), 0u);
  EXPECT_EQ(CopyU32(copy, 16), 0u);
  EXPECT_EQ(CopyU32(copy, 20), kContact);
  // The id reported belongs to the missed message that wrapped the notice, with 0x71 at its low
  // end, not to the notice itself.
  const auto id = main.window().Find(kMsgServerNotice, kNoticeMessageId);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->value, 0x1000000071);
  // Because the sequence number is now 0, applying the copy takes the replay path: event 16 and no
  // friend row.
  EXPECT_TRUE(ApplyFriendPacket(CMDG_FRIEND_REPLY_NOTICE, copy));
  EXPECT_TRUE(Friends().empty());
  EXPECT_EQ(EventTypes(), std::vector<std::uint32_t>{16});

  // A notice of another size is recorded, not applied.
  main.window().Clear();
  // This body has 32 - 12 = 20 bytes, where the notice above had 228 - 12 = 216.
  DispatchCommand(MissedMessage(11, 0x72, 1650000001, false,
                                WholePacket(CMDG_FRIEND_REPLY_ANSWER, Body(RequestAck(0, 0)))),
                  1);
  ASSERT_TRUE(main.window().WaitFor(kMsgServerNotice, kNoticeMessageId));
  EXPECT_FALSE(main.window().Find(kMsgFriendPacket));
}

TEST_F(FriendRoutines, ValidationTypesFeedTheCacheAndThePendingAddition) {
  FriendPendingState& state = FriendPendingState::Instance();
  // The contact's validation type must be known before it can be added, so a search for it goes
  // out first: kind 2, one id.
  AddPendingContactQuery(kContact);
  auto sent = TakeSent({CMDG_CONTACT_SEARCH});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, U32s({2, 1, kContact}));

  // Two pairs: cached, but the pending addition waits for an answer about its contact alone.
  OnValidateTypes(MessageCopy(CMDG_CONTACT_SEARCH_ANSWER, U32s({2, 2, kContact, 1, 1003, 2})));
  EXPECT_EQ(state.validationTypes,
            (std::map<std::uint32_t, std::uint32_t>{{kContact, 1}, {1003, 2}}));
  EXPECT_TRUE(TakeSent().empty());
  // Another query kind, or a cut list, changes nothing.
  OnValidateTypes(MessageCopy(CMDG_CONTACT_SEARCH_ANSWER, U32s({1, 1, kContact, 3})));
  // The list promises two pairs but the second has no type. The whole answer is dropped, so the
  // complete first pair does not change the cached 1 to 3.
  OnValidateTypes(MessageCopy(CMDG_CONTACT_SEARCH_ANSWER, U32s({2, 2, kContact, 3, 1003})));
  EXPECT_EQ(state.validationTypes[kContact], 1u);

  // One pair about the waiting contact ends the wait, and type 3 lets the request go out at once.
  OnValidateTypes(MessageCopy(CMDG_CONTACT_SEARCH_ANSWER, U32s({2, 1, kContact, 3})));
  EXPECT_TRUE(state.pendingValidation.empty());
  sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, CMDG_FRIEND_REQUEST);
  // The first four bytes are the transaction number, which the test cannot know. Group 0 and an
  // empty message follow: 193 bytes of text field and 3 of padding.
  EXPECT_EQ(std::vector<std::uint8_t>(sent[0].body.begin() + 4, sent[0].body.end()),
            Cat({U32s({kContact, 0}), Text("", 196)}));
  // The two accepted answers each redrew the search list; the two rejected ones did not.
  EXPECT_EQ(windows.searchRedraws, 2);

  // Type 2 asks for a verification message first.
  AddPendingContactQuery(1003);
  // Takes the search query out of the queue, so the check after the answer sees only what the
  // answer caused.
  TakeSent({CMDG_CONTACT_SEARCH});
  OnValidateTypes(MessageCopy(CMDG_CONTACT_SEARCH_ANSWER, U32s({2, 1, 1003, 2})));
  EXPECT_TRUE(TakeSent().empty());
  ASSERT_EQ(windows.events.size(), 1u);
  EXPECT_EQ(windows.events[0].type, 10u);
}

TEST_F(FriendRoutines, MoveAnswerAppliesThePendingMoveAndResynchronises) {
  account.Exec(u"insert into contact(id,type) values(1003,2)"_qs);
  // A waiting move is kept under its transaction number: the target group first, then the
  // contacts.
  FriendPendingState::Instance().pendingMoves[21] = {6, kContact, 1003};
  OnMoveFriendAck(
      FixedCopy(CMDG_FRIEND_MOVE_ANSWER, Cat({U32s({21}), U16s({0, 0}), U32s({900})}), 24));
  EXPECT_EQ(Grouping(kContact), 6);
  EXPECT_EQ(Grouping(1003), 6);
  EXPECT_EQ(windows.refreshed, (std::vector<std::uint32_t>{kContact, 1003}));
  EXPECT_TRUE(FriendPendingState::Instance().pendingMoves.empty());
  OnMoveFriendAck(
      FixedCopy(CMDG_FRIEND_MOVE_ANSWER, Cat({U32s({22}), U16s({3, 0}), U32s({900})}), 24));
  // The second answer, with result 3 and a number nothing waits under, asks for a
  // resynchronisation too, one for each answer.
  EXPECT_EQ(windows.syncRequests, 2);
}

TEST_F(FriendRoutines, NewGroupReleasesTheOperationThatWaitedForIt) {
  // Number 5 is used by an answer and a move at once, to show which goes first. The move and
  // request entries start with 0, where the new group's id will go.
  FriendPendingState& state = FriendPendingState::Instance();
  state.pendingAnswers[5] = {42, 0, kContact};
  state.pendingAnswerTexts[5] = u"welcome"_qs;
  state.pendingMoves[5] = {0, 1003};
  state.pendingRequests[6] = {0, 1004};
  state.pendingRequestTexts[6] = u"hello"_qs;
  state.pendingMoves[7] = {0, 1003, 1005};

  ContinuePendingFriendOperation(2, 5, 9);  // the group was not made
  EXPECT_TRUE(TakeSent().empty());

  // Arguments are the result, the number the group was requested under and the new group's id. The
  // waiting answer goes out with group 9 in place.
  ContinuePendingFriendOperation(0, 5, 9);
  auto sent = TakeSent({CMDG_FRIEND_MOVE});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, CMDG_FRIEND_REPLY);
  EXPECT_EQ(std::vector<std::uint8_t>(sent[0].body.begin() + 4, sent[0].body.begin() + 18),
            Cat({U32s({kContact, 42, 9}), U16s({0})}));
  // The text starts at 18, after the transaction number, three more numbers and the 16-bit answer:
  // 4 + 12 + 2.
  EXPECT_EQ(sent[0].body[18], 'w');
  EXPECT_EQ(state.pendingMoves.count(5), 1u);  // the move under the same number waits on

  // Result 1 releases the waiting operation just as 0 does; only 2, above, left it waiting.
  ContinuePendingFriendOperation(1, 6, 10);
  sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, CMDG_FRIEND_REQUEST);
  EXPECT_EQ(std::vector<std::uint8_t>(sent[0].body.begin() + 4, sent[0].body.begin() + 17),
            Cat({U32s({1004, 10}), Text("hello", 5)}));

  ContinuePendingFriendOperation(0, 7, 11);
  sent = TakeSent({CMDG_FRIEND_MOVE});
  ASSERT_EQ(sent.size(), 1u);
  // The move goes out under a new transaction number, and its entry is filed again under that
  // number with group 11 filled in. OnMoveFriendAck looks the move up by the number in the answer,
  // so leaving it under 7 would lose it.
  const std::uint32_t moveId = LoadU32BE(sent[0].body.data());
  EXPECT_EQ(std::vector<std::uint8_t>(sent[0].body.begin() + 4, sent[0].body.end()),
            U32s({11, 2, 1003, 1005}));
  EXPECT_EQ(state.pendingMoves.count(7), 0u);
  EXPECT_EQ(state.pendingMoves[moveId], (std::vector<std::uint32_t>{11, 1003, 1005}));
  EXPECT_TRUE(state.pendingRequests.empty());
  EXPECT_TRUE(state.pendingAnswerTexts.empty());
}

TEST_F(FriendRoutines, FriendSyncNoticeAsksForAResynchronisation) {
  std::optional<LPARAM> value;
  // The handler keeps lParam only where wParam is 1, so the value check also proves that wParam.
  main.window().Accept(kMsgResync, [&](RecordedMessage&, WPARAM w, LPARAM l) {
    if (w == 1) value = l;
  });
  // The first field decides: 1 posts nothing, while 3 posts a resynchronisation that carries the
  // number after it, 1234.
  OnFriendSyncNotice(FixedCopy(CMDG_SYNC_NOTICE, Cat({U16s({1, 0}), U32s({5})}), 20));
  OnFriendSyncNotice(FixedCopy(CMDG_SYNC_NOTICE, Cat({U16s({3, 0}), U32s({1234})}), 20));
  ASSERT_TRUE(main.window().WaitFor(kMsgResync));
  EXPECT_EQ(main.window().Count(kMsgResync), 1u);
  EXPECT_EQ(value, 1234);
}

// Each code raises one event whose flags depend on the code: 12 and 24 are handled but not stored,
// 16 and 41 are both, 30 is stored and answered, 10 and 17 are only stored. Code 26 alone shows a
// text, its own in place of the one passed in.
TEST(FriendFollowUps, ResultCodesSetTheVerificationFlags) {
  RecordingFriendWindows windows;
  struct Case {
    std::uint32_t code;
    bool store, handled, answered, show;
    QString text;
  };
  const QString passed = u"passed on"_qs;
  const std::vector<Case> cases = {
      {12, false, true, false, false, passed},
      {24, false, true, false, false, passed},
      {16, true, true, false, false, passed},
      {41, true, true, false, false, passed},
      {30, true, false, true, false, passed},
      {17, true, false, false, false, passed},
      {10, true, false, false, false, passed},
      {26, true, false, false, true, QStringLiteral("操作失败，对方好友数量已达上限。")},
  };
  for (const Case& c : cases) {
    windows.events.clear();
    ShowFriendLimitMessage(kContact, c.code, 3, 4, true, passed);
    ASSERT_EQ(windows.events.size(), 1u);
    const FriendVerifyEvent& event = windows.events[0];
    EXPECT_EQ(event.storeRequest, c.store) << c.code;
    EXPECT_EQ(event.handled, c.handled) << c.code;
    EXPECT_EQ(event.answered, c.answered) << c.code;
    EXPECT_EQ(event.showText, c.show) << c.code;
    EXPECT_EQ(event.text, c.text) << c.code;
    EXPECT_EQ(event.requestId, 3u);
  }
}

TEST(FriendFollowUps, ValidationTypeDecidesHowAFriendIsAdded) {
  RecordingFriendWindows windows;
  // There is no fixture to empty the shared queue, and requests left from an earlier test would
  // upset the counts below.
  SendQueue.Clear();
  // Types 0 and 4 do nothing, 1 and 3 send a request at once, and 2 sends none but raises event
  // 10, which asks for a verification message.
  AddFriendByValidationType(kContact, 0);
  AddFriendByValidationType(kContact, 4);
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_TRUE(windows.events.empty());
  AddFriendByValidationType(kContact, 1);
  AddFriendByValidationType(kContact, 3);
  EXPECT_EQ(TakeSent().size(), 2u);
  AddFriendByValidationType(kContact, 2);
  ShowFriendVerifyCode51(kContact);
  ASSERT_EQ(windows.events.size(), 2u);
  EXPECT_EQ(windows.events[0].type, 10u);
  EXPECT_EQ(windows.events[1].type, 51u);
}

TEST(FriendFollowUps, AllowingTemporaryChatIsSentAndStored) {
  SignedInAccount account;
  // The old values 0 and 5 differ from what the call must write, so an untouched row would fail
  // the checks.
  account.Exec(
      u"insert into contactset(allow_temp_chat,friend_validate_type,update_time) "
      u"values(0,1,5)"_qs);
  SaveAllowTempChat(1);
  const auto sent = TakeSent({CMDG_PERSONAL_SETTINGS});
  ASSERT_EQ(sent.size(), 1u);
  // Past the transaction number both settings are sent, not just the changed one; the row holds 1
  // for friend_validate_type as well.
  EXPECT_EQ(std::vector<std::uint8_t>(sent[0].body.begin() + 4, sent[0].body.end()), U32s({1, 1}));
  const auto rows = account.Rows(u"select allow_temp_chat,update_time from contactset"_qs, 2);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], 1);
  // No server answer is applied here, so the new value and the later time come from the call
  // itself.
  EXPECT_GT(rows[0][1], 5);
}
