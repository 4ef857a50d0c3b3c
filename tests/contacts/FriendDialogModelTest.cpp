// The friend dialog's type table, the wording of friend-verification records, the requests
// each button sends and the tray pop-up's ticks.

#include <gtest/gtest.h>

#include <QString>

#include <set>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ContactDirectory.h"
#include "ContactDlgModel.h"
#include "ContactDlgTypes.h"
#include "ContactInfo.h"
#include "FriendPendingState.h"
#include "QueuedRequests.h"

namespace {

constexpr std::int32_t kFriend = 1002;

// Bob, with a name that carries quotes; every other id is unknown (its name the decimal id).
class Directory : public ContactDirectory {
 public:
  // Registers itself for its own lifetime, so a test needs a live local Directory while names are
  // looked up. The destructor registers null, which keeps a dead object from staying behind for
  // later tests.
  Directory() { Register(this); }
  ~Directory() override { Register(nullptr); }
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    info.m_nId = id == kFriend ? id : -1;
    info.m_strName = id == kFriend ? QStringLiteral("Bob \"B\" 张") : QString::number(id);
  }
};

// Reduces an entry to the set of elements it shows, so that one comparison catches both a missing
// element and an extra one. The five header elements are left out because they are checked
// separately for each type.
std::set<int> Shown(const ContactDlgType& entry) {
  std::set<int> shown;
  for (int id : {kContactLabel, kContactMessage, kContactFirst, kContactSecond, kContactSettings,
                 kContactCheck, kContactAccept}) {
    if (entry.Shows(id)) shown.insert(id);
  }
  return shown;
}

}  // namespace

// Pins the whole type table row by row. An empty button text goes with a button that is absent
// from the shown set: type 11 has no first text and shows only kContactSecond. The icon is -1 for
// types 10, 30 and 51.
TEST(FriendDialogTypes, EveryTypeHasItsTitleTextsButtonsElementsAndSize) {
  constexpr int M = kContactMessage;
  struct Row {
    int type;
    const char* title;
    const char* message;
    const char* first;
    const char* second;
    std::set<int> shown;  // beyond the header
    QSize size;
    int icon;
  };
  const Row rows[] = {
      {10, "添加联系人", "", "添加", "取消", {kContactLabel, kContactFirst, kContactSecond},
       {350, 265}, -1},
      {11, "添加联系人", "您的添加联系人请求已经发送成功，正在等待对方确认。", "", "完成",
       {M, kContactSecond}, {350, 185}, 64},
      {12, "添加联系人", "对方已经是您的好友，不能重复添加。", "完成", "发起会话",
       {M, kContactFirst, kContactSecond}, {350, 185}, 32},
      {13, "添加联系人", "对方已经通过您的好友验证！", "完成", "发起会话",
       {M, kContactFirst, kContactSecond}, {350, 185}, 64},
      {14, "添加联系人", "您已接受其添加您为好友的请求并添加其为好友！", "完成", "发起会话",
       {M, kContactFirst, kContactSecond}, {350, 185}, 64},
      {15, "添加联系人", "已添加您为好友！", "完成", "发起会话",
       {M, kContactFirst, kContactSecond}, {350, 185}, 64},
      {16, "添加联系人", "接受了您的添加请求并添加您为好友！", "完成", "发起会话",
       {M, kContactFirst, kContactSecond}, {350, 185}, 64},
      {20, "提示", "对方接受了您的添加好友请求！", "发起会话", "确定",
       {M, kContactFirst, kContactSecond}, {350, 185}, 64},
      {21, "提示", "对方拒绝您添加好友的请求！", "", "确定", {M, kContactSecond}, {350, 185}, 32},
      {22, "提示", "您已接受其添加好友的请求！", "", "", {M}, {310, 150}, 64},
      {23, "提示", "您已拒绝其添加好友的请求！", "", "", {M}, {310, 150}, 32},
      {24, "提示", "对方帐号被禁用！", "", "", {M}, {310, 150}, 32},
      {28, "提示", "添加失败，您的好友数量已达上限。", "", "", {M}, {310, 150}, 32},
      {30, "好友验证", "", "", "忽略", {kContactLabel, M, kContactSecond, kContactAccept},
       {350, 195}, -1},
      {31, "好友验证", "对方已添加您为好友！", "加为好友", "关闭",
       {M, kContactFirst, kContactSecond, kContactSettings}, {350, 185}, 64},
      {41, "添加联系人", "您已同意并添加对方为好友。", "发起会话", "确定",
       {M, kContactFirst, kContactSecond}, {350, 185}, 64},
      {51, "删除联系人", "您确定要删除以下联系人吗？", "删除", "取消",
       {M, kContactFirst, kContactSecond, kContactCheck}, {315, 190}, -1},
  };
  // The trace prints the type number with a failure, since the expectations are the same lines for
  // every row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    const ContactDlgType& entry = ContactDlgTypeOf(row.type);
    EXPECT_EQ(entry.title, QString::fromUtf8(row.title));
    EXPECT_EQ(entry.message, QString::fromUtf8(row.message));
    EXPECT_EQ(entry.firstButton, QString::fromUtf8(row.first));
    EXPECT_EQ(entry.secondButton, QString::fromUtf8(row.second));
    EXPECT_EQ(Shown(entry), row.shown);
    EXPECT_EQ(entry.size, row.size);
    EXPECT_EQ(entry.statusIcon, row.icon);
    for (int header : {kContactClose, kContactTitle, kContactAvatar, kContactName,
                       kContactAccount})
      EXPECT_TRUE(entry.Shows(header));
  }
  // A type without an entry shows only its header, at the default size.
  const ContactDlgType& other = ContactDlgTypeOf(25);
  // The returned entry carries the number asked for, not that of some shared default type.
  EXPECT_EQ(other.type, 25);
  EXPECT_TRUE(Shown(other).empty());
  EXPECT_EQ(other.size, QSize(350, 185));
}

// The wording is compared to the character, including the space after the name, which type 14
// leaves out. Id 77 is unknown to Directory, so its text starts with the decimal id. Type 28 does
// not use the name at all. Type 25 has no wording of its own: with a request text only the
// appended line remains, starting with its line break, and without one the result is empty.
TEST(FriendDialogTypes, RecordTextsNameTheFriendAndAppendTheRequestText) {
  Directory directory;
  struct Case {
    int type;
    std::int32_t id;
    QString request;
    QString expected;
  } cases[] = {
      {13, kFriend, {}, QStringLiteral("Bob \"B\" 张 接受了您的添加好友请求")},
      {14, kFriend, {}, QStringLiteral("您已接受Bob \"B\" 张添加您为好友的请求并添加其为好友")},
      {30, kFriend, QStringLiteral("我是'小王' 😀"),
       QStringLiteral("Bob \"B\" 张 请求添加您为好友\n附加消息：我是'小王' 😀")},
      {21, 77, {}, QStringLiteral("77 拒绝了您的添加好友请求")},
      {28, kFriend, {}, QStringLiteral("添加失败，您的好友数量已达上限")},
      {25, kFriend, QStringLiteral("hi"), QStringLiteral("\n附加消息：hi")},
      {25, kFriend, {}, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(FriendResultText(c.type, c.id, c.request), c.expected);
  }
}

namespace {

using Sent = QueuedRequest;

// Taking empties the queue, so each call returns just what was queued since the previous one. The
// tests rely on this to tie requests to a single button press.
std::vector<Sent> TakeSent() {
  return TakeQueuedRequests();
}

// Reads a big-endian 32-bit value at a byte offset into the body. The caller must know that the
// body is long enough, so the tests first assert how many requests were sent.
std::uint32_t U32(const Sent& sent, std::size_t at) {
  return LoadU32BE(sent.body.data() + at);
}

QByteArray Field(const Sent& sent, std::size_t at) {
  return MessageField(sent, at);
}

}  // namespace

class FriendDialogModel : public ::testing::Test {
 protected:
  // The request queue and the pending state outlive a single test. Without this reset, requests
  // left by an earlier test would break the size checks, and an earlier filing would add a second
  // entry to pendingMoves.
  void SetUp() override {
    TakeSent();
    FriendPendingState::Instance() = FriendPendingState();
  }
};

// The text has leading and trailing blanks, both kinds of quotes, a line break and an emoji, so
// trimming, escaping or a narrower encoding would show up as a difference from its UTF-8 bytes.
// The same model is pressed three times, which shows that one press does not block the next.
TEST_F(FriendDialogModel, TheVerificationTextGoesOutAsTypedAndClosesAsDone) {
  const QString text = QStringLiteral("  \"引号\" 'quote'\n第二行 😀 ");
  CContactDlgModel model(kFriend, 10, 0, CContactDlgModel::kModeless);
  const auto outcome = model.PressButton(kContactFirst, text, false);
  EXPECT_EQ(outcome.close, CContactDlgModel::Close::Done);
  EXPECT_FALSE(outcome.openChat);
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, CMDG_FRIEND_REQUEST);
  EXPECT_EQ(U32(sent[0], 4), std::uint32_t{kFriend});
  EXPECT_EQ(U32(sent[0], 8), 0u);
  EXPECT_EQ(Field(sent[0], 12), text.toUtf8());

  // "取消" sends nothing; an empty text still sends the request.
  EXPECT_EQ(model.PressButton(kContactSecond, text, false).close,
            CContactDlgModel::Close::Cancelled);
  EXPECT_TRUE(TakeSent().empty());
  model.PressButton(kContactFirst, QString(), false);
  const auto empty = TakeSent();
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(Field(empty[0], 12), QByteArray());
}

// Each row presses one button on a fresh model and lists the commands expected in the queue, where
// an empty list means that nothing may be sent. Opening the conversation and sending a request
// never occur together in these rows. The last row ticks the check box and then cancels, so the
// tick alone must not delete anyone.
TEST_F(FriendDialogModel, ButtonsOfEachTypeSendTheirRequestOrOpenTheConversation) {
  struct Case {
    int type;
    int element;
    bool removeMe;
    std::vector<std::uint16_t> commands;
    bool openChat;
    bool done;
  } cases[] = {
      {12, kContactFirst, false, {}, false, false},
      {12, kContactSecond, false, {}, true, false},
      {16, kContactSecond, false, {}, true, false},
      {20, kContactFirst, false, {}, true, false},
      {20, kContactSecond, false, {CMDG_FRIEND_MOVE}, false, true},
      {21, kContactSecond, false, {}, false, false},
      {31, kContactFirst, false, {CMDG_FRIEND_REQUEST}, false, false},
      {31, kContactSecond, false, {}, false, false},
      {41, kContactFirst, false, {}, true, false},
      {41, kContactSecond, false, {CMDG_FRIEND_REPLY}, false, false},
      {51, kContactFirst, true, {CMDG_FRIEND_DELETE}, false, false},
      {51, kContactSecond, true, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " button " << c.element);
    CContactDlgModel model(kFriend, c.type, 77, CContactDlgModel::kModal);
    const auto outcome = model.PressButton(c.element, QStringLiteral("ignored"), c.removeMe);
    EXPECT_EQ(outcome.openChat, c.openChat);
    // Only Done is told apart here; the other ways of closing all count as false. Of these rows,
    // only the second button of type 20 closes as Done.
    EXPECT_EQ(outcome.close == CContactDlgModel::Close::Done, c.done);
    std::vector<std::uint16_t> commands;
    for (const Sent& sent : TakeSent())
      commands.push_back(sent.command);
    EXPECT_EQ(commands, c.commands);
  }
}

// Checks the body layout of three requests. The answer holds the friend id at offset 4, the
// model's third constructor argument (77) at 8, zero at 12 and a 16-bit answer at 16.
TEST_F(FriendDialogModel, RequestFieldsOfTheAnswerTheFilingAndTheDeletion) {
  CContactDlgModel answer(kFriend, 41, 77, CContactDlgModel::kModal);
  answer.PressButton(kContactSecond, {}, false);
  auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(U32(sent[0], 4), std::uint32_t{kFriend});
  EXPECT_EQ(U32(sent[0], 8), 77u);
  EXPECT_EQ(U32(sent[0], 12), 0u);
  // Zero is the same answer that kAcceptAndAdd sends, so the second button of type 41 accepts and
  // adds.
  EXPECT_EQ(LoadU16BE(sent[0].body.data() + 16), 0);

  CContactDlgModel filing(kFriend, 20, 0, CContactDlgModel::kModal);
  filing.PressButton(kContactSecond, {}, false);
  sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  // One part: its data (the transaction first) after the part header.
  const auto& moves = FriendPendingState::Instance().pendingMoves;
  // Pressing the button also records the move, keyed by the transaction number that went out at
  // offset 4. The key and the sent number must agree, or the entry could not be found again from
  // that number.
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves.begin()->first, U32(sent[0], 4));
  EXPECT_EQ(moves.begin()->second, (std::vector<std::uint32_t>{0, std::uint32_t{kFriend}}));

  // The check box ticked removes me from the friend's list too (flag 0); unticked flag 1.
  for (const bool removeMe : {true, false}) {
    CContactDlgModel deletion(kFriend, 51, 0, CContactDlgModel::kModal);
    deletion.PressButton(kContactFirst, {}, removeMe);
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(U32(sent[0], 4), std::uint32_t{kFriend});
    // The flag is the reverse of the tick: true is sent as 0 and false as 1.
    EXPECT_EQ(LoadU16BE(sent[0].body.data() + 8), removeMe ? 0 : 1);
  }
}

// Runs the three menu commands on type 30, each with a new model. The number 4242 must come back
// at offset 8, and the 16-bit value at offset 16 tells the answers apart: 0 for accept and add, 1
// for accept only, 2 for refuse.
TEST_F(FriendDialogModel, AcceptCommandsAnswerTheRequestWithTheirAnswer) {
  const std::pair<int, int> commands[] = {{kAcceptAndAdd, 0}, {kAcceptOnly, 1}, {kRefuse, 2}};
  for (const auto& [command, answer] : commands) {
    CContactDlgModel model(kFriend, 30, 4242, CContactDlgModel::kTrayPopup);
    EXPECT_TRUE(model.AcceptCommand(command));
    const auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, CMDG_FRIEND_REPLY);
    EXPECT_EQ(U32(sent[0], 8), 4242u);
    EXPECT_EQ(LoadU16BE(sent[0].body.data() + 16), answer);
  }
  CContactDlgModel model(kFriend, 30, 4242, CContactDlgModel::kTrayPopup);
  // A command other than those three is reported as not handled and must leave the queue empty.
  EXPECT_FALSE(model.AcceptCommand(50003));
  EXPECT_TRUE(TakeSent().empty());
}

// A tick stands for half a second, so 20 ticks make ten seconds. The argument says whether the
// cursor is over the pop-up. It is false for the first 20 ticks, which shows that an absent cursor
// does not close the pop-up early.
TEST(FriendDialogPopup, RepaintsOnTheThirdTickAndClosesAfterTenSecondsOnceTheCursorLeaves) {
  CContactDlgModel model(kFriend, 13, 0, CContactDlgModel::kTrayPopup);
  using Tick = CContactDlgModel::Tick;
  std::vector<Tick> first;
  for (int i = 0; i < 20; ++i)
    first.push_back(model.PopupTick(false));
  std::vector<Tick> expected(20, Tick::None);
  // Index 2 is the third tick, 1.5 seconds in, and the only one of the 20 that asks for a repaint.
  expected[2] = Tick::Repaint;
  EXPECT_EQ(first, expected);
  // From the 21st tick (10.5 s) on: stays while the cursor rests on it.
  EXPECT_EQ(model.PopupTick(true), Tick::None);
  EXPECT_EQ(model.PopupTick(true), Tick::None);
  // This is the 23rd tick. It closes at once, so the two ticks with the cursor inside only delayed
  // the closing and did not restart the ten seconds.
  EXPECT_EQ(model.PopupTick(false), Tick::Close);
}
