/*
 * Checks how arriving messages become pending notices and unread message keys. A message is queued
 * with its peer or conversation, time, key and avatar; messages of one conversation share a notice
 * that counts them, while their distinct keys are listed per sender. Two mute lists, shared by the
 * whole process, decide whether a conversation may get a new notice. The known contacts supply the
 * avatar when a message brings none. A callback hears of new and rising notices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ContactSettings.h"
#include "KnownContacts.h"
#include "PendingNotices.h"

namespace {

// The mute lists outlive a test, so they are emptied both before and after each one.
class PendingNoticesTest : public ::testing::Test {
 protected:
  PendingNoticesTest() {
    NoHintList(0).clear();
    NoHintList(1).clear();
    // The second number is the avatar a notice takes when its message brings -1: 31 for peer 7.
    m_contacts.Add(7, 31);
    m_contacts.Add(8, 32);
    m_contacts.Add(500, 12);  // a group's own record
  }
  ~PendingNoticesTest() override {
    NoHintList(0).clear();
    NoHintList(1).clear();
  }

  KnownContacts m_contacts;
  PendingNotices m_pending;
};

// What one message of a conversation arrives as.
struct Arrival {
  int kind;  // 1 one-to-one, 2 group
  int id;    // peer or conversation id
  const char* key;
  // 0 marks a public group; any other creator makes it a multi-person conversation. Together with
  // chatId it tells apart conversations that arrive under the same id, such as 500.
  int creatorId = 0;
  int chatId = 0;
  // -1 leaves the choice to the known contacts. Peer 9 isn't known, so its notice keeps -1.
  int avatar = -1;
};

// What a notice of the list is expected to hold.
struct Expected {
  int kind;
  int senderId;
  const char* key;
  int count;
  int avatar;
};

TEST_F(PendingNoticesTest, CountsPerConversationNewestFirst) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> mutedPeople;
    std::vector<std::uint32_t> mutedGroups;
    std::vector<Arrival> arrivals;
    std::vector<Expected> notices;  // front first
    // The unread keys expected for each sender id, in the order they arrived.
    std::vector<std::pair<int, std::vector<const char*>>> unread;
  };
  // Count and unread keys differ on purpose: three messages with the key "1_10_1" count 3 but list
  // it once. For the arrivals 7, 8, 7 the notice of 7 ends in front with count 2 and its first
  // key, while both of its keys are unread. The group mute list holds chat ids and applies only
  // with creator 0, so muting 9 silences (0, 9) but not (3, 9).
  const Case cases[] = {
      {"three messages from one peer make one notice with count 3, its key listed once",
       {},
       {},
       {{1, 7, "1_10_1"}, {1, 7, "1_10_1"}, {1, 7, "1_10_1"}},
       {{1, 7, "1_10_1", 3, 31}},
       {{7, {"1_10_1"}}}},
      {"the latest conversation moves to the front and keeps its first key",
       {},
       {},
       {{1, 7, "1_10_1"}, {1, 8, "1_20_2", 0, 0, 4}, {1, 7, "1_30_3"}},
       {{1, 7, "1_10_1", 2, 31}, {1, 8, "1_20_2", 1, 4}},
       {{7, {"1_10_1", "1_30_3"}}, {8, {"1_20_2"}}}},
      {"a muted peer gets no notice and no unread key",
       {7},
       {},
       {{1, 7, "1_10_1"}, {1, 8, "1_20_2"}},
       {{1, 8, "1_20_2", 1, 32}},
       {{7, {}}, {8, {"1_20_2"}}}},
      {"an empty key changes nothing", {}, {}, {{1, 7, ""}, {2, 500, "", 0, 9}}, {}, {{7, {}}}},
      {"group conversations are told apart by creator and chat id",
       {},
       {},
       {{2, 500, "1_10_1", 0, 9}, {2, 500, "1_20_2", 3, 9}, {2, 500, "1_10_1", 0, 9}},
       {{2, 500, "1_10_1", 2, 12}, {2, 500, "1_20_2", 1, 12}},
       {{500, {"1_10_1", "1_20_2"}}}},
      {"a muted public group is silent, a muted chat id of a multi-person conversation is not",
       {},
       {9},
       {{2, 500, "1_10_1", 0, 9}, {2, 500, "1_20_2", 3, 9}},
       {{2, 500, "1_20_2", 1, 12}},
       {{500, {"1_20_2"}}}},
      {"a one-to-one peer and a group with the same number are separate notices",
       {},
       {},
       {{1, 9, "1_10_1"}, {2, 500, "1_20_2", 0, 9}},
       {{2, 500, "1_20_2", 1, 12}, {1, 9, "1_10_1", 1, -1}},
       {{9, {"1_10_1"}}, {500, {"1_20_2"}}}},
  };
  for (const Case& c : cases) {
    // A new object for every case, so no notice is carried over; the assignments below replace the
    // mute lists of the case before.
    PendingNotices pending;
    NoHintList(0) = c.mutedPeople;
    NoHintList(1) = c.mutedGroups;
    std::int64_t time = 1000;
    for (const Arrival& a : c.arrivals) {
      const QString key = QString::fromLatin1(a.key);
      if (a.kind == 1) {
        pending.QueueSingleChatNotice(a.id, ++time, key, a.avatar);
      } else {
        pending.QueueGroupChatNotice(a.id, ++time, key, a.creatorId, a.chatId, a.avatar);
      }
    }
    // An ASSERT, because the loop below indexes both lists with the same position.
    ASSERT_EQ(pending.Notices().size(), c.notices.size()) << c.name;
    for (std::size_t i = 0; i < c.notices.size(); ++i) {
      const PendingNotice& got = pending.Notices()[i];
      const Expected& want = c.notices[i];
      EXPECT_EQ(got.kind, want.kind) << c.name << " #" << i;
      EXPECT_EQ(got.senderId, want.senderId) << c.name << " #" << i;
      EXPECT_EQ(got.key, QString::fromLatin1(want.key)) << c.name << " #" << i;
      EXPECT_EQ(got.count, want.count) << c.name << " #" << i;
      EXPECT_EQ(got.avatarIndex, want.avatar) << c.name << " #" << i;
    }
    for (const auto& [id, keys] : c.unread) {
      QStringList want;
      for (const char* key : keys)
        want.append(QString::fromLatin1(key));
      EXPECT_EQ(pending.UnreadKeys(id), want) << c.name << " id " << id;
    }
  }
}

// Muting stops new notices, not one that is already pending: the second message raises the count
// to 2, but its key "k2" isn't listed as unread.
TEST_F(PendingNoticesTest, ANoticeOfAMutedPeerStillCounts) {
  m_pending.QueueSingleChatNotice(7, 1, QStringLiteral("k1"), -1);
  NoHintList(0) = {7};
  m_pending.QueueSingleChatNotice(7, 2, QStringLiteral("k2"), -1);
  ASSERT_EQ(m_pending.Notices().size(), 1u);
  EXPECT_EQ(m_pending.Notices().front().count, 2);
  EXPECT_EQ(m_pending.Notices().front().key, QStringLiteral("k1"));
  EXPECT_EQ(m_pending.UnreadKeys(7), QStringList{QStringLiteral("k1")});
}

TEST_F(PendingNoticesTest, AGroupNoticeKeepsItsConversationAndTime) {
  // The time is too large for 32 bits, so a narrowed field would show. The avatar 40 given with
  // the message wins over the 12 known for contact 500.
  m_pending.QueueGroupChatNotice(500, 1234567890123, QStringLiteral("k"), 3, 9, 40);
  ASSERT_EQ(m_pending.Notices().size(), 1u);
  const PendingNotice& notice = m_pending.Notices().front();
  EXPECT_EQ(notice.creatorId, 3);
  EXPECT_EQ(notice.chatId, 9);
  EXPECT_EQ(notice.time, 1234567890123);
  EXPECT_EQ(notice.avatarIndex, 40);
  EXPECT_TRUE(notice.title.isEmpty());
  // A one-to-one notice carries no conversation.
  m_pending.AddPendingNotice(1, 7, 3, 5, QStringLiteral("k1"), 9, 3, QStringLiteral("Ann"));
  // The 9 and 3 were passed in but don't apply to kind 1, so both fields stay 0.
  EXPECT_EQ(m_pending.Notices().front().chatId, 0);
  EXPECT_EQ(m_pending.Notices().front().creatorId, 0);
  EXPECT_EQ(m_pending.Notices().front().title, QStringLiteral("Ann"));
}

// The watchers of the notices hear of every notice that becomes pending or rises with a new
// message, not only of the first: a conversation's notice behind another kind's wakes the
// flashing of the contact panes too.
TEST_F(PendingNoticesTest, EveryNewOrRisingNoticeIsReportedAndTellsWhetherItIsTheFirst) {
  std::vector<bool> heard;
  m_pending.SetOnNewNotice([&heard](bool first) { heard.push_back(first); });
  EXPECT_FALSE(m_pending.HasUnreadKeys());
  // A notice of kind 3 is reported like the others but adds no unread key, as those belong to
  // conversations.
  m_pending.AddPendingNotice(3, 0, 0, 1, QStringLiteral("好友验证消息"), 0, 0, QString());
  EXPECT_FALSE(m_pending.HasUnreadKeys());
  m_pending.QueueSingleChatNotice(7, 2, QStringLiteral("k1"), -1);
  EXPECT_TRUE(m_pending.HasUnreadKeys());
  m_pending.QueueSingleChatNotice(7, 3, QStringLiteral("k1"), -1);
  // The kind 3 notice was first when it came, hence true. The conversation's notice stays behind
  // it, so both its arrival and its rise report false.
  EXPECT_EQ(heard, (std::vector<bool>{true, false, false}));
  // Removes the key without naming the peer; it was the only one, although two messages had
  // brought it.
  m_pending.RemoveUnreadKey(QStringLiteral("k1"));
  EXPECT_FALSE(m_pending.HasUnreadKeys());
}

}  // namespace
