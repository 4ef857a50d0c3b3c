// Deleting history from the message manager over the history fixture's database: what a
// row and what a node within a span take away, the categories that must spare each other,
// and a delete that fails changing nothing.

#include <gtest/gtest.h>

#include "HistoryDeletes.h"
#include "HistoryFixture.h"
#include "HistoryKind.h"
#include "StatementSupport.h"

namespace {

using namespace HistoryIds;

class HistoryDeletesTest : public HistoryFixture {
 protected:
  std::int64_t Count(const QString& sql, const SqlParams& params = {}) {
    return QueryInt64OnPath(MainDatabasePath(), sql, params);
  }
  std::int64_t SinglesWith(std::int32_t id) {
    return Count(u"SELECT count(*) FROM singlelog WHERE sender=? OR recver=?"_qs, {id, id});
  }
};

TEST_F(HistoryDeletesTest, ARowTakesItsWholeConversationWhateverTheTime) {
  // Bob's messages span 41 minutes; the row's delete has no time limit.
  HistoryRecord bob;
  bob.kind = HistoryKind::kSingle;
  bob.id = kBob;
  const std::int64_t before = Count(u"SELECT count(*) FROM singlelog"_qs);
  ASSERT_TRUE(HistoryDeletes::DeleteRow(MainDatabasePath(), bob, kBob));
  EXPECT_EQ(SinglesWith(kBob), 0);
  EXPECT_EQ(Count(u"SELECT count(*) FROM singlelog"_qs), before - 41);
  // A visitor row takes the visitor's conversation and notices.
  HistoryRecord visitor;
  visitor.kind = HistoryKind::kVisitorWeb;
  visitor.id = kWebVisitor;
  ASSERT_TRUE(HistoryDeletes::DeleteRow(MainDatabasePath(), visitor, kWebVisitor));
  EXPECT_EQ(Count(u"SELECT count(*) FROM singlelog WHERE (sender=? OR recver=?) AND "
                  u"chat_type<>1"_qs,
                  {kWebVisitor, kWebVisitor}),
            0);
  // A multi-person row takes the conversation and its messages.
  HistoryRecord multi;
  multi.kind = HistoryKind::kMultiPerson;
  multi.id = kMultiLog;
  ASSERT_TRUE(HistoryDeletes::DeleteRow(MainDatabasePath(), multi, kMultiLog));
  EXPECT_EQ(Count(u"SELECT count(*) FROM multilog WHERE id=?"_qs, {kMultiLog}), 0);
  EXPECT_EQ(Count(u"SELECT count(*) FROM multilogatt WHERE multilog_id=?"_qs, {kMultiLog}), 0);
  EXPECT_EQ(Count(u"SELECT count(*) FROM multilogatt WHERE multilog_id=?"_qs, {kGroupLog}), 25);
}

TEST_F(HistoryDeletesTest, TheRowPartnerIsTheOtherPersonOrTheVisitor) {
  const auto visitor = [](std::int32_t id) { return id >= 5000; };
  struct Case {
    int kind;
    std::int32_t id, sender, expected;
  };
  const Case cases[] = {
      {HistoryKind::kSingle, kBob, kOwn, kBob},
      {HistoryKind::kSingle, kOwn, kBob, kBob},
      {HistoryKind::kVisitorApp, kAppVisitor, kOwn, kAppVisitor},
      {HistoryKind::kVisitorApp, kOwn, kAppVisitor, kAppVisitor},
      {HistoryKind::kVisitorWeb, kBob, kWebVisitor, kWebVisitor},
  };
  for (const Case& c : cases) {
    HistoryRecord record;
    record.kind = c.kind;
    record.id = c.id;
    record.sender = c.sender;
    EXPECT_EQ(HistoryDeletes::RowPartner(record, kOwn, visitor), c.expected) << c.kind << " " << c.id;
  }
}

TEST_F(HistoryDeletesTest, CategoryRangesSpareTheOtherCategories) {
  const std::int64_t visitorRows =
      Count(u"SELECT count(*) FROM singlelog WHERE sender IN (SELECT id FROM visitor) OR recver "
            u"IN (SELECT id FROM visitor)"_qs);
  ASSERT_GT(visitorRows, 0);
  // The one-to-one category leaves every visitor's rows, notices included.
  ASSERT_TRUE(HistoryDeletes::DeleteNodeRange(MainDatabasePath(), HistoryKind::kSingle, -1, {}));
  EXPECT_EQ(Count(u"SELECT count(*) FROM singlelog"_qs), visitorRows);
  // The 企业APP category takes visitors of types 3 and 4, and no others.
  const std::int64_t web = SinglesWith(kWebVisitor);
  ASSERT_TRUE(HistoryDeletes::DeleteNodeRange(MainDatabasePath(), HistoryKind::kVisitorApp, -1, {}));
  EXPECT_EQ(SinglesWith(kAppVisitor), 0);
  EXPECT_EQ(SinglesWith(kAppVisitor4), 0);
  EXPECT_EQ(SinglesWith(kWebVisitor), web);
  EXPECT_GT(SinglesWith(kWeChatVisitor), 0);
}

TEST_F(HistoryDeletesTest, APartnerRangeTakesOnlyItsSpan) {
  const std::vector<StoredMessage> bob = Singles([](const StoredMessage& m) {
    return (m.sender == kBob || m.receiver == kBob) && m.chatType != 0;
  });
  ASSERT_EQ(bob.size(), 41u);
  const HistoryTimeRange span{bob[10].time, bob[19].time};
  ASSERT_TRUE(HistoryDeletes::DeleteNodeRange(MainDatabasePath(), HistoryKind::kSingle, kBob, span));
  EXPECT_EQ(SinglesWith(kBob), 31);
  EXPECT_EQ(Count(u"SELECT count(*) FROM singlelog WHERE (sender=? OR recver=?) AND logtime "
                  u"BETWEEN ? AND ?"_qs,
                  {kBob, kBob, *span.from, *span.to}),
            0);
  // Files and broadcasts of one sender, up to a time.
  ASSERT_TRUE(HistoryDeletes::DeleteNodeRange(MainDatabasePath(), HistoryKind::kFile, kBob,
                                              {std::nullopt, kBaseTime + 1000000}));
  EXPECT_EQ(Count(u"SELECT count(*) FROM filelognew WHERE sender=?"_qs, {kBob}), 0);
  EXPECT_EQ(Count(u"SELECT count(*) FROM filelognew WHERE sender=?"_qs, {kOwn}), 3);
}

TEST_F(HistoryDeletesTest, AMultiPersonRangeTakesMessagesThenTheEmptiedConversations) {
  const std::vector<StoredMessage> multi =
      Multis([](const StoredMessage& m) { return m.multiLogId == kMultiLog; });
  // Half the conversation's messages: it stays with the rest.
  ASSERT_TRUE(HistoryDeletes::DeleteNodeRange(MainDatabasePath(), HistoryKind::kMultiPerson, -1,
                                              {std::nullopt, multi[14].time}));
  EXPECT_EQ(Count(u"SELECT count(*) FROM multilogatt WHERE multilog_id=?"_qs, {kMultiLog}), 15);
  EXPECT_EQ(Count(u"SELECT count(*) FROM multilog WHERE id=?"_qs, {kMultiLog}), 1);
  // The rest: the conversation goes too; the group (created by nobody) keeps everything.
  ASSERT_TRUE(HistoryDeletes::DeleteNodeRange(MainDatabasePath(), HistoryKind::kMultiPerson, -1, {}));
  EXPECT_EQ(Count(u"SELECT count(*) FROM multilog WHERE id=?"_qs, {kMultiLog}), 0);
  EXPECT_EQ(Count(u"SELECT count(*) FROM multilog WHERE id=?"_qs, {kGroupLog}), 1);
  EXPECT_EQ(Count(u"SELECT count(*) FROM multilogatt WHERE multilog_id=?"_qs, {kGroupLog}), 25);
}

TEST_F(HistoryDeletesTest, AFailingStatementChangesNothing) {
  // The messages' table is gone: the conversation's row must stay with its failed delete.
  Exec(u"ALTER TABLE multilogatt RENAME TO multilogatt_away"_qs);
  HistoryRecord multi;
  multi.kind = HistoryKind::kMultiPerson;
  multi.id = kMultiLog;
  EXPECT_FALSE(HistoryDeletes::DeleteRow(MainDatabasePath(), multi, kMultiLog));
  EXPECT_EQ(Count(u"SELECT count(*) FROM multilog WHERE id=?"_qs, {kMultiLog}), 1);
  EXPECT_FALSE(HistoryDeletes::DeleteNodeRange(MainDatabasePath(), HistoryKind::kMultiPerson, -1, {}));
  EXPECT_EQ(Count(u"SELECT count(*) FROM multilog"_qs), 2);
  Exec(u"ALTER TABLE multilogatt_away RENAME TO multilogatt"_qs);
}

}  // namespace
