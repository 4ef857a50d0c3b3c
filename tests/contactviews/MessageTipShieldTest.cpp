// Blocking and unblocking message tips: the question, request 166 and the local lists, and
// which entries and rows name a target.

#include <gtest/gtest.h>

#include "ContactSettings.h"
#include "ContactStatements.h"
#include "QueuedRequests.h"
#include "RecordingPaneDialogs.h"
#include "SignedInAccount.h"
#include "contactviews/panes/MessageTipShield.h"

TEST(MessageTipShield, BlockingAndUnblockingPersonsAndGroups) {
  SignedInAccount account;
  SendQueue.Clear();
  // The lists are global, 0 for persons and 1 for groups; entries from other tests would spoil the
  // checks.
  NoHintList(0).clear();
  NoHintList(1).clear();
  RecordingPaneDialogs dialogs;
  struct Case {
    const char* what;
    TipShieldTarget target;
    bool block;
    const char* question;
    std::uint32_t operation;
    bool mutedAfter;
  };
  // Order matters, as the cases share the lists: each unblock needs the block before it.
  // Operations are 0 and 1 for blocking a person and a group, 2 and 3 for unblocking them.
  const Case cases[] = {
      {"block a person", {false, 1002}, true, "您是否确认屏蔽该联系人的消息提示？", 0, true},
      {"block a group", {true, 10001}, true, "您是否确认屏蔽该群的消息提示？", 1, true},
      {"unblock a person", {false, 1002}, false, "您是否确认取消对该联系人的屏蔽？", 2, false},
      {"unblock a group", {true, 10001}, false, "您是否确认取消对该群会话的屏蔽？", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(ToggleMessageTipShield(dialogs, nullptr, c.target, c.block));
    EXPECT_EQ(dialogs.TakeShown(),
              QStringList{QStringLiteral("提示|") + QString::fromUtf8(c.question)});
    // Taking the packets empties the queue, so each case sees its own request.
    const JoinedParts sent = JoinParts(TakeQueuedPackets());
    EXPECT_EQ(sent.command, CMDG_NO_HINT_CHANGE);
    // The first four bytes are skipped; the rest is operation, 1 and the target's id, so 3, 1,
    // 10001 for the last case.
    EXPECT_EQ(std::vector<std::uint8_t>(sent.data.begin() + 4, sent.data.end()),
              BigEndian({c.operation, 1, c.target.id}));
    EXPECT_EQ(IsMessageNoHint(c.target.group ? 1 : 0, c.target.id), c.mutedAfter);
  }
  // Cancelled, or nothing to block: nothing is sent.
  dialogs.answers = {2};
  // Answer 2 refuses the question, so 1002 stays unblocked, as the third case left it.
  EXPECT_FALSE(ToggleMessageTipShield(dialogs, nullptr, {false, 1002}, true));
  EXPECT_FALSE(ToggleMessageTipShield(dialogs, nullptr, {}, true));
  EXPECT_TRUE(TakeQueuedPackets().empty());
  EXPECT_FALSE(IsMessageNoHint(0, 1002));
}

TEST(MessageTipShield, TargetsOfEntriesAndRows) {
  SignedInAccount account;
  PublicGroupInfo group;
  group.sid = 10007;
  group.member = QStringLiteral("1001");
  group.is_del = 1;
  const std::int32_t local = InsertPublicGroup(group);
  ContactInfo groupRow;
  // The row holds the local number from the insert, while the target must name the group by its
  // sid, 10007. Neither row sets a type, so the id alone tells group from person.
  groupRow.m_nId = local;
  ContactInfo person;
  person.m_nId = 5005;
  struct Case {
    const char* what;
    TipShieldTarget target;
    bool group;
    std::uint32_t id;
  };
  // A multi-person entry gives id 0, which means no target.
  const Case cases[] = {
      {"a one-to-one entry", TipShieldTargetOf(RecentChatRecord{.m_nType = 0, .m_nFromId = 7}),
       false, 7},
      {"a group entry", TipShieldTargetOf(RecentChatRecord{.m_nType = 2, .m_nChatId = 10007}), true,
       10007},
      {"a multi-person entry", TipShieldTargetOf(RecentChatRecord{.m_nType = 1, .m_nChatId = 9}),
       false, 0},
      {"a group row", TipShieldTargetOf(groupRow), true, 10007},
      {"a person row", TipShieldTargetOf(person), false, 5005},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.target.group, c.group) << c.what;
    EXPECT_EQ(c.target.id, c.id) << c.what;
  }
}
