// The message box store: storing one-to-one, group and broadcast messages in memory and in
// msgbox.db, removing an entry in keep mode and entirely, messages read on another terminal,
// the counting of waiting items, join and leave notices, and loading a filled store again.

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "MessageBoxCountsForChat.h"
#include "MessageBoxFileOffers.h"
#include "MessageBoxStore.h"
#include "MsgBoxStatements.h"
#include "ReceivedMessage.h"
#include "RecordingBoxHost.h"
#include "SignedInAccount.h"
#include "Sqlite.h"

namespace {

using MemberChange = CMessageBoxStore::MemberChange;

// The braces fill MemberChange by position, and its order differs from this parameter list:
// selfJoined comes before selfJoinedMembers, and the 0 after them is the leaving member's id,
// which a join has no use for. Swapping two neighbouring ids here would still compile, so keep the
// order in step with the struct.
MemberChange Joined(std::int32_t creatorId, std::int32_t chatId, const QString& joinedIds,
                    const QString& selfJoinedMembers, bool selfJoined, std::int64_t time,
                    const QString& text) {
  return {MemberChange::Kind::Joined, creatorId, chatId, joinedIds, selfJoined,
          selfJoinedMembers,          0,         time,   text};
}

// A leave carries one member id, so the joined ids and the user's own member list stay empty and
// selfJoined is false. That id is what the store cuts out of the conversation's member list.
MemberChange Left(std::int32_t creatorId, std::int32_t chatId, std::int32_t memberId,
                  std::int64_t time, const QString& text) {
  return {MemberChange::Kind::Left, creatorId, chatId, {}, false, {}, memberId, time, text};
}

// Builds a message as the store receives it, with sender and receivers as text. The meaning of the
// receivers text depends on the kind: for kind 2 it names the conversation, as "1001,55,7,8" gives
// creator 1001 and chat 55. Without a serverId all eight id bytes are 0, and contentType 1 is an
// ordinary message.
ReceivedMessage Message(int kind, std::int32_t sender, QStringView receivers, QStringView content,
                        std::uint32_t time, std::int64_t serverId = 0, int contentType = 1) {
  ReceivedMessage message;
  message.kind = kind;
  message.sender = QString::number(sender);
  message.receivers = receivers.toString();
  message.content = content.toString();
  message.time = time;
  message.contentType = contentType;
  // The server id goes in lowest byte first: 77 gives 77 in byte 0 and zeros after it, and
  // 0x100000001 gives 1 in bytes 0 and 4. The cast to unsigned comes before the shift so that the
  // shift brings in zeros whatever the sign.
  for (int i = 0; i < 8; ++i)
    message.messageId[i] =
        static_cast<std::uint8_t>(static_cast<std::uint64_t>(serverId) >> (8 * i));
  return message;
}

// Each test drives one store and checks it twice: in memory through Entries and Items, and in
// msgbox.db through queries of its own. The two views differ on purpose in places, since file
// offers live in memory without a detail row.
class MessageBoxStoreTest : public ::testing::Test {
 protected:
  // Where the query finds no row the tests expect -1, so a missing conversation row can be told
  // from a stored 0.
  static std::int64_t Count(const QString& sql, std::initializer_list<SqlValue> params = {}) {
    return SignedInAccount::QueryInt(UserFolders::MsgboxDbPath(), sql, params);
  }
  static QString Text(const QString& sql, std::initializer_list<SqlValue> params = {}) {
    return SignedInAccount::QueryText(UserFolders::MsgboxDbPath(), sql, params);
  }
  // The stored detail types of a conversation row, in stored order.
  static QList<int> DetailTypes(const QString& table, std::int64_t rowId) {
    QList<int> types;
    CSqlite db;
    if (db.Open(UserFolders::MsgboxDbPath()) != 0 ||
        db.ExecuteQuery(
            QStringLiteral("select type from %1 where log_id=? order by rowid").arg(table),
            {rowId}) != 0)
      return types;
    // NextRow returns 0 as long as it stands on a row, the same value that means success for Open
    // and ExecuteQuery.
    while (db.NextRow() == 0)
      types.append(db.GetIntAt(0));
    return types;
  }
  // Every row of the three tables, in stored order, its fields joined.
  static QStringList StoredRows() {
    QStringList rows;
    CSqlite db;
    if (db.Open(UserFolders::MsgboxDbPath()) != 0) return rows;
    // The three results go into one list, main rows first, so a difference in any column or in the
    // order of details shows up as a different list. The row ids are part of the text, so two runs
    // match only if their conversation rows are also numbered alike.
    for (const char* sql :
         {"select id,type,count,log_from,log_to,subject,logtimestart,logtimeend,buildid,"
          "meetingid,bd_rtf,recvsid from msgboxmain order by id",
          "select log_id,log_from,log_to,style,content,logtime,type,recvsid from msgboxsingle "
          "order by rowid",
          "select log_id,log_from,log_to,style,content,logtime,type,recvsid from msgboxmulti "
          "order by rowid"}) {
      if (db.ExecuteQuery(QString::fromLatin1(sql)) != 0) return {};
      while (db.NextRow() == 0) {
        QStringList fields;
        // Twelve is the column count of the msgboxmain query; the detail queries have eight. The
        // surplus reads are the same for every detail row, so they do not affect a comparison of
        // two runs.
        for (int column = 0; column < 12; ++column)
          fields.append(db.GetTextAt(column));
        rows.append(fields.join(u'|'));
      }
    }
    return rows;
  }
  // A one-to-one row is found by its partner in log_from, and second is ignored; a group row needs
  // both creator (buildid) and chat id (meetingid). A broadcast cannot be looked up here, as
  // several rows may share its sender.
  std::int64_t RowOf(std::int32_t type, std::int32_t first, std::int32_t second = 0) {
    return type == 1
               ? Count(QStringLiteral("select id from msgboxmain where type=1 and log_from=?"),
                       {first})
               : Count(QStringLiteral("select id from msgboxmain where type=2 and buildid=? "
                                      "and meetingid=?"),
                       {first, second});
  }
  // Returns copies in the store's order, so a test may change the store afterwards and still read
  // them.
  std::vector<MsgBoxItem> ItemsOf(std::int32_t entryId) const {
    std::vector<MsgBoxItem> items;
    for (const MsgBoxItem& item : m_store.Items())
      if (item.entryId == entryId) items.push_back(item);
    return items;
  }

  SignedInAccount m_account;
  RecordingBoxHost m_host;
  CMessageBoxStore m_store{m_host};
  std::int64_t m_now = 1700000500;
  // Declared after m_store, which it works on. The callbacks give the signed-in user's id, a
  // display name made from an id (7 becomes 名7) and the time. The clock reads m_now at each call,
  // so a test moves time by changing that field.
  CMessageBoxFileOffers m_offers{m_store, [] { return 1000; },
                                 [](std::int32_t id) { return QStringLiteral("名%1").arg(id); },
                                 [this] { return m_now; }};
};

}  // namespace

TEST_F(MessageBoxStoreTest, AGroupMessageTakesItsConversationFromTheReceiversText) {
  ASSERT_TRUE(m_account.Ready());
  struct Case {
    const char16_t* receivers;
    std::int32_t creator;
    std::int32_t chat;
    // The expected member list: the ids after the chat id, then the sender, each with a comma.
    // "1001,55,7,8" from sender 9 gives "7,8,9,", and "1001,56" leaves only the sender, "9,". A
    // lone group id is kept as it is, without sender or comma.
    const char16_t* members;
  };
  // A public group names only its server id; one comma still names a chat id.
  for (const Case c : {Case{u"1001,55,7,8", 1001, 55, u"7,8,9,"}, Case{u"300", 0, 300, u"300"},
                       Case{u"1001,56", 1001, 56, u"9,"}}) {
    SCOPED_TRACE(QString::fromUtf16(c.receivers).toStdString());
    // The apostrophe in the content would end a quoted SQL text, so reading it back unchanged
    // shows that the content reaches the table whole.
    m_store.StoreMessageInBox(
        Message(2, 9, QString::fromUtf16(c.receivers), u"你好'", 1700000000, 77), {}, false);
    const MsgBoxEntry* entry = m_store.FindEntry(2, c.creator, c.chat);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->members, QString::fromUtf16(c.members));
    EXPECT_EQ(entry->peerId, 9);
    const std::int64_t row = RowOf(2, c.creator, c.chat);
    ASSERT_GT(row, 0);
    // The two log_to columns hold different things: the conversation row has the member list
    // worked out above, while the detail row keeps the receivers text as it arrived.
    EXPECT_EQ(Text(QStringLiteral("select log_to from msgboxmain where id=?"), {row}),
              QString::fromUtf16(c.members));
    EXPECT_EQ(Text(QStringLiteral("select content from msgboxmulti where log_id=?"), {row}),
              QStringLiteral("你好'"));
    EXPECT_EQ(Text(QStringLiteral("select log_to from msgboxmulti where log_id=?"), {row}),
              QString::fromUtf16(c.receivers));
    EXPECT_EQ(Count(QStringLiteral("select recvsid from msgboxmulti where log_id=?"), {row}), 77);
  }
  // Nothing names a chat id: nothing is stored.
  for (const char16_t* receivers : {u"", u"abc", u"0"}) {
    // Counted in each round, because the entries of the three valid cases are still in the store.
    const std::size_t before = m_store.Entries().size();
    m_store.StoreMessageInBox(Message(2, 9, QString::fromUtf16(receivers), u"x", 1), {}, false);
    EXPECT_EQ(m_store.Entries().size(), before);
  }
  // One row for each of the three valid cases, so the refused messages left nothing in the file
  // either.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from msgboxmain")), 3);
}

// The three messages from 42 differ in how they are classed: plain text becomes item type 1,
// content type 3 a notice line of type 4, and an automatic reply, marked by the last argument,
// type 5. All three count as waiting, and the message from 43 opens an entry of its own.
TEST_F(MessageBoxStoreTest, OneToOneMessagesGatherInTheirPartnersEntry) {
  ASSERT_TRUE(m_account.Ready());
  m_store.StoreMessageInBox(Message(1, 42, u"1000", u"第一", 100, 1), {}, false);
  m_store.StoreMessageInBox(Message(1, 42, u"1000", u"转接", 200, 2, 3), {}, false);
  m_store.StoreMessageInBox(Message(1, 42, u"1000", u"自动回复", 300, 3), {}, true);
  m_store.StoreMessageInBox(Message(1, 43, u"1000", u"别人", 400, 4), {}, false);
  ASSERT_EQ(m_store.Entries().size(), 2u);
  // Bound after the last message is stored, since a new entry may move the others in memory. The
  // subject stays that of the first message while lastTime follows the newest, 300.
  const MsgBoxEntry& first = m_store.Entries()[0];
  EXPECT_EQ(first.count, 3);
  EXPECT_EQ(first.subject, QStringLiteral("第一"));
  EXPECT_EQ(first.lastTime, 300);
  EXPECT_EQ(m_store.Entries()[1].id, first.id + 1);
  const std::vector<MsgBoxItem> items = ItemsOf(first.id);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].itemType, 1);
  EXPECT_EQ(items[0].style, CMessageBoxStore::kPlainStyle);
  EXPECT_EQ(items[1].itemType, 4);
  EXPECT_EQ(items[1].style, CMessageBoxStore::kNoticeStyle);
  EXPECT_EQ(items[2].itemType, 5);
  const std::int64_t row = RowOf(1, 42);
  EXPECT_EQ(Count(QStringLiteral("select count from msgboxmain where id=?"), {row}), 3);
  EXPECT_EQ(Count(QStringLiteral("select logtimeend from msgboxmain where id=?"), {row}), 300);
  EXPECT_EQ(Text(QStringLiteral("select subject from msgboxmain where id=?"), {row}),
            QStringLiteral("第一"));
  // The notice line is stored as type 4, the automatic reply as a message.
  EXPECT_EQ(DetailTypes(QStringLiteral("msgboxsingle"), row), (QList<int>{1, 4, 1}));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from msgboxmain")), 2);
  EXPECT_GT(m_host.repaints, 0);
}

// The main window's message-box button is shown from these reports alone: every change of the
// lists is told of, after it is done, and a step that changes nothing tells nothing.
TEST_F(MessageBoxStoreTest, EveryChangeOfTheListsIsToldToTheHostOnceDone) {
  ASSERT_TRUE(m_account.Ready());
  // What the host could read from the store at the moment of a report. The comparison operator
  // lets a whole report be checked against the expected one.
  struct Seen {
    bool entries;
    std::size_t items;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  // The lists are read inside the callback, so a report sent before the change is finished would
  // record the old state and fail the comparison.
  m_host.onChanged = [&] { seen.push_back({m_store.HasEntries(), m_store.Items().size()}); };
  // The steps run in order on one store, and each starts from what the step before it left.
  // Reordering or dropping one changes the expected item counts of those after it.
  const struct Step {
    const char* what;
    std::function<void()> run;
    std::optional<Seen> last;  // what the last report saw; none: nothing told
  } steps[] = {
      {"a first message",
       [&] { m_store.StoreMessageInBox(Message(1, 42, u"1000", u"一", 10, 100), {}, false); },
       Seen{true, 1}},
      {"a second one of the partner",
       [&] { m_store.StoreMessageInBox(Message(1, 42, u"1000", u"二", 20, 200), {}, false); },
       Seen{true, 2}},
      {"a read mark of another conversation", [&] { m_store.SyncMessageBoxItems(1, 77, 0, 500); },
       std::nullopt},
      {"read up to the first on another terminal",
       [&] { m_store.SyncMessageBoxItems(1, 42, 0, 100); }, Seen{true, 1}},
      {"loaded again", [&] { m_store.LoadMessageBox(); }, Seen{true, 1}},
      {"read up to the last", [&] { m_store.SyncMessageBoxItems(1, 42, 0, 200); }, Seen{false, 0}},
      {"two broadcasts",
       [&] {
         // Same sender and same second, with only the server id to tell them apart. Broadcasts
         // make entries but no items, hence the expected item count of 0 while entries exist.
         for (std::int64_t id : {7, 8})
           m_store.StoreMessageInBox(Message(3, 5, u"1000", u"通知", 30, id), {}, false);
       },
       Seen{true, 0}},
      {"one opened", [&] { m_store.RemoveMessageBoxEntry(3, 5, 0, 0, 30, true); }, Seen{true, 0}},
      {"the other read elsewhere", [&] { m_store.SyncMessageBoxItems(3, 0, 0, 8); },
       Seen{false, 0}},
      {"a message, then every table cleared",
       [&] {
         // Stores a message first so that clearing has something to remove; the report of the
         // store itself must not be the last one seen.
         m_store.StoreMessageInBox(Message(1, 44, u"1000", u"三", 40, 400), {}, false);
         m_store.ClearAllTables();
       },
       Seen{false, 0}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Drops the reports of earlier steps, so an empty list after the run means that this step told
    // nothing.
    seen.clear();
    step.run();
    if (!step.last) {
      EXPECT_TRUE(seen.empty());
      continue;
    }
    ASSERT_FALSE(seen.empty());
    // Only the last report is compared, since a step may cause several: the broadcast step stores
    // twice. What counts is that the host's final view matches the finished lists.
    EXPECT_EQ(seen.back(), *step.last);
  }
}

// Opening a conversation in keep mode drops its messages but leaves offline offers, here one of
// three waiting items. The second round starts with the offer kept by the first one, so removing
// everything also has to clear what keep mode left behind.
TEST_F(MessageBoxStoreTest, KeepModeLeavesOfflineOffersWithTheirCount) {
  ASSERT_TRUE(m_account.Ready());
  for (const bool removeAll : {false, true}) {
    SCOPED_TRACE(removeAll);
    m_store.StoreMessageInBox(Message(1, 42, u"1000", u"一", 100, 1), {}, false);
    m_store.StoreMessageInBox(Message(1, 42, u"1000", u"二", 101, 2), {}, false);
    m_offers.AddFileOfferToBox(5, QStringLiteral("C:\\docs\\报告.doc"), 2048, 42, 9, false, 90);
    // A notice for the same partner is waiting at the host. In keep mode its count has to come
    // down to 1 with the entry's, or the two would show different numbers.
    m_host.pending.QueueSingleChatNotice(42, 100, QStringLiteral("42_1_1"), -1);
    // The result tells whether the entry is gone: false while an offline offer keeps it in the
    // box, true once nothing is left.
    const bool none = m_store.RemoveMessageBoxEntry(1, 42, 0, 0, 0, removeAll);
    // The file is emptied in both modes. The kept offer exists in memory alone, so the
    // conversation row is not needed for it.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from msgboxmain")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from msgboxsingle")), 0);
    if (removeAll) {
      EXPECT_TRUE(none);
      EXPECT_FALSE(m_store.HasEntries());
      EXPECT_TRUE(m_store.Items().empty());
    } else {
      EXPECT_FALSE(none);
      const MsgBoxEntry* entry = m_store.FindEntry(1, 42, 0);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->count, 1);
      ASSERT_EQ(m_store.Items().size(), 1u);
      EXPECT_EQ(m_store.Items()[0].state, 5);
      EXPECT_EQ(m_host.pending.Notices().front().count, 1);
    }
  }
}

// The mark is compared with server ids, here 100 and 200, not with the times 10 and 20. Mark 50
// lies below both and leaves 2, mark 100 takes the first along and leaves 1, and mark 200 empties
// the entry.
TEST_F(MessageBoxStoreTest, AReadMarkFromAnotherTerminalDropsWhatWasRead) {
  ASSERT_TRUE(m_account.Ready());
  struct Case {
    std::int64_t readUpTo;
    int left;  // -1: the entry is gone
  };
  // Below, at the first and at the last waiting message.
  for (const Case c : {Case{50, 2}, Case{100, 1}, Case{200, -1}}) {
    SCOPED_TRACE(c.readUpTo);
    // Emptied in each round so that the size check below counts only what this round's mark
    // reports.
    m_host.read.clear();
    m_store.StoreMessageInBox(Message(1, 42, u"1000", u"一", 10, 100), {}, false);
    m_store.StoreMessageInBox(Message(1, 42, u"1000", u"二", 20, 200), {}, false);
    // Two notices for one partner gather into a single one with count 2; the checks below read
    // that count from the front notice and expect it to fall with the entry's.
    m_host.pending.QueueSingleChatNotice(42, 10, QStringLiteral("42_1_1"), -1);
    m_host.pending.QueueSingleChatNotice(42, 20, QStringLiteral("42_1_1"), -1);
    m_store.SyncMessageBoxItems(1, 42, 0, c.readUpTo);
    const MsgBoxEntry* entry = m_store.FindEntry(1, 42, 0);
    const std::int64_t row = RowOf(1, 42);
    if (c.left < 0) {
      EXPECT_EQ(entry, nullptr);
      EXPECT_EQ(row, -1);
      // The host is told once that the conversation was read, and only when the mark leaves
      // nothing waiting; after a partial read this list stays empty.
      EXPECT_EQ(m_host.read.size(), 1u);
      continue;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->count, c.left);
    EXPECT_EQ(static_cast<int>(ItemsOf(entry->id).size()), c.left);
    EXPECT_EQ(Count(QStringLiteral("select count from msgboxmain where id=?"), {row}), c.left);
    EXPECT_EQ(DetailTypes(QStringLiteral("msgboxsingle"), row).size(), c.left);
    EXPECT_EQ(m_host.pending.Notices().front().count, c.left);
    EXPECT_TRUE(m_host.read.empty());
    // Two of the cases leave messages waiting. They are removed here so that the next case again
    // starts from exactly two.
    m_store.RemoveMessageBoxEntry(1, 42, 0, 0, 0, true);
  }
}

// A partial read rewrites the stored details, and a member notice has two type numbers: 4 as an
// item in memory, 3 in msgboxmulti. The rewrite must put 3 back, otherwise the row would return as
// something else at the next load.
TEST_F(MessageBoxStoreTest, AReadSyncRewritesNoticesWithTheirOwnTypesAndKeepsOffers) {
  ASSERT_TRUE(m_account.Ready());
  m_store.StoreMessageInBox(Message(2, 7, u"1001,55,7,8", u"一", 10, 100), {}, false);
  m_store.StoreSessionMemberNotice(
      Joined(1001, 55, QStringLiteral("12"), {}, false, 15, QStringLiteral("名12 加入了本次会话")));
  m_store.StoreMessageInBox(Message(2, 8, u"1001,55,7,8", u"二", 20, 200), {}, false);
  m_store.StoreSessionMemberNotice(Left(1001, 55, 8, 25, QStringLiteral("名8 退出了本次会话")));
  m_offers.AddGroupFileOfferToBox(1, QStringLiteral("图.png"), 10, 7, 3, 1001, 55, false, 0,
                                  {7, 8});
  // Loaded again, the join and leave notices are notice lines.
  m_store.LoadMessageBox();
  // The offer has no detail row, so the load above did not bring it back and it is added again.
  // The stored types below show this: two messages and two notices, no offer.
  m_offers.AddGroupFileOfferToBox(1, QStringLiteral("图.png"), 10, 7, 3, 1001, 55, false, 0,
                                  {7, 8});
  const std::int64_t row = RowOf(2, 1001, 55);
  EXPECT_EQ(DetailTypes(QStringLiteral("msgboxmulti"), row), (QList<int>{1, 3, 1, 3}));
  // The first message was read; the join notice after it, the second message, the leave
  // notice and the offer wait, and the stored details keep their types.
  m_store.SyncMessageBoxItems(2, 1001, 55, 100);
  const MsgBoxEntry* entry = m_store.FindEntry(2, 1001, 55);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->count, 4);
  QList<int> types;
  for (const MsgBoxItem& item : ItemsOf(entry->id))
    types.append(item.itemType);
  EXPECT_EQ(types, (QList<int>{4, 1, 4, 2}));
  EXPECT_EQ(DetailTypes(QStringLiteral("msgboxmulti"), row), (QList<int>{3, 1, 3}));
  // Four waiting items but three detail rows: the offer is part of the stored count although only
  // memory holds it.
  EXPECT_EQ(Count(QStringLiteral("select count from msgboxmain where id=?"), {row}), 4);
  // Both messages read: the join notice between them goes, the later leave notice and the
  // offer stay.
  m_store.SyncMessageBoxItems(2, 1001, 55, 300);
  // Looked up again rather than reusing the pointer, since the sync rebuilds the lists it points
  // into or may remove the entry.
  entry = m_store.FindEntry(2, 1001, 55);
  ASSERT_NE(entry, nullptr);
  types.clear();
  for (const MsgBoxItem& item : ItemsOf(entry->id))
    types.append(item.itemType);
  EXPECT_EQ(types, (QList<int>{4, 2}));
  EXPECT_EQ(DetailTypes(QStringLiteral("msgboxmulti"), row), (QList<int>{3}));
}

// Sender, time and receivers are equal in both messages, so only server id, text and body differ.
// Merging by sender, as one-to-one messages do, would lose one of them.
TEST_F(MessageBoxStoreTest, BroadcastsAreKeptApartEvenFromOneSenderInOneSecond) {
  ASSERT_TRUE(m_account.Ready());
  m_store.StoreMessageInBox(Message(3, 5, u"1000,1001", u"通知一", 1700000000, 7),
                            QStringLiteral("<b>一</b>"), false);
  m_store.StoreMessageInBox(Message(3, 5, u"1000,1001", u"通知二", 1700000000, 8),
                            QStringLiteral("<b>二</b>"), false);
  ASSERT_EQ(m_store.Entries().size(), 2u);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from msgboxmain where type=3")), 2);
  int files = 0;
  // A chat id and key of 0 ask for the broadcasts. The count comes from the entries, as the empty
  // item list checked next shows.
  EXPECT_EQ(CountMessageBoxItems(m_store, 0, 0, files, false), 2);
  EXPECT_TRUE(m_store.Items().empty());
  // The opened broadcast's entry goes with its own row.
  m_store.RemoveMessageBoxEntry(3, 5, 0, 0, 1700000000, true);
  ASSERT_EQ(m_store.Entries().size(), 1u);
  EXPECT_EQ(m_store.Entries()[0].subject, QStringLiteral("通知二"));
  EXPECT_EQ(Text(QStringLiteral("select subject from msgboxmain where type=3")),
            QStringLiteral("通知二"));
  // Read elsewhere by its server id.
  m_store.SyncMessageBoxItems(3, 0, 0, 8);
  EXPECT_FALSE(m_store.HasEntries());
  EXPECT_EQ(Count(QStringLiteral("select count(*) from msgboxmain")), 0);
}

TEST_F(MessageBoxStoreTest, CountingLeavesMemberNoticesOutOnlyWhenAsked) {
  ASSERT_TRUE(m_account.Ready());
  m_store.StoreMessageInBox(Message(2, 7, u"1001,55,7,8", u"一", 10, 100), {}, false);
  m_store.StoreSessionMemberNotice(
      Joined(1001, 55, QStringLiteral("12"), {}, false, 15, QStringLiteral("名12 加入了本次会话")));
  m_store.StoreMessageInBox(Message(2, 8, u"1001,55,7,8", u"二", 20, 200), {}, false);
  // Loading comes before the offers are added, because it rebuilds the lists from the file and
  // would drop them.
  m_store.LoadMessageBox();
  m_offers.AddGroupFileOfferToBox(1, QStringLiteral("资料"), 10, 7, 3, 1001, 55, true, 0, {7, 8});
  m_offers.AddFileOfferToBox(1, QStringLiteral("a.txt"), 10, 42, 4, false, 0);
  // The entry for 42 was made by the file offer, and this message joins it: one message and one
  // file for that partner.
  m_store.StoreMessageInBox(Message(1, 42, u"1000", u"一", 10, 1), {}, false);
  // The key is the creator for a group chat, and the partner where chatId is 0. Files are counted
  // apart from the result: chat 55 has two messages, a join notice and a folder offer, giving 2
  // with 1 file when notices are skipped and 3 with 1 file when they are not. An unknown chat or
  // partner gives 0 for both.
  struct Case {
    std::int32_t chatId;
    std::int32_t key;
    bool skip;
    int result;
    int files;
  };
  for (const Case c :
       {Case{55, 1001, true, 2, 1}, Case{55, 1001, false, 3, 1}, Case{0, 42, true, 1, 1},
        Case{0, 0, false, 0, 0}, Case{56, 1001, false, 0, 0}, Case{0, 43, false, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.chatId << "/" << c.key << "/" << c.skip);
    int files = 0;
    EXPECT_EQ(CountMessageBoxItems(m_store, c.chatId, c.key, files, c.skip), c.result);
    EXPECT_EQ(files, c.files);
  }
}

// A leaving id must be cut out as a whole entry of the list. In "123,12," removing 12 may not
// touch 123, and in "12,34," the first id has to go without leaving a comma in front.
TEST_F(MessageBoxStoreTest, JoinAndLeaveNoticesChangeTheMemberList) {
  ASSERT_TRUE(m_account.Ready());
  struct Case {
    const char16_t* receivers;
    std::int32_t sender;
    std::int32_t leaving;
    const char16_t* before;
    const char16_t* after;
  };
  // The conversation's list ends with a comma; the leaving id goes with one comma.
  for (const Case c : {Case{u"2001,60,123", 12, 12, u"123,12,", u"123,"},
                       Case{u"2001,61,12,34", 9, 9, u"12,34,9,", u"12,34,"},
                       Case{u"2001,62,12", 34, 12, u"12,34,", u"34,"}}) {
    SCOPED_TRACE(QString::fromUtf16(c.receivers).toStdString());
    const QString receivers = QString::fromUtf16(c.receivers);
    // The chat id is the second part of the receivers text, so "2001,60,123" gives 60.
    const std::int32_t chat = receivers.split(u',')[1].toInt();
    m_store.StoreMessageInBox(Message(2, c.sender, receivers, u"x", 10, 1), {}, false);
    const MsgBoxEntry* entry = m_store.FindEntry(2, 2001, chat);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->members, QString::fromUtf16(c.before));
    m_store.StoreSessionMemberNotice(
        Left(2001, chat, c.leaving, 30, QStringLiteral("退出了本次会话")));
    // Read through the pointer taken before the notice: the entry is changed in place and no other
    // one is added. Its time moves to 30, but the count stays 1, as a notice arriving is not a new
    // message.
    EXPECT_EQ(entry->members, QString::fromUtf16(c.after));
    EXPECT_EQ(entry->lastTime, 30);
    EXPECT_EQ(entry->count, 1);
    EXPECT_EQ(
        Text(QStringLiteral("select log_to from msgboxmain where id=?"), {RowOf(2, 2001, chat)}),
        QString::fromUtf16(c.after));
  }
  // The user joined: the joined ids and the conversation's new list.
  m_store.StoreSessionMemberNotice(Joined(2001, 60, QStringLiteral("1000"),
                                          QStringLiteral("123,5,"), true, 40,
                                          QStringLiteral("您已加入本次会话")));
  // The new list is the joined ids, a comma and the list that came with the notice. It replaces
  // the old "123,", so 123 is not listed twice.
  EXPECT_EQ(m_store.FindEntry(2, 2001, 60)->members, QStringLiteral("1000,123,5,"));
  // Without the conversation's entry nothing changes.
  const std::size_t items = m_store.Items().size();
  m_store.StoreSessionMemberNotice(Left(2001, 99, 12, 30, QStringLiteral("x")));
  EXPECT_EQ(m_store.Items().size(), items);
}

// The data covers what a round trip could lose: an apostrophe in a text, server ids above 32 bits
// (0x100000001 cut short would come back as 1), a notice line, a member notice, a broadcast body,
// and a group without a creator.
TEST_F(MessageBoxStoreTest, AFilledStoreLoadsAgainToTheSameLists) {
  ASSERT_TRUE(m_account.Ready());
  m_store.StoreMessageInBox(Message(1, 42, u"1000", u"一'", 10, 1), {}, false);
  m_store.StoreMessageInBox(Message(3, 5, u"1000", u"通知", 11, 0x7fffffff12345678LL),
                            QStringLiteral("体"), false);
  m_store.StoreMessageInBox(Message(2, 7, u"1001,55,7,8", u"二", 12, 0x100000001LL), {}, false);
  m_store.StoreMessageInBox(Message(1, 42, u"1000", u"转接", 13, 3, 3), {}, false);
  m_store.StoreMessageInBox(Message(2, 8, u"300", u"三", 14, 4), {}, false);
  m_store.StoreSessionMemberNotice(Left(1001, 55, 8, 15, QStringLiteral("名8 退出了本次会话")));
  // Copies of both lists, so the comparison does not depend on the first store, which is emptied
  // further down.
  const std::vector<MsgBoxEntry> entries = m_store.Entries();
  const std::vector<MsgBoxItem> items = m_store.Items();
  // A second store on the same file. It starts empty, so whatever it holds after loading came from
  // msgbox.db.
  CMessageBoxStore loaded(m_host);
  loaded.LoadMessageBox();
  ASSERT_EQ(loaded.Entries().size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    const MsgBoxEntry& a = entries[i];
    const MsgBoxEntry& b = loaded.Entries()[i];
    EXPECT_EQ(
        std::tie(a.peerId, a.count, a.type, a.lastTime, a.subject, a.members, a.body, a.serverId),
        std::tie(b.peerId, b.count, b.type, b.lastTime, b.subject, b.members, b.body, b.serverId));
    // Only a group conversation is identified by creator and chat id, so these fields are compared
    // for type 2 alone.
    if (a.type == 2) {
      EXPECT_EQ(std::tie(a.creatorId, a.chatId), std::tie(b.creatorId, b.chatId));
    }
  }
  // Items follow their entries in the loaded list; each keeps its fields.
  ASSERT_EQ(loaded.Items().size(), items.size());
  for (const MsgBoxEntry& entry : entries) {
    // The loop variable refers to an element of the vector itself, so the pointer difference is
    // its index. The loaded entry at the same index is its partner, whose id may be different;
    // items are therefore matched through each store's own entry id.
    const auto position = &entry - entries.data();
    const std::int32_t loadedId = loaded.Entries()[position].id;
    std::vector<const MsgBoxItem*> before;
    std::vector<const MsgBoxItem*> after;
    for (const MsgBoxItem& item : items)
      if (item.entryId == entry.id) before.push_back(&item);
    for (const MsgBoxItem& item : loaded.Items())
      if (item.entryId == loadedId) after.push_back(&item);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      const MsgBoxItem& a = *before[i];
      const MsgBoxItem& b = *after[i];
      EXPECT_EQ(std::tie(a.itemType, a.time, a.receivers, a.content, a.style, a.serverId),
                std::tie(b.itemType, b.time, b.receivers, b.content, b.style, b.serverId));
    }
  }
  // An empty file loads empty lists.
  m_store.RemoveMessageBoxEntry(1, 42, 0, 0, 0, true);
  // A group is addressed by creator and chat id with 0 in the partner's place, and the group
  // without a creator by 0 and 300. The broadcast below also needs its time, 11.
  m_store.RemoveMessageBoxEntry(2, 0, 1001, 55, 0, true);
  m_store.RemoveMessageBoxEntry(2, 0, 0, 300, 0, true);
  m_store.RemoveMessageBoxEntry(3, 5, 0, 0, 11, true);
  // This store still holds the lists from its first load, so the empty result shows that loading
  // replaces them instead of adding to them.
  loaded.LoadMessageBox();
  EXPECT_FALSE(loaded.HasEntries());
  EXPECT_TRUE(loaded.Items().empty());
}

// Runs one sequence twice, writing each message at once and then holding the rows, and compares
// the full tables. Holding may change when rows are written but not their content, order or ids.
TEST_F(MessageBoxStoreTest, RowsHeldForASliceAreStoredAsStoringEachMessageAtOnceStoresThem) {
  ASSERT_TRUE(m_account.Ready());
  const auto run = [&](bool held) {
    // Both runs must start from the same empty tables, since the second follows the first in one
    // file and the compared rows include their ids.
    m_store.ClearAllTables();
    // Before: a conversation with stored messages, and a stored row without any.
    m_store.StoreMessageInBox(Message(1, 41, u"1000", u"早", 5, 1), {}, false);
    m_store.StoreMessageInBox(Message(1, 41, u"1000", u"早二", 6, 2), {}, false);
    {
      // The row for 44 is written behind the store's back, with count 0 and no entry in memory;
      // messages from 44 then meet a stored row the store did not make. The inner block closes
      // this connection before the store writes again.
      CSqlite db;
      EXPECT_EQ(db.Open(UserFolders::MsgboxDbPath()), 0);
      EXPECT_EQ(db.Execute(QStringLiteral("INSERT INTO msgboxmain (type,count,log_from,log_to,"
                                          "subject,logtimestart,logtimeend) "
                                          "VALUES(1,0,44,'1000','旧',1,1)")),
                0);
    }
    if (held) m_store.HoldRows();
    // The messages mix conversations already stored, new ones, the prepared row of 44 and two
    // groups, with repeats in between. Six go to msgboxsingle, so with the two from before it has
    // 8 rows when written at once and still 2 while held.
    m_store.StoreMessageInBox(Message(1, 41, u"1000", u"一", 10, 10), {}, false);
    m_store.StoreMessageInBox(Message(1, 42, u"1000", u"二", 11, 11), {}, false);
    m_store.StoreMessageInBox(Message(2, 9, u"1001,55,7,8", u"三", 12, 12), {}, false);
    m_store.StoreMessageInBox(Message(1, 44, u"1000", u"四", 13, 13), {}, false);
    m_store.StoreMessageInBox(Message(1, 41, u"1000", u"转接", 14, 14, 3), {}, false);
    m_store.StoreMessageInBox(Message(1, 42, u"1000", u"自动", 15, 15), {}, true);
    m_store.StoreMessageInBox(Message(2, 8, u"300", u"五", 16, 16), {}, false);
    m_store.StoreMessageInBox(Message(1, 44, u"1000", u"六", 17, 17), {}, false);
    // While held, nothing of them is written.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from msgboxsingle")), held ? 2 : 8);
    // A member notice, a broadcast and a removal find the rows held before them.
    m_store.StoreSessionMemberNotice(Left(1001, 55, 8, 18, QStringLiteral("名8 退出了本次会话")));
    m_store.StoreMessageInBox(Message(2, 7, u"1001,55,7,8", u"七", 19, 19), {}, false);
    m_store.StoreMessageInBox(Message(3, 5, u"1000", u"通知", 20, 20), QStringLiteral("体"), false);
    m_store.RemoveMessageBoxEntry(1, 42, 0, 0, 0, true);
    // Stored after the removal, which had to write the held rows. That the row for 43 is still
    // missing in the held run shows that such a write does not end the holding.
    m_store.StoreMessageInBox(Message(1, 43, u"1000", u"八", 21, 21), {}, false);
    m_store.StoreMessageInBox(Message(1, 41, u"1000", u"九", 22, 22), {}, false);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from msgboxsingle where log_from=43")),
              held ? 0 : 1);
    // Writes the rest before the tables are read. The run without holding calls it too, and there
    // it must also report success with nothing to write.
    EXPECT_TRUE(m_store.WriteHeldRows());
    return StoredRows();
  };
  // The held run comes last, so the counts checked after the comparison are read from the tables
  // it wrote.
  const QStringList oneAtATime = run(false);
  const QStringList held = run(true);
  EXPECT_EQ(held, oneAtATime);
  // Two messages from before the holding and three held ones, the last at time 22. The single
  // count is updated across both groups of rows.
  EXPECT_EQ(Count(QStringLiteral("select count from msgboxmain where type=1 and log_from=41")), 5);
  EXPECT_EQ(Count(QStringLiteral("select logtimeend from msgboxmain where type=1 and "
                                 "log_from=41")),
            22);
  // Eight messages were written before the removal, which took the two of 42; those of 43 and 41
  // after it make eight again. The group table has three messages and the leave notice.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from msgboxsingle")), 8);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from msgboxmulti")), 4);
}

// Taking a conversation's items hands them to the window and removes the entry from memory and
// file. An offer still waiting is left out for a one-to-one chat but handed over for a group.
TEST_F(MessageBoxStoreTest, AWindowTakesItsConversationsItemsAndTheEntryLeavesTheBox) {
  ASSERT_TRUE(m_account.Ready());
  MessageBoxCountsForChat windows(m_store);
  // One-to-one: a message, an offer still waiting (the window lists it) and a refused one.
  m_store.StoreMessageInBox(Message(1, 42, u"1000", u"一", 10, 1), {}, false);
  m_offers.AddFileOfferToBox(1, QStringLiteral("a.txt"), 10, 42, 4, false, 0);
  m_offers.AddFileOfferToBox(1, QStringLiteral("b.txt"), 20, 42, 5, false, 0);
  // The refusal has no name or size; it finds the waiting offer by partner 42 and file id 5. The
  // name b.txt in the taken item therefore comes from the offer made before.
  m_offers.AddFileOfferToBox(2, {}, 0, 42, 5, false, 0);
  // A group conversation with a message and a waiting offer, which stays for the group.
  m_store.StoreMessageInBox(Message(2, 7, u"1001,55,7,8", u"二", 12, 100), {}, false);
  m_offers.AddGroupFileOfferToBox(1, QStringLiteral("资料"), 10, 7, 3, 1001, 55, true, 0, {7, 8});

  // The two numbers after the type are the partner and 0 for a one-to-one chat, and the creator
  // and the chat id for a group.
  const std::vector<MessageBoxWaitingItem> single = windows.TakeWaitingItems(1, 42, 0);
  ASSERT_EQ(single.size(), 2u);
  EXPECT_EQ(single[0].type, 1);
  EXPECT_EQ(single[0].content, QStringLiteral("一"));
  EXPECT_EQ(single[0].senderId, 42);
  EXPECT_EQ(single[1].type, 2);
  // subKind carries the offer's state: 2 for the refused file, and 1 for the group's folder, which
  // is still waiting.
  EXPECT_EQ(single[1].subKind, 2);
  EXPECT_EQ(single[1].fileName, QStringLiteral("b.txt"));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from msgboxmain where type=1")), 0);
  // Taken once: nothing waits any more.
  EXPECT_TRUE(windows.TakeWaitingItems(1, 42, 0).empty());

  const std::vector<MessageBoxWaitingItem> group = windows.TakeWaitingItems(2, 1001, 55);
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0].content, QStringLiteral("二"));
  EXPECT_EQ(group[1].type, 3);
  EXPECT_EQ(group[1].subKind, 1);
  EXPECT_EQ(group[1].senderId, 7);
  // The box is empty as a whole, so the waiting a.txt, which was not handed over, left along with
  // its entry.
  EXPECT_FALSE(m_store.HasEntries());
  EXPECT_EQ(Count(QStringLiteral("select count(*) from msgboxmain")), 0);
}
