// A conversation's state before its window exists: its kind, its member ids and the items it
// keeps for the window, replayed once and in order.

#include <gtest/gtest.h>

#include "ChatConversation.h"

namespace {

// Checks the conversation object alone, with no window or fixture, so each test builds its own
// from a kind and the user's id. The member list holds the creator, then the chat id, then the
// others, and member queries skip those first two. Kept items are handed out for replay a single
// time but remain in the pending list.
TEST(ChatConversation, MembersStartAtTheThirdEntryWithoutTheUser) {
  ChatConversation chat(ChatKind::MultiPerson, 7);
  chat.SetSession(7, 1700000000, {7, 11, 12});
  EXPECT_EQ(chat.MemberIds(), (std::vector<std::int32_t>{7, 1700000000, 11, 12}));
  EXPECT_EQ(chat.Members(), (std::vector<std::int32_t>{11, 12}));
  // A list of the creator and the chat id only has no members, nor has a shorter one.
  chat.SetMemberIds({7, 1700000000});
  EXPECT_TRUE(chat.Members().empty());
  chat.SetMemberIds({7});
  EXPECT_TRUE(chat.Members().empty());
}

TEST(ChatConversation, OnlyAOneToOneConversationBecomesAVisitorConversation) {
  struct Case {
    ChatKind kind, after;
    std::int32_t type;
  } cases[] = {{ChatKind::OneToOne, ChatKind::Visitor, 2},
               {ChatKind::Visitor, ChatKind::Visitor, 4},
               {ChatKind::MultiPerson, ChatKind::MultiPerson, 0},
               {ChatKind::PublicGroup, ChatKind::PublicGroup, 0}};
  for (const Case& c : cases) {
    ChatConversation chat(c.kind, 1);
    // A 0 in the table means the type must stay unset, so those rows pass 3 to show that a real
    // type is ignored for the kinds that cannot change.
    chat.MarkVisitor(c.type == 0 ? 3 : c.type);
    EXPECT_EQ(chat.Kind(), c.after);
    EXPECT_EQ(chat.VisitorType(), c.type);
  }
}

TEST(ChatConversation, DefaultsOfANewConversation) {
  const ChatConversation chat(ChatKind::OneToOne, 1);
  // -1 rather than 0 is the starting value here and for the pending assist type.
  EXPECT_EQ(chat.MultiLogId(), -1);
  EXPECT_TRUE(chat.State().rightPanelShown);
  EXPECT_TRUE(chat.State().standalone);
  EXPECT_TRUE(chat.State().askOnTransfers);
  EXPECT_TRUE(chat.State().noTransferYet);
  EXPECT_FALSE(chat.State().created);
  EXPECT_EQ(chat.State().pendingAssistType, -1);
}

TEST(ChatConversation, KeptItemsReplayOnceInOrderAndStayKept) {
  ChatConversation chat(ChatKind::OneToOne, 1);
  chat.QueueOfflineMessage({PendingChatItem::kHeaderNotice, 0, QStringLiteral("一"), {}, 0});
  chat.QueueOfflineMessage(
      {PendingChatItem::kColouredNotice, 0, QStringLiteral("二"), {}, RGB(255, 102, 0)});
  chat.QueueOfflineMessage({PendingChatItem::kColouredNotice, 0, QStringLiteral("三"), {}, 0});
  const auto replay = chat.ItemsToReplay();
  ASSERT_EQ(replay.size(), 3u);
  EXPECT_EQ(replay[0].text, QStringLiteral("一"));
  EXPECT_EQ(replay[2].text, QStringLiteral("三"));
  // The header notice was queued with colour 0 yet comes out in a fixed blue at height 200, while
  // the coloured notice below keeps its own colour at height 180.
  EXPECT_EQ(PendingNoticeLook(replay[0]).colour, RGB(0, 110, 252));
  EXPECT_EQ(PendingNoticeLook(replay[0]).height, 200);
  EXPECT_EQ(PendingNoticeLook(replay[1]).colour, RGB(255, 102, 0));
  EXPECT_EQ(PendingNoticeLook(replay[1]).height, 180);
  // The second request yields nothing although all three items are still stored.
  EXPECT_TRUE(chat.ItemsToReplay().empty());
  EXPECT_EQ(chat.PendingItems().size(), 3u);
}

}  // namespace
