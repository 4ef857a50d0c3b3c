// The chat log rows a conversation writes: texts come back as they went in (apostrophes
// included), a bare line break is not stored, the first message of a multi-person
// conversation makes its multilog row (subject, partners, the recent name of its first 10
// characters) before its message row, and a row that cannot be written is reported and leaves
// the recent conversations alone.

#include <gtest/gtest.h>

#include "ChatConversation.h"
#include "ChatLogWriter.h"
#include "HistoryCalls.h"
#include "KnownPeople.h"
#include "RecentConversationCalls.h"
#include "SignedInAccount.h"
#include "StatementSupport.h"

namespace {

class RecordingRecent : public RecentConversationCalls {
 public:
  RecordingRecent() { RecentConversationCalls::Register(this); }
  ~RecordingRecent() override { RecentConversationCalls::Register(nullptr); }
  void RecordRecentMessage(std::int32_t type, std::int32_t fromId, std::int32_t createId,
                           std::int32_t chatId, std::int64_t time,
                           const QString& content) override {
    messages << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(type)
                    .arg(fromId)
                    .arg(createId)
                    .arg(chatId)
                    .arg(time)
                    .arg(content);
  }
  void SaveRecentGroup(std::int32_t createId, std::int32_t chatId,
                       const std::vector<std::int32_t>& members, const QString& name) override {
    QStringList ids;
    for (std::int32_t id : members)
      ids << QString::number(id);
    groups << QStringLiteral("%1 %2 [%3] %4").arg(createId).arg(chatId).arg(ids.join(u',')).arg(name);
  }
  QStringList messages;
  QStringList groups;
};

// The message manager above the conversations: what it is told of new history.
class RecordingHistory : public HistoryCalls {
 public:
  RecordingHistory() { HistoryCalls::Register(this); }
  ~RecordingHistory() override { HistoryCalls::Register(nullptr); }
  void PartnerGainedHistory(int kind, std::int32_t id) override {
    calls << QStringLiteral("partner %1 %2").arg(kind).arg(id);
  }
  void MultiPersonLogAdded(const MultiPersonLogRow& row) override {
    calls << QStringLiteral("multi %1 %2/%3 [%4] %5 %6")
                 .arg(row.id)
                 .arg(row.creatorId)
                 .arg(row.chatId)
                 .arg(row.members, row.subject)
                 .arg(row.time);
  }
  QStringList calls;
};

class ChatLogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_account.Ready()); }
  static QString Main() { return MainDatabasePath(); }

  SignedInAccount m_account;
  KnownPeople m_people;
  RecordingRecent m_recent;
  RecordingHistory m_history;
};

TEST_F(ChatLogWriterTest, SingleLogRowsComeBackAsTheyWentIn) {
  struct Case {
    const char* name;
    QString content;
    LogWrite result;
  };
  const Case cases[] = {
      {"an apostrophe", QStringLiteral("it's bob's"), LogWrite::Stored},
      {"a quote and a comma", QStringLiteral("say \"hi\", '); DROP TABLE singlelog; --"),
       LogWrite::Stored},
      {"a bare line break", QStringLiteral("\r\n"), LogWrite::Empty},
      {"nothing", QString(), LogWrite::Empty},
      {"line breaks and text", QStringLiteral("a\r\nb"), LogWrite::Stored},
  };
  std::int64_t time = 4'102'444'800;  // 2100: past the 32-bit seconds
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++time;
    EXPECT_EQ(ChatLogWriter::SaveToSingleLog(kAlice, kBob, 1, 1, QStringLiteral("0,0,0,0,200,0,宋体"),
                                             c.content, time),
              c.result);
    const QString stored = SignedInAccount::QueryText(
        Main(), QStringLiteral("SELECT content FROM singlelog WHERE logtime=?"), {time});
    EXPECT_EQ(stored, c.result == LogWrite::Stored ? c.content : QString());
  }
  // Only what was stored is recorded for the recent list, under the partner (bob).
  ASSERT_EQ(m_recent.messages.size(), 3);
  EXPECT_TRUE(m_recent.messages[0].startsWith(QStringLiteral("0 5 0 0 4102444801 it's")));
  // Received from bob: the partner is bob too.
  ASSERT_EQ(ChatLogWriter::SaveToSingleLog(kBob, kAlice, 1, 1, {}, QStringLiteral("hi"), 7),
            LogWrite::Stored);
  EXPECT_EQ(m_recent.messages.back(), QStringLiteral("0 5 0 0 7 hi"));
  // A notice comes from the user, chat type 2.
  ASSERT_EQ(ChatLogWriter::SaveNoticeToSingleLog(kBob, QStringLiteral("s"), QStringLiteral("shook"), 9),
            LogWrite::Stored);
  EXPECT_EQ(SignedInAccount::QueryInt(
                Main(), QStringLiteral("SELECT chat_type FROM singlelog WHERE content='shook' AND "
                                       "sender=? AND recver=?"),
                {kAlice, kBob}),
            2);
}

TEST_F(ChatLogWriterTest, TheFirstMultiPersonMessageMakesItsConversationRow) {
  ChatConversation chat(ChatKind::MultiPerson, kAlice);
  chat.SetSession(kAlice, 1700000123, {kBob, kCarol});
  const QString first = QStringLiteral("it's the first message");
  ASSERT_EQ(chat.MultiLogId(), -1);
  EXPECT_EQ(ChatLogWriter::SaveToMultiLog(chat, kAlice, 1, QStringLiteral("st"), first, 100),
            LogWrite::Stored);
  const std::int32_t id = chat.MultiLogId();
  ASSERT_GT(id, 0);
  EXPECT_EQ(SignedInAccount::QueryText(Main(), QStringLiteral("SELECT subject FROM multilog WHERE id=?"),
                                       {id}),
            first);
  EXPECT_EQ(SignedInAccount::QueryText(Main(), QStringLiteral("SELECT partner FROM multilog WHERE id=?"),
                                       {id}),
            QStringLiteral("5,6,1"));
  EXPECT_EQ(SignedInAccount::QueryInt(Main(),
                                      QStringLiteral("SELECT count(*) FROM multilogatt WHERE "
                                                     "multilog_id=? AND content=?"),
                                      {id, first}),
            1);
  ASSERT_EQ(m_recent.groups.size(), 1);
  EXPECT_EQ(m_recent.groups[0], QStringLiteral("1 1700000123 [5,6] it's the f"));
  EXPECT_EQ(m_recent.messages, QStringList{QStringLiteral("1 1 1 1700000123 100 ") + first});

  // The next message goes into the same row; the history cleared, a new row is made.
  EXPECT_EQ(ChatLogWriter::SaveToMultiLog(chat, kBob, 1, {}, QStringLiteral("second"), 101),
            LogWrite::Stored);
  EXPECT_EQ(chat.MultiLogId(), id);
  EXPECT_EQ(m_recent.groups.size(), 1);
  CSqlite db;
  ASSERT_EQ(db.Open(Main()), 0);
  ASSERT_EQ(db.Execute(QStringLiteral("DELETE FROM multilog")), 0);
  db.Close();
  EXPECT_EQ(ChatLogWriter::SaveToMultiLog(chat, kAlice, 1, {}, QStringLiteral("third"), 102),
            LogWrite::Stored);
  EXPECT_EQ(SignedInAccount::QueryInt(Main(), QStringLiteral("SELECT count(*) FROM multilog")), 1);
  EXPECT_EQ(SignedInAccount::QueryText(Main(), QStringLiteral("SELECT subject FROM multilog WHERE id=?"),
                                       {chat.MultiLogId()}),
            QStringLiteral("third"));
}

// Every stored one-to-one message or file notice tells the manager of its partner (it adds
// only partners it does not list); other chat types and unstored rows tell it nothing; a new
// multi-person conversation row is told once, with its id, members and subject.
TEST_F(ChatLogWriterTest, TheMessageManagerHearsOfNewPartnersAndConversations) {
  struct Case {
    const char* name;
    std::int32_t sender, receiver, chatType;
    QString content;
    const char* call;  // nullptr: none
  };
  const Case cases[] = {
      {"received message", kBob, kAlice, 1, QStringLiteral("hi"), "partner 1 5"},
      {"sent message", kAlice, kCarol, 1, QStringLiteral("hi"), "partner 1 6"},
      {"file notice", kAlice, kBob, 2, QStringLiteral("file"), "partner 1 5"},
      {"visitor message", kBob, kAlice, 11, QStringLiteral("hi"), nullptr},
      {"nothing stored", kBob, kAlice, 1, QStringLiteral("\r\n"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_history.calls.clear();
    ChatLogWriter::SaveToSingleLog(c.sender, c.receiver, c.chatType, 1, {}, c.content, 100);
    EXPECT_EQ(m_history.calls, c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList{});
  }

  m_history.calls.clear();
  ChatConversation chat(ChatKind::MultiPerson, kAlice);
  chat.SetSession(kAlice, 1700000124, {kBob, kCarol});
  ASSERT_EQ(ChatLogWriter::SaveToMultiLog(chat, kAlice, 1, {}, QStringLiteral("plan"), 200),
            LogWrite::Stored);
  ASSERT_EQ(ChatLogWriter::SaveToMultiLog(chat, kBob, 1, {}, QStringLiteral("ok"), 201),
            LogWrite::Stored);
  EXPECT_EQ(m_history.calls,
            QStringList{QStringLiteral("multi %1 1/1700000124 [5,6,1] plan 200").arg(chat.MultiLogId())});
}

TEST_F(ChatLogWriterTest, AFailedWriteIsReportedAndNotRecorded) {
  CSqlite db;
  ASSERT_EQ(db.Open(Main()), 0);
  ASSERT_EQ(db.Execute(QStringLiteral("DROP TABLE singlelog")), 0);
  ASSERT_EQ(db.Execute(QStringLiteral("DROP TABLE multilogatt")), 0);
  db.Close();
  EXPECT_EQ(ChatLogWriter::SaveToSingleLog(kAlice, kBob, 1, 1, {}, QStringLiteral("lost"), 5),
            LogWrite::Failed);
  ChatConversation chat(ChatKind::MultiPerson, kAlice);
  chat.SetSession(kAlice, 42, {kBob});
  EXPECT_EQ(ChatLogWriter::SaveToMultiLog(chat, kAlice, 1, {}, QStringLiteral("lost"), 5),
            LogWrite::Failed);
  EXPECT_TRUE(m_recent.messages.isEmpty());
}

}  // namespace
