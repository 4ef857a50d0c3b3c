/*
 * Fills the signed-in account's database with fixed rows before a test and keeps the message rows
 * in memory as well, so that tests can work out expected answers without the reader. SetUp writes
 * people, files and the other logs through Exec, and messages through AddSingle and AddMulti,
 * which also append a copy carrying the stored row's id to m_singles or m_multis. Singles and
 * Multis filter and sort those copies. Rows written or deleted through Exec alone do not reach the
 * copies. One running clock in SetUp makes each later message newer, and tests rely on that order.
 */
#include "HistoryFixture.h"

#include <algorithm>

#include "StatementSupport.h"

namespace {

// Folds only A to Z, so 'H' (72) becomes 'h' (104); other characters, accented letters included,
// compare as they are, like SQLite's built-in LIKE.
QChar FoldAscii(QChar c) {
  return c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + 32) : c;
}

// Works on its own copy of the vector. The id decides between rows of one second, which keeps the
// order the same on every run.
std::vector<StoredMessage> Sorted(std::vector<StoredMessage> rows) {
  std::ranges::sort(rows, [](const StoredMessage& a, const StoredMessage& b) {
    return std::tie(a.time, a.id) < std::tie(b.time, b.id);
  });
  return rows;
}

}  // namespace

// Tries the needle at each start position, with % and _ as ordinary characters. An empty needle
// matches at position 0, even in an empty haystack.
bool LikeContains(const QString& haystack, const QString& needle) {
  if (needle.size() > haystack.size()) return false;
  for (qsizetype start = 0; start + needle.size() <= haystack.size(); ++start) {
    qsizetype i = 0;
    while (i < needle.size() && FoldAscii(haystack[start + i]) == FoldAscii(needle[i]))
      ++i;
    if (i == needle.size()) return true;
  }
  return false;
}

// A failed ASSERT leaves only this function and the caller goes on with its next statement. When
// it happens during SetUp, gtest still skips the test body.
void HistoryFixture::Exec(const QString& sql, const SqlParams& params) {
  ASSERT_TRUE(ExecuteOnPath(MainDatabasePath(), sql, params)) << sql.toStdString();
}

std::int32_t HistoryFixture::AddSingle(std::int32_t sender, std::int32_t receiver,
                                       std::int32_t chatType, const QString& content,
                                       std::int64_t time, std::int32_t id) {
  // The values follow the field order of StoredMessage; the message type 1 has to agree with the
  // literal 1 in both statements below.
  StoredMessage row{id, sender, receiver, chatType, 0, 1, u"0,0,0,0,200,0,宋体"_qs, content, time};
  SqlParams params{sender, receiver, chatType, row.style, content, time};
  QString sql =
      u"INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,"
      u"logtime) VALUES (?,?,?,1,?,?,?)"_qs;
  // Id 0 leaves the choice to the database. A given id is appended as the last parameter, so the
  // id column has to stay last in this statement.
  if (id != 0) {
    sql =
        u"INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,logtime,"
        u"id) VALUES (?,?,?,1,?,?,?,?)"_qs;
    params.emplace_back(id);
  }
  row.id = InsertOnPath(MainDatabasePath(), sql, params);
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
  // copy is recorded even when the insert failed.
  EXPECT_NE(row.id, 0);
  m_singles.push_back(row);
  return row.id;
}

std::int32_t HistoryFixture::AddMulti(std::int32_t multiLogId, std::int32_t sender,
                                      const QString& content, std::int64_t time) {
  // Receiver and chat type stay 0 in the copy, since this insert stores neither of them.
  StoredMessage row{0, sender, 0, 0, multiLogId, 1, u"0,0,0,0,200,0,宋体"_qs, content, time};
  row.id = InsertOnPath(MainDatabasePath(),
                        u"INSERT INTO multilogatt (multilog_id,sender,message_type,style,content,"
                        u"logtime) VALUES (?,?,1,?,?,?)"_qs,
                        {multiLogId, sender, row.style, content, time});
  EXPECT_NE(row.id, 0);
  m_multis.push_back(row);
  return row.id;
}

std::vector<StoredMessage> HistoryFixture::Singles(
    const std::function<bool(const StoredMessage&)>& pass) const {
  std::vector<StoredMessage> rows;
  // Filters into a new vector, so m_singles keeps its insertion order.
  std::ranges::copy_if(m_singles, std::back_inserter(rows), pass);
  return Sorted(rows);
}

std::vector<StoredMessage> HistoryFixture::Multis(
    const std::function<bool(const StoredMessage&)>& pass) const {
  std::vector<StoredMessage> rows;
  std::ranges::copy_if(m_multis, std::back_inserter(rows), pass);
  return Sorted(rows);
}

void HistoryFixture::SetUp() {
  using namespace HistoryIds;
  ASSERT_TRUE(m_account.Ready());
  const QString contact =
      u"INSERT INTO contact (id,nickname,type,description,avatar) VALUES "
      u"(?,?,?,?,?)"_qs;
  Exec(contact, {kOwn, u"Alice"_qs, 2, QString(), 3});
  Exec(contact, {kBob, u"Bob"_qs, 2, u"HR"_qs, 5});
  Exec(contact, {kBlank, QString(), 2, QString(), -4});
  Exec(contact, {kSales, u"Sales"_qs, 1, QString(), 0});
  Exec(contact, {kCarol, u"Carol_%"_qs, 2, QString(), 7});
  Exec(contact, {kDave, u"Dave"_qs, 2, QString(), 8});
  const QString visitor =
      u"INSERT INTO visitor (id,type,remark,last_login_province,"
      u"last_login_city) VALUES (?,?,?,?,?)"_qs;
  Exec(visitor, {kWebVisitor, 1, QString(), u"Beijing"_qs, u"Beijing"_qs});
  Exec(visitor, {kWeChatVisitor, 2, u"VIP"_qs, QString(), QString()});
  Exec(visitor, {kAppVisitor, 3, QString(), u"Hebei"_qs, u"Baoding"_qs});
  Exec(visitor, {kAppVisitor4, 4, u"App客"_qs, u"Beijing"_qs, u" Beijing "_qs});
  Exec(visitor, {kQuietVisitor, 3, u"Quiet"_qs, QString(), QString()});
  Exec(visitor, {kWebVisitor2, 1, QString(), QString(), QString()});
  const QString weixin = u"INSERT INTO visitor_weixin_info (id,name) VALUES (?,?)"_qs;
  Exec(weixin, {kWeChatVisitor, u"微信名"_qs});
  Exec(weixin, {kWebVisitor2, QString()});

  // One-to-one: 40 messages with Bob (texts with search characters), 14 with Carol, one to
  // Dave, notices with Bob, and a note to oneself.
  const QString texts[] = {u"Hello World"_qs, u"it's 50% off"_qs, u"path C:\\temp\\x"_qs,
                           u"snake_case"_qs,  u"你好世界"_qs,     u"[PIC]/p/a.png[\\PIC] pic"_qs,
                           u"HELLO again"_qs, u"😀 smile"_qs,      u"100%_done"_qs,
                           u"a\\_b"_qs};
  // Each message takes the clock's value after its own step: the first one is at kBaseTime + 60,
  // the fortieth at kBaseTime + 2400.
  std::int64_t time = kBaseTime;
  for (int i = 0; i < 40; ++i) {
    // Every third message, from i = 0 to 39, comes from Bob: 14 from him and 26 to him.
    const bool own = i % 3 != 0;
    AddSingle(own ? kOwn : kBob, own ? kBob : kOwn, 1, texts[i % 10] + QString::number(i),
              time += 60);
  }
  AddSingle(kBob, kOwn, 2, u"Bob 文件 notice"_qs, time += 60);
  AddSingle(kOwn, kOwn, 1, u"note to self"_qs, time += 60);
  for (int i = 0; i < 14; ++i)
    AddSingle(i % 2 ? kCarol : kOwn, i % 2 ? kOwn : kCarol, 1, u"carol %1"_qs.arg(i), time += 30);
  AddSingle(kOwn, kDave, 1, u"to dave"_qs, time += 30);
  // Visitors: their conversations, a member-chat row with a visitor, and a notice with one.
  const std::int32_t visitors[] = {kWebVisitor, kWeChatVisitor, kAppVisitor, kAppVisitor4,
                                   kWebVisitor2};
  // Ten messages for each visitor. A visitor's turns are five apart, so i changes between even and
  // odd and the direction alternates. Type 11 needs i % 4 == 0, which is even, so those rows all
  // come from the visitor.
  for (int i = 0; i < 50; ++i) {
    const std::int32_t v = visitors[i % 5];
    const bool fromVisitor = i % 2 == 0;
    AddSingle(fromVisitor ? v : kOwn, fromVisitor ? kOwn : v, i % 4 == 0 ? 11 : 10,
              u"visitor %1 says %2"_qs.arg(v).arg(i), time += 20);
  }
  AddSingle(kWebVisitor, kOwn, 2, u"visitor notice"_qs, time += 20);

  // Multi-person conversation 1 (Bob and Carol) and group 2.
  Exec(
      u"INSERT INTO multilog (id,create_id,chat_id,partner,subject,logtime) VALUES "
      u"(?,?,?,?,?,?)"_qs,
      {kMultiLog, kOwn, 55, u"1000,1001,1004"_qs, u"Plans [PIC]x[\\PIC]"_qs, kBaseTime});
  Exec(
      u"INSERT INTO multilog (id,create_id,chat_id,partner,subject,logtime) VALUES "
      u"(?,0,?,'',?,?)"_qs,
      {kGroupLog, kGroupSid, u"Group"_qs, kBaseTime});
  // The group's own multilog row has an empty partner text; its members stand here, joined through
  // kGroupSid, which is that row's chat_id.
  Exec(u"INSERT INTO publicgroup (sid,name,member) VALUES (?,?,?)"_qs,
       {kGroupSid, u"Group"_qs, u"1000,1002,1005"_qs});
  // 0 and -2 belong to no stored contact, so the conversation also holds senders without a contact
  // row, six messages for each sender.
  const std::int32_t multiSenders[] = {kOwn, kBob, kCarol, 0, -2};
  for (int i = 0; i < 30; ++i)
    AddMulti(kMultiLog, multiSenders[i % 5], u"multi %1 Hello_%2"_qs.arg(i).arg(i % 3), time += 10);
  for (int i = 0; i < 25; ++i)
    AddMulti(kGroupLog, i % 2 ? kDave : kOwn, u"group %1"_qs.arg(i), time += 10);

  // Files, system messages, broadcasts and verification messages.
  for (int i = 0; i < 6; ++i)
    Exec(
        u"INSERT INTO filelognew (sender,partner,type,fileid,filename,filesize,logtime) "
        u"VALUES (?,?,0,?,?,?,?)"_qs,
        {i % 2 ? kBob : kOwn, i % 2 ? u"1000"_qs : u"1001"_qs, 100 + i,
         u"/home/a/docs/file%1.txt"_qs.arg(i), 1000 * i, time += 5});
  for (int i = 0; i < 4; ++i)
    Exec(u"INSERT INTO systemlog (sender,subject,style,content,logtime) VALUES (?,?,?,?,?)"_qs,
         {0, u"subject %1"_qs.arg(i), u"style %1"_qs.arg(i), u"system %1"_qs.arg(i), time += 5});
  Exec(u"INSERT INTO broadcastlog (sender,partner,style,content,logtime) VALUES (?,?,?,?,?)"_qs,
       {kBob, u"1000"_qs, u"0,0,0,0,200,0,宋体"_qs, u"plain broadcast"_qs, time += 5});
  Exec(u"INSERT INTO broadcastlog (sender,partner,style,content,logtime) VALUES (?,?,?,?,?)"_qs,
       {kCarol, u"系统提示：禁止发送消息！"_qs, u"Title"_qs, u"titled"_qs, time += 5});
  // Gives type 39 to i = 4, 9 and 14, type 31 to the six other odd values and type 1 to the six
  // other even ones.
  for (int i = 0; i < 15; ++i)
    Exec(
        u"INSERT INTO friendlog (type,partner,remark,logtime,groupsid,reqid,groupname,opname) "
        u"VALUES (?,?,?,?,?,?,?,?)"_qs,
        {i % 5 == 4 ? 39 : (i % 2 ? 31 : 1), kBob, u"remark %1"_qs.arg(i), time += 5, kGroupSid, i,
         u"Group"_qs, u"Bob"_qs});
}
