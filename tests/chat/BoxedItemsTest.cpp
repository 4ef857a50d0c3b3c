// What a conversation window replays of the items the message box kept for it, by item type,
// offer event and kind of conversation: the pending items with their texts, colours and times.

#include <gtest/gtest.h>

#include "BoxedItems.h"
#include "Colorref.h"
#include "TimeTexts.h"

namespace {

// The value is below 2^31 (2,147,483,648), so all of it fits in the low 32 bits: the tests expect
// 1,765,000,000 in word2 and 0 in word3.
constexpr std::int64_t kTime = 1'765'000'000;
constexpr std::int32_t kPeer = 5;
constexpr std::int32_t kMember = 7;
// Differs from the plain style in its fifth and sixth numbers (240,255 against 200,0), so a record
// that lost the item's own style and took the plain one fails the comparison.
const QString kStyle = QStringLiteral("0,0,0,0,240,255,宋体");

// One pending item as it must come out. In the cases below kind 0 is a header, 1 a notice, 2 a
// message body and 3 an automatic reply; extra is compared with extraText, which holds the style
// for kinds 2 and 3 and otherwise repeats the text.
struct Expected {
  std::int32_t kind;
  QString text;
  QString extra;
  COLORREF colour;
};

// One boxed item and the full list of records it must give, in order; a missing or surplus record
// fails as well as a wrong one.
struct Case {
  const char* what;
  bool oneToOne;
  MessageBoxWaitingItem item;
  std::vector<Expected> records;
};

// Taken from the formatter instead of being spelled out, so the expected texts don't fix the form
// of the time.
QString Time() { return FormatMessageTime(0, kTime); }

// The sender is dave (7) and the file plan.doc for every item. A one-to-one case still expects bob
// in its header, which shows that the name there comes from the conversation's peer and not from
// the item.
MessageBoxWaitingItem Item(std::int32_t type, std::int32_t subKind, const QString& content,
                           const QString& style = {}) {
  return {type, subKind, kMember, kTime, content, style, QStringLiteral("plan.doc")};
}

constexpr COLORREF kOrange = RGB(255, 102, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Most notices end with "\r\n" in the text but not in the extra text; the grey notice has no line
// end in either. A message body has its inner "\r\n" turned into "\n" and one "\r\n" added at the
// end. Offers made with the content "body" expect a composed sentence, so that word must not
// appear in the result.
std::vector<Case> Cases() {
  // What a message body must carry when its item came with an empty style.
  const QString plain = QStringLiteral("0,0,0,0,200,0,宋体");
  const QString peerHeader = QStringLiteral("bob  %1\r\n").arg(Time());
  const QString memberHeader = QStringLiteral("dave  %1\r\n").arg(Time());
  return {
      {"a grey notice stands as it is", true, Item(0, 1, QStringLiteral("对方已下线")),
       {{1, QStringLiteral("对方已下线"), QStringLiteral("对方已下线"), kOrange}}},
      {"a one-to-one message: the peer's header, then the body in its style", true,
       Item(1, 1, QStringLiteral("第一行\r\n第二行"), kStyle),
       {{0, peerHeader, peerHeader, kBlue},
        {2, QStringLiteral("第一行\n第二行\r\n"), kStyle, kBlue}}},
      {"a message without a style takes the plain one", true, Item(1, 1, QStringLiteral("嗨")),
       {{0, peerHeader, peerHeader, kBlue}, {2, QStringLiteral("嗨\r\n"), plain, kBlue}}},
      {"an automatic reply is a notice with its link", true,
       Item(5, 1, QStringLiteral("我在开会"), kStyle),
       {{0, peerHeader, peerHeader, kBlue}, {3, QStringLiteral("我在开会"), kStyle, kBlue}}},
      {"a group message names its own sender", false, Item(1, 1, QStringLiteral("收到"), kStyle),
       {{0, memberHeader, memberHeader, kBlue}, {2, QStringLiteral("收到\r\n"), kStyle, kBlue}}},
      {"a one-to-one file the user refused", true, Item(2, 2, QStringLiteral("body")),
       {{1, QStringLiteral("您在%1拒绝接收plan.doc文件，文件传输失败。\r\n").arg(Time()),
         QStringLiteral("您在%1拒绝接收plan.doc文件，文件传输失败。").arg(Time()), kOrange}}},
      {"a one-to-one folder the user refused", true, Item(3, 2, QStringLiteral("body")),
       {{1, QStringLiteral("您在%1拒绝接收plan.doc文件夹，文件夹传输失败。\r\n").arg(Time()),
         QStringLiteral("您在%1拒绝接收plan.doc文件夹，文件夹传输失败。").arg(Time()), kOrange}}},
      {"a one-to-one offline file keeps its body", true,
       Item(2, 5, QStringLiteral("对方给您发送了离线文件")),
       {{1, QStringLiteral("对方给您发送了离线文件\r\n"), QStringLiteral("对方给您发送了离线文件"),
         kOrange}}},
      {"a group file offered", false, Item(2, 1, QStringLiteral("body")),
       {{1, QStringLiteral("dave 在%1给您发送了“plan.doc”文件\r\n").arg(Time()),
         QStringLiteral("dave 在%1给您发送了“plan.doc”文件").arg(Time()), kOrange}}},
      {"a group offline file offered", false, Item(2, 5, QStringLiteral("body")),
       {{1, QStringLiteral("dave 在%1给您发送了“plan.doc”离线文件\r\n").arg(Time()),
         QStringLiteral("dave 在%1给您发送了“plan.doc”离线文件").arg(Time()), kOrange}}},
      {"a group folder offered", false, Item(3, 1, QStringLiteral("body")),
       {{1, QStringLiteral("dave 在%1给您发送了“plan.doc”文件夹\r\n").arg(Time()),
         QStringLiteral("dave 在%1给您发送了“plan.doc”文件夹").arg(Time()), kOrange}}},
      {"a group file the user refused keeps its body", false, Item(2, 2, QStringLiteral("已拒绝")),
       {{1, QStringLiteral("已拒绝\r\n"), QStringLiteral("已拒绝"), kOrange}}},
      {"an offer cancelled by its sender keeps its body", true, Item(2, 4, QStringLiteral("已取消")),
       {{1, QStringLiteral("已取消\r\n"), QStringLiteral("已取消"), kOrange}}},
      {"an orange notice", false, Item(4, 3, QStringLiteral("dave 加入了会话")),
       {{1, QStringLiteral("dave 加入了会话\r\n"), QStringLiteral("dave 加入了会话"), kOrange}}},
  };
}

// Each item is replayed alone, so a record can only come from the case being checked.
TEST(BoxedItemsTest, EachKindOfItemReplaysAsTheConversationShowsIt) {
  for (const Case& c : Cases()) {
    BoxedItemsFacts facts;
    facts.oneToOne = c.oneToOne;
    facts.peerId = kPeer;
    facts.pictureFolder = QStringLiteral("/home/u/recvpic");
    // An id that is neither bob's nor dave's gives an empty name, so a header built from a wrong
    // id doesn't match.
    facts.nameOf = [](std::int32_t id) {
      return id == kPeer ? QStringLiteral("bob") : id == kMember ? QStringLiteral("dave") : QString();
    };
    const std::vector<PendingChatItem> records = PendingItemsOfBox({c.item}, facts);
    // Stops before the loop, which indexes the expected records by the position of the actual
    // ones.
    ASSERT_EQ(records.size(), c.records.size()) << c.what;
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].kind, c.records[i].kind) << c.what << " " << i;
      EXPECT_EQ(records[i].text, c.records[i].text) << c.what << " " << i;
      EXPECT_EQ(records[i].extraText, c.records[i].extra) << c.what << " " << i;
      EXPECT_EQ(records[i].colour, c.records[i].colour) << c.what << " " << i;
      // The stored time rides along in the second and third words.
      EXPECT_EQ((std::int64_t{records[i].word3} << 32) | records[i].word2, kTime) << c.what;
    }
  }
}

TEST(BoxedItemsTest, PictureCodesOfABodyBecomeItemsInThePictureFolder) {
  BoxedItemsFacts facts;
  facts.peerId = kPeer;
  facts.pictureFolder = QStringLiteral("/home/u/recvpic");
  facts.nameOf = [](std::int32_t) { return QStringLiteral("bob"); };
  // Both messages go in one call; each gives a header and a body, so the bodies are records 1 and
  // 3.
  const std::vector<PendingChatItem> records = PendingItemsOfBox(
      {Item(1, 1, QStringLiteral("看[\\INSPICID:12]"), kStyle),
       Item(1, 1, QStringLiteral("[PIC]/etc/passwd[\\PIC]"), kStyle)},
      facts);
  ASSERT_EQ(records.size(), 4u);
  // The code 12 becomes the file 5_12: the peer's id, an underscore and the number, inside the
  // picture folder.
  EXPECT_EQ(records[1].text, QStringLiteral("看[PIC]/home/u/recvpic/5_12[\\PIC]\r\n"));
  // A picture item the sender typed does not name a file.
  EXPECT_NE(records[3].text, QStringLiteral("[PIC]/etc/passwd[\\PIC]\r\n"));
}

}  // namespace
