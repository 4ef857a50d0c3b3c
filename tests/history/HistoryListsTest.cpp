// The reader's names and lists over the fixture history: labels of contacts and visitors,
// participants texts, partner lists per kind, recent conversations (one row per pair of people
// and per visitor), first message times, multi-person conversations and groups, and the file,
// system and broadcast rows.

#include <gtest/gtest.h>

#include <map>

#include "AppGlobals.h"
#include "HistoryFixture.h"
#include "HistoryKind.h"
#include "HistoryPartnerStatements.h"
#include "MsgDB.h"
#include "StatementSupport.h"

using namespace HistoryIds;

namespace {

// Runs one reader for the account's own id against the fixture. The helpers compute expected
// orders and times from m_singles, so they see only rows added with AddSingle, not rows a test
// writes through Exec.
class HistoryListsTest : public HistoryFixture {
 protected:
  // The base SetUp goes first, so the contacts and visitors are stored by the time the reader
  // loads its names.
  void SetUp() override {
    HistoryFixture::SetUp();
    m_reader.LoadContactNameMap();
  }

  // Returns the ids in the order the reader gave them, so a comparison with the result tests the
  // order as well as the content.
  std::vector<std::int32_t> PartnerIds(std::int32_t kind) {
    std::vector<HistoryNodeData> items;
    m_reader.GetHistoryPartners(kind, items);
    std::vector<std::int32_t> ids;
    for (const HistoryNodeData& item : items) {
      EXPECT_EQ(item.kind, kind);
      ids.push_back(item.id);
    }
    return ids;
  }

  // The newest time of each partner's rows that pass, newest partner first.
  std::vector<std::int32_t> NewestFirst(const std::vector<std::int32_t>& partners,
                                        const std::function<bool(const StoredMessage&)>& pass) {
    std::vector<std::pair<std::int64_t, std::int32_t>> newest;
    for (const std::int32_t partner : partners) {
      std::int64_t time = 0;
      for (const StoredMessage& row : m_singles)
        if ((row.sender == partner || row.receiver == partner) && pass(row))
          time = std::max(time, row.time);
      // With the time negated, an ascending sort puts the newest partner first, and equal times
      // fall back to the lower id. A partner without a passing row keeps time 0 and comes last; it
      // is not dropped.
      newest.emplace_back(-time, partner);
    }
    std::ranges::sort(newest);
    std::vector<std::int32_t> ids;
    for (const auto& entry : newest)
      ids.push_back(entry.second);
    return ids;
  }

  // Takes both directions and every chat type, so Bob's answer is his notice at kBaseTime + 2460,
  // not his last chat message at + 2400. Without any row the result is 0.
  std::int64_t LastTime(std::int32_t a, std::int32_t b) {
    std::int64_t time = 0;
    for (const StoredMessage& row : m_singles)
      if ((row.sender == a && row.receiver == b) || (row.sender == b && row.receiver == a))
        time = std::max(time, row.time);
    return time;
  }

  CMsgDB m_reader{kOwn};
};

// Covers the three forms of a name: the full label, the shorter name of a list item, and the
// joined names of a member list. An id without a usable name falls back to its digits in each of
// them.
TEST_F(HistoryListsTest, NamesOfContactsAndVisitors) {
  // A visitor's remark leads and the rest follows in full-width brackets; without a remark the
  // place stands before the id. For kAppVisitor4 the province "Beijing" and the city " Beijing "
  // appear once, so the blanks around a place must not make it count as a second one.
  const std::pair<std::int32_t, QString> labels[] = {
      {kBob, u"Bob(HR)"_qs},
      {kBlank, u"1002"_qs},
      {kSales, u"部门(Sales)"_qs},
      {kWebVisitor, u"5001"_qs},  // type 1 is named only through a WeChat profile
      {kAppVisitor, u"HebeiBaoding的访客5003"_qs},
      {kAppVisitor4, u"App客（Beijing的访客5004）"_qs},
      {kQuietVisitor, u"Quiet（访客5006）"_qs},
      {kWeChatVisitor, u"VIP（微信名）"_qs},
      {kWebVisitor2, u"访客5005"_qs},
      {4242, u"4242"_qs},
  };
  for (const auto& [id, label] : labels)
    EXPECT_EQ(m_reader.GetPartnerName(id), label) << id;

  HistoryNodeData item;
  ASSERT_TRUE(m_reader.GetPartnerItem(kBlank, item));
  EXPECT_EQ(item.avatar, 0);  // negative avatars read 0
  EXPECT_EQ(item.name, u"1002"_qs);
  // The item's name leaves out the place that the label of the same visitor shows.
  ASSERT_TRUE(m_reader.GetPartnerItem(kAppVisitor, item));
  EXPECT_EQ(item.name, u"访客5003"_qs);
  // The call reports failure for an unknown id but still sets the id in the item, which held
  // kAppVisitor before.
  EXPECT_FALSE(m_reader.GetPartnerItem(4242, item));
  EXPECT_EQ(item.id, 4242);

  // Empty pieces between or after commas are skipped, while a piece that is no number reads as id
  // 0 and shows as "0".
  const std::pair<QString, QString> members[] = {
      {u"1001,1003"_qs, u"Bob(HR); 部门(Sales)"_qs},
      {u"1001"_qs, u"Bob(HR)"_qs},
      {QString(), QString()},
      {u"1001,,1004,"_qs, u"Bob(HR); Carol_%"_qs},
      {u"x"_qs, u"0"_qs},
  };
  for (const auto& [list, names] : members)
    EXPECT_EQ(m_reader.MemberNames(list), names) << list.toStdString();

  // Names, not labels, case-sensitive, with the characters a LIKE would treat specially.
  const std::pair<QString, std::vector<std::int32_t>> searches[] = {
      {u"Carol_%"_qs, {kCarol}}, {u"o"_qs, {kBob, kCarol}},
      {u"bob"_qs, {}},           {u"HR"_qs, {}},
      {QString(), {}},           {u"访客"_qs, {kAppVisitor, kWebVisitor2}}};
  // An empty text finds nobody, not everybody. "访客" finds only the two visitors whose name is
  // built from it: kAppVisitor4 and kQuietVisitor have it in their label, but their name is the
  // remark.
  for (const auto& [text, ids] : searches) {
    std::vector<std::int32_t> found;
    m_reader.FindPartnersByName(text, found);
    EXPECT_EQ(found, ids) << text.toStdString();
  }
}

TEST_F(HistoryListsTest, PartnersOfEachKindNewestFirst) {
  const auto member = [](const StoredMessage& row) {
    return row.chatType == 1 || row.chatType == 2;
  };
  // The own id never, visitors never, a contact who only received messages listed.
  EXPECT_EQ(PartnerIds(HistoryKind::kSingle), NewestFirst({kBob, kCarol, kDave}, member));
  // Chat type 2 counts for visitors too, so only type 1 is left out here.
  const auto visitorRows = [](const StoredMessage& row) { return row.chatType != 1; };
  // A visitor without a name is not listed.
  EXPECT_EQ(PartnerIds(HistoryKind::kVisitorWeb), std::vector<std::int32_t>{kWebVisitor2});
  EXPECT_EQ(PartnerIds(HistoryKind::kVisitorWeChat), std::vector<std::int32_t>{kWeChatVisitor});
  // kAppVisitor4 comes first: its last message is i = 48 at kBaseTime + 3950, against i = 47 at +
  // 3930 for kAppVisitor.
  EXPECT_EQ(PartnerIds(HistoryKind::kVisitorApp),
            NewestFirst({kAppVisitor, kAppVisitor4}, visitorRows));
  // Senders of files and broadcasts, the own id included.
  EXPECT_EQ(PartnerIds(HistoryKind::kFile), (std::vector<std::int32_t>{kBob, kOwn}));
  EXPECT_EQ(PartnerIds(HistoryKind::kBroadcast), (std::vector<std::int32_t>{kCarol, kBob}));
  EXPECT_TRUE(PartnerIds(HistoryKind::kSystem).empty());
}

TEST_F(HistoryListsTest, FirstMessageTimesAreEachIdsEarliestRow) {
  // Each row counts for both its sender and its receiver, whatever its chat type, so visitors and
  // the own id have an entry as well.
  std::map<std::int32_t, std::int64_t> expected;
  for (const StoredMessage& row : m_singles)
    for (const std::int32_t id : {row.sender, row.receiver})
      if (!expected.contains(id) || row.time < expected[id]) expected[id] = row.time;
  std::map<std::int32_t, std::int64_t> loaded;
  for (const auto& [id, record] : m_reader.FirstMessageTimes())
    loaded[id] = record.firstTime;
  EXPECT_EQ(loaded, expected);

  // A partner added later is found alone, with its first content.
  AddSingle(2000, kOwn, 1, u"first of 2000"_qs, kBaseTime + 5);
  AddSingle(kOwn, 2000, 1, u"second"_qs, kBaseTime + 9);
  // The recent list leaves out a partner whose first message the reader has not loaded: 2000 is
  // missing from the first call although its rows are stored, and appears once GetFirstMessage has
  // added its entry.
  HistoryQuery query;
  query.kind = HistoryKind::kSingle;
  std::vector<HistoryRecord> records;
  m_reader.GetRecentConversations(query, records);
  EXPECT_TRUE(std::ranges::none_of(records, [](const HistoryRecord& r) { return r.id == 2000; }));
  m_reader.GetFirstMessage(2000);
  ASSERT_TRUE(m_reader.FirstMessageTimes().contains(2000));
  EXPECT_EQ(m_reader.FirstMessageTimes().at(2000).firstTime, kBaseTime + 5);
  // In these entries the style field carries the content of the first message.
  EXPECT_EQ(m_reader.FirstMessageTimes().at(2000).style, u"first of 2000"_qs);
  m_reader.GetRecentConversations(query, records);
  EXPECT_TRUE(std::ranges::any_of(records, [](const HistoryRecord& r) { return r.id == 2000; }));
}

// The partner lists' statements walk the indexes id by id; they answer exactly what grouping
// every row answers, over the fixture with each set of extra rows.
TEST_F(HistoryListsTest, PartnerStatementsAnswerAsGroupingEveryRow) {
  using namespace HistoryPartnerStatements;
  // Joins id and time of each row into one string and keeps the order of the statement, so a wrong
  // order fails the comparison too.
  const auto rows = [](const QString& sql) {
    QStringList found;
    EXPECT_TRUE(ForEachRow(MainDatabasePath(), sql, {}, [&](const CSqlite& db) {
      found << db.GetTextAt(0) + u'|' + db.GetTextAt(1);
    })) << sql.toStdString();
    return found;
  };
  // Used where the reference has no ORDER BY, since SQL then promises no order.
  const auto sorted = [](QStringList list) {
    list.sort();
    return list;
  };
  // Lists each row once under its receiver and once under its sender before grouping. Rows without
  // an id form a group of their own, which the tested statement has to return as well.
  const QString newestOfMembers =
      u"SELECT id,max(t) AS newest FROM (SELECT recver AS id,logtime AS t FROM singlelog WHERE "
      u"chat_type=1 or chat_type=2 UNION ALL SELECT sender,logtime FROM singlelog WHERE "
      u"chat_type=1 or chat_type=2) GROUP BY id ORDER BY newest DESC,id"_qs;
  // The join on either side lets a row between two visitors count for both. A row whose chat type
  // is NULL drops out, because NULL<>1 is not true.
  const QString newestOfVisitors =
      u"SELECT visitor.id AS id,max(singlelog.logtime) AS newest FROM singlelog JOIN "
      u"visitor ON visitor.id IN (singlelog.sender,singlelog.recver) WHERE "
      u"singlelog.chat_type<>1 AND visitor.type IN %1 GROUP BY visitor.id ORDER BY "
      u"newest DESC,id"_qs;
  // min() passes over NULL times, so an id gets a NULL time only when none of its rows has one.
  const QString oldest =
      u"SELECT id,min(t) FROM (SELECT sender AS id,min(logtime) AS t FROM "
      u"singlelog GROUP BY sender UNION ALL SELECT recver,min(logtime) FROM "
      u"singlelog GROUP BY recver) GROUP BY id"_qs;
  // Later than every message of the fixture, so a wrongly counted extra row shows up as a wrong
  // newest time.
  const std::int64_t t = kBaseTime + 100000;
  const QString insert =
      u"INSERT INTO singlelog (sender,recver,chat_type,logtime) VALUES (?,?,?,?)"_qs;
  const SqlValue null;
  // The sets aim at ways an index walk can go wrong. Id 2002, for example, has a type 1 row at t
  // and newer rows of types 0, 11 and NULL up to t + 7; its newest time as a member must stay t.
  // Ids 2004 and 2005 share the time t, so the id has to put 2004 first.
  const struct {
    const char* name;
    std::vector<SqlParams> rows;  // sender, receiver, chat type, time
  } cases[] = {
      {"the fixture alone", {}},
      {"rows without a sender or a receiver",
       {{null, kOwn, 1, t},
        {kBob, null, 2, t + 1},
        {null, null, 1, t + 2},
        {null, kCarol, 3, t + 3}}},
      {"rows without a time",
       {{kOwn, 2001, 1, null}, {kBob, kOwn, 1, null}, {kAppVisitor, kOwn, 10, null}}},
      {"newer rows of other chat types",
       {{kOwn, 2002, 1, t},
        {kOwn, 2002, 0, t + 5},
        {2002, kOwn, 11, t + 6},
        {2002, kOwn, null, t + 7},
        {2003, kOwn, 3, t + 8},
        {kWebVisitor, kOwn, 1, t + 9},
        {kQuietVisitor, kOwn, 1, t + 10}}},
      {"equal newest times",
       {{kOwn, 2005, 1, t},
        {2004, kOwn, 2, t},
        {kAppVisitor, kOwn, 10, t},
        {kOwn, kAppVisitor4, 11, t}}},
      {"visitors on both sides and notes to oneself",
       {{kAppVisitor, kAppVisitor4, 10, t + 20},
        {kAppVisitor, kAppVisitor, 10, t + 21},
        {kDave, kDave, 2, t + 22},
        {kWeChatVisitor, kOwn, null, t + 23}}},
      {"ids stored as text", {{u"x"_qs, kOwn, 1, t + 30}, {kOwn, u"1001"_qs, 1, t + 31}}},
  };
  // The rows of a case stay in the table, so each case also runs over the rows of those before it.
  // The references are queried again each time and take them into account.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    for (const SqlParams& row : test.rows)
      Exec(insert, row);
    EXPECT_EQ(rows(NewestRowPerPartner(HistoryKind::kSingle)), rows(newestOfMembers));
    for (int kind :
         {HistoryKind::kVisitorWeb, HistoryKind::kVisitorWeChat, HistoryKind::kVisitorApp})
      EXPECT_EQ(rows(NewestRowPerPartner(kind)), rows(newestOfVisitors.arg(VisitorTypes(kind))))
          << kind;
    // Only the content is compared here, since neither side is held to an order.
    EXPECT_EQ(sorted(rows(OldestRowPerId())), sorted(rows(oldest)));
  }
}

TEST_F(HistoryListsTest, RecentConversationsHaveOneRowPerPairOfPeople) {
  // The visitor rows are deleted in the second pass and stay deleted for the rest of the test, so
  // the order of the passes matters.
  HistoryQuery query;
  query.kind = HistoryKind::kSingle;
  for (const bool visitorsStored : {true, false}) {
    SCOPED_TRACE(visitorsStored ? "with visitors" : "without visitors");
    if (!visitorsStored) Exec(u"DELETE FROM visitor"_qs);
    std::vector<HistoryRecord> records;
    m_reader.GetRecentConversations(query, records);
    // The user wrote to Bob, Carol and Dave: three rows (never one for everything the user
    // sent), each with its pair's newest time, oldest conversation first.
    std::map<std::int32_t, std::int64_t> last;
    for (const HistoryRecord& record : records) {
      // A second row for the same partner, for instance one per direction, would fail here.
      EXPECT_FALSE(last.contains(record.id)) << record.id;
      last[record.id] = record.lastTime;
      EXPECT_EQ(record.kind, HistoryKind::kSingle);
      // The first time comes from the partner's entry in the first message map, not from the rows
      // of this list.
      EXPECT_EQ(record.firstTime, m_reader.FirstMessageTimes().at(record.id).firstTime);
    }
    for (const std::int32_t partner : {kBob, kCarol, kDave}) {
      ASSERT_TRUE(last.contains(partner)) << partner;
      EXPECT_EQ(last[partner], LastTime(kOwn, partner)) << partner;
    }
    EXPECT_TRUE(std::ranges::is_sorted(records, LastTimeLess));
    // A visitor's notice counts as a member row only while the visitor is unknown.
    EXPECT_EQ(last.contains(kWebVisitor), !visitorsStored);
  }
  // A newer reply keeps one row with the reply's time; the summary shortens pictures.
  AddSingle(kCarol, kOwn, 1, u"[PIC]/x.png[\\PIC] reply"_qs, kBaseTime + 999999);
  // Carol's reply is now the newest message, so her row moves to the end of the list, which runs
  // from oldest to newest. The names put the partner before the account's own name, whoever wrote
  // last.
  std::vector<HistoryRecord> records;
  m_reader.GetRecentConversations(query, records);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().id, kCarol);
  EXPECT_EQ(records.back().sender, kCarol);
  EXPECT_EQ(records.back().lastTime, kBaseTime + 999999);
  EXPECT_EQ(records.back().summary, u"[图片] reply"_qs);
  EXPECT_EQ(records.back().names, u"Carol_%; Alice"_qs);

  // Filters: a partner's name, a content.
  query.nameFilter = u"Dav"_qs;
  m_reader.GetRecentConversations(query, records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, kDave);
  query.nameFilter.clear();
  // Matches "carol 1" and "carol 10" to "carol 13" without regard to case. The row shows the
  // newest match, "carol 13", and not Carol's newer reply, which does not match.
  query.contentFilter = u"CAROL 1"_qs;
  m_reader.GetRecentConversations(query, records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].summary, u"carol 13"_qs);
}

// Unlike the partner list, this one includes kWebVisitor, which has no name. Its notice of chat
// type 2 at kBaseTime + 3990 counts as its newest message, so it follows kWebVisitor2, whose last
// row is at + 3970.
TEST_F(HistoryListsTest, RecentVisitorConversationsHaveOneRowPerVisitorOfTheKind) {
  const std::pair<std::int32_t, std::vector<std::int32_t>> kinds[] = {
      {HistoryKind::kVisitorWeb, {kWebVisitor, kWebVisitor2}},
      {HistoryKind::kVisitorWeChat, {kWeChatVisitor}},
      {HistoryKind::kVisitorApp, {kAppVisitor, kAppVisitor4}}};
  for (const auto& [kind, visitors] : kinds) {
    HistoryQuery query;
    query.kind = kind;
    std::vector<HistoryRecord> records;
    m_reader.GetRecentConversations(query, records);
    ASSERT_EQ(records.size(), visitors.size()) << kind;
    for (const HistoryRecord& record : records) {
      EXPECT_NE(std::ranges::find(visitors, record.id), visitors.end());
      std::int64_t last = 0;
      for (const StoredMessage& row : m_singles)
        if ((row.sender == record.id || row.receiver == record.id) && row.chatType != 1)
          last = std::max(last, row.time);
      EXPECT_EQ(record.lastTime, last);
    }
    EXPECT_TRUE(std::ranges::is_sorted(records, LastTimeLess));
  }
}

// The last argument of GetMultiLogIdsByTime selects groups when true and multi-person
// conversations when false. Each call replaces the content of records, so the vector is reused
// without clearing.
TEST_F(HistoryListsTest, MultiPersonConversationsAndGroups) {
  ASSERT_TRUE(m_reader.MultiPersonMap().contains(kMultiLog));
  EXPECT_EQ(m_reader.MultiPersonMap().at(kMultiLog).names, u"Alice; Bob(HR); Carol_%"_qs);
  ASSERT_TRUE(m_reader.GroupMap().contains(kGroupLog));
  // The group's members come from its publicgroup row, as its multilog row has an empty partner
  // text.
  EXPECT_EQ(m_reader.GroupMap().at(kGroupLog).members, u"1000,1002,1005"_qs);
  EXPECT_EQ(m_reader.GroupMap().at(kGroupLog).names, u"Alice; 1002; Dave"_qs);

  HistoryQuery query;
  std::vector<HistoryRecord> records;
  m_reader.GetMultiLogIdsByTime(query, records, false);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, HistoryKind::kMultiPerson);
  EXPECT_EQ(records[0].summary, u"Plans [图片]"_qs);
  std::int64_t last = 0;
  for (const StoredMessage& row : m_multis)
    if (row.multiLogId == kMultiLog) last = std::max(last, row.time);
  EXPECT_EQ(records[0].lastTime, last);

  // Both 0 and -1 mean no limit to one conversation; another id has to match, so 99 below finds
  // nothing.
  for (const std::int32_t id : {0, -1, kGroupLog}) {
    query.id = id;
    m_reader.GetMultiLogIdsByTime(query, records, true);
    ASSERT_EQ(records.size(), 1u) << id;
    EXPECT_EQ(records[0].id, kGroupLog);
  }
  query.id = 99;
  m_reader.GetMultiLogIdsByTime(query, records, true);
  EXPECT_TRUE(records.empty());
  // A member's name keeps the conversations that have the member.
  query.id = 0;
  // Dave (1005) is in the group's member list but not in that of the multi-person conversation, so
  // only the first call returns a row.
  query.nameFilter = u"Dave"_qs;
  m_reader.GetMultiLogIdsByTime(query, records, true);
  EXPECT_EQ(records.size(), 1u);
  m_reader.GetMultiLogIdsByTime(query, records, false);
  EXPECT_TRUE(records.empty());
  // A content search keeps the conversations with a match; its newest match sets the time.
  query.nameFilter.clear();
  // The blank at the end keeps "multi 20" to "multi 29" from matching. Only "multi 2 Hello_2" is
  // left, the third row added and therefore m_multis[2].
  query.contentFilter = u"multi 2 "_qs;
  m_reader.GetMultiLogIdsByTime(query, records, false);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].lastTime, m_multis[2].time);

  // A renamed member list gets its names again.
  HistoryRecord changed = m_reader.MultiPersonMap().at(kMultiLog);
  changed.members = u"1000,1005"_qs;
  m_reader.UpdateMultiChatRecord(changed);
  EXPECT_EQ(m_reader.MultiPersonMap().at(kMultiLog).names, u"Alice; Dave"_qs);
}

TEST_F(HistoryListsTest, FileSystemAndBroadcastRows) {
  HistoryQuery query;
  // With -1 the files of every sender are listed, newest first. The first row is i = 5, sent by
  // Bob, which gives file id 105 and size 5000.
  query.id = -1;
  std::vector<HistoryRecord> records;
  m_reader.GetFileLogList(query, records);
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[0].summary, u"file5.txt"_qs);
  EXPECT_EQ(records[0].path, u"/home/a/docs/file5.txt"_qs);
  EXPECT_EQ(records[0].members, u"1001,1000"_qs);
  EXPECT_EQ(records[0].names, u"Bob(HR); Alice"_qs);
  EXPECT_EQ(records[0].fileId, 105);
  EXPECT_EQ(records[0].fileSize, 5000);
  EXPECT_GT(records[0].firstTime, records[1].firstTime);
  // Bob is sender or receiver of all six files, yet only the three he sent remain: the name filter
  // looks at the sender.
  query.nameFilter = u"Bob"_qs;
  m_reader.GetFileLogList(query, records);
  EXPECT_EQ(records.size(), 3u);
  query.nameFilter = u"nobody"_qs;
  m_reader.GetFileLogList(query, records);
  EXPECT_TRUE(records.empty());
  query.nameFilter.clear();
  // Of the files the own id sent (i = 0, 2 and 4), the content filter picks one by its file name
  // without regard to case.
  query.id = kOwn;
  query.contentFilter = u"FILE4"_qs;
  m_reader.GetFileLogList(query, records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].fileId, 104);

  // System and broadcast rows append.
  g_strTitleName = u"Pelquardo"_qs;
  query = {};
  query.id = -1;
  query.kind = HistoryKind::kSystem;
  // One blank record is put in beforehand: the size 5 is that record plus the four system rows,
  // and the newest of these stands at index 1.
  records.assign(1, HistoryRecord{});
  m_reader.GetConversationList(query, records);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[1].summary, u"subject 3"_qs);
  EXPECT_EQ(records[1].names, u"Pelquardo用户"_qs);
  // For system rows the name filter is matched against the subject, without regard to case.
  query.nameFilter = u"SUBJECT 2"_qs;
  records.clear();
  m_reader.GetSystemLogList(query, records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].content, u"system 2"_qs);

  query = {};
  query.id = -1;
  query.kind = HistoryKind::kBroadcast;
  records.clear();
  m_reader.GetConversationList(query, records);
  ASSERT_EQ(records.size(), 2u);
  // The blocked-sending notice names the system; a titled broadcast shows its title.
  EXPECT_EQ(records[0].members, u"1004"_qs);
  EXPECT_EQ(records[0].names, u"系统; Carol_%"_qs);
  EXPECT_EQ(records[0].summary, u"Title"_qs);
  // Bob's broadcast has a font description as its style, which is no title, so the summary falls
  // back to the content.
  EXPECT_EQ(records[1].summary, u"plain broadcast"_qs);
  EXPECT_EQ(records[1].names, u"Bob(HR); Alice"_qs);

  // Kinds without a list leave the vector alone.
  query.kind = HistoryKind::kFile;
  m_reader.GetConversationList(query, records);
  EXPECT_EQ(records.size(), 2u);
}

}  // namespace
