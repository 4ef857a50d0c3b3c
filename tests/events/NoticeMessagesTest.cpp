// Broadcasts, system and OA messages and the notices of the user's own broadcasts: a broadcast
// is logged and waits hidden behind a notice and a message-box entry, or pops up; one from the
// own other terminal is only logged; its formatted body is read from a received picture only;
// system messages reach the bubble only when meant for this client, OA messages only whole;
// failure and refusal notices take strictly increasing times; data-line texts go to the data
// line or, already read, to its log.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "AppToolCalls.h"
#include "BroadcastWindowCalls.h"
#include "DataLineItem.h"
#include "NoticeRows.h"
#include "PendingNotices.h"
#include "PresenterFixture.h"
#include "RecordingTips.h"
#include "SessionPaths.h"

namespace {

// Broadcast windows that can be made (handles from 0x7000 on) unless told otherwise.
class RecordingBroadcastWindows final : public BroadcastWindowCalls {
 public:
  // Registering in the constructor and clearing in the destructor keeps the registered pointer
  // from outliving this object.
  RecordingBroadcastWindows() { BroadcastWindowCalls::Register(this); }
  ~RecordingBroadcastWindows() override { BroadcastWindowCalls::Register(nullptr); }

  HWND CreateBroadcastShown(const BroadcastShown& broadcast, bool show) override {
    // A refused window is not recorded, so the two lists hold only broadcasts that got a handle.
    if (!canMake) return HWND{};
    (show ? shown : hidden).push_back(broadcast);
    // The sizes are taken after the push, so the first handle is 0x7001. Clearing the lists starts
    // the numbering again.
    return static_cast<HWND>(0x7000 + shown.size() + hidden.size());
  }

  bool canMake = true;
  std::vector<BroadcastShown> shown;
  std::vector<BroadcastShown> hidden;
};

// Keeps the texts handed to the data line, so a test can tell a text that was passed on from one
// that was only logged.
class RecordingDataLine final : public AppToolCalls {
 public:
  RecordingDataLine() { AppToolCalls::Register(this); }
  ~RecordingDataLine() override { AppToolCalls::Register(nullptr); }
  void OnDataLineText(const DataLineItem& item) override { texts.push_back(item); }
  std::vector<DataLineItem> texts;
};

// Builds a well-formed header with display value 3000 and the title's true byte length. The
// closing zero byte is not counted in that length, just as the connection's own appended byte is
// not.
std::vector<std::uint8_t> SystemHeader(std::uint32_t version, std::uint32_t expiry,
                                       const QString& title) {
  const QByteArray text = title.toUtf8();
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t value :
       {version, expiry, 3000u, static_cast<std::uint32_t>(text.size())}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

}  // namespace

// The recorders are members of the derived fixture, so they are made after the presenter's fixture
// and destroyed before it.
class NoticeMessagesTest : public PresenterFixture {
 protected:
  // The text carries the recipients' ids in its first line and the body after the line feed;
  // receivers names only the user who got it. The sender decides whether it counts as somebody
  // else's broadcast or as the user's own.
  std::unique_ptr<ReceivedMessage> Broadcast(std::int32_t sender, const QString& text,
                                             std::uint32_t time = kNow) {
    auto message = std::make_unique<ReceivedMessage>();
    message->kind = 3;
    message->sender = QString::number(sender);
    message->receivers = QString::number(kAlice);
    message->content = text;
    message->time = time;
    return message;
  }
  // A system message carries its binary header in the font field, while content holds the message
  // text itself. The header may be malformed on purpose.
  std::unique_ptr<ReceivedMessage> System(std::vector<std::uint8_t> header, const char* receivers) {
    auto message = std::make_unique<ReceivedMessage>();
    message->kind = 4;
    message->font = std::move(header);
    message->receivers = QString::fromUtf8(receivers);
    message->content = QStringLiteral("今晚停机");
    message->time = kNow;
    return message;
  }

  // One row of broadcastlog, its fields in the order of the select below.
  struct Logged {
    std::int32_t sender;
    QString partnerText;
    QString style;
    std::int64_t time;
    QString content;
  };
  // The rows of the broadcast log, oldest first.
  static std::vector<Logged> LoggedBroadcasts() {
    std::vector<Logged> rows;
    CSqlite db;
    if (db.Open(UserFolders::MainDbPath()) != 0 ||
        db.ExecuteQuery(QStringLiteral(
            "select sender,partner,style,logtime,content from broadcastlog order by id")) != 0)
      return rows;
    // Zero means that a row was read; any other result ends the loop.
    while (db.NextRow() == 0) {
      rows.push_back({static_cast<std::int32_t>(db.GetInt64At(0)), db.GetTextAt(1), db.GetTextAt(2),
                      db.GetInt64At(3), db.GetTextAt(4)});
    }
    return rows;
  }

  // The broadcast and data-line recorders register themselves when constructed, so every test in
  // this fixture runs with them in place.
  RecordingBroadcastWindows m_broadcasts;
  RecordingTips m_tips;
  RecordingDataLine m_dataLine;
};

TEST_F(NoticeMessagesTest, AReceivedBroadcastIsLoggedAndWaitsHiddenWithOneSound) {
  m_messages.OnIncomingMessage(Broadcast(kBob, QStringLiteral("1002,1003\n下午开会")));
  const std::vector<Logged> logged = LoggedBroadcasts();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].sender, kBob);
  // The log keeps the ids as they were sent, while the window below gets them resolved to
  // "bob;carol".
  EXPECT_EQ(logged[0].partnerText, QStringLiteral("1002,1003"));
  // Without a formatted body the style column holds a font description; with one it holds the
  // plain text instead.
  EXPECT_EQ(logged[0].style, QStringLiteral("0,0,0,0,200,0,宋体"));
  EXPECT_EQ(logged[0].time, kNow);
  EXPECT_EQ(logged[0].content, QStringLiteral("下午开会"));
  ASSERT_EQ(m_broadcasts.hidden.size(), 1u);
  EXPECT_TRUE(m_broadcasts.shown.empty());
  EXPECT_EQ(m_broadcasts.hidden[0].senderName, QStringLiteral("bob"));
  EXPECT_EQ(m_broadcasts.hidden[0].recipientNames, QStringLiteral("bob;carol"));
  // The hidden window is listed under the key of its pending notice.
  ASSERT_EQ(m_host.windows.Entries().size(), 1u);
  // The window list and the pending notices number their kinds separately, 1 and 3 here, so only
  // the key ties the two entries together.
  EXPECT_EQ(m_host.windows.Entries()[0].kind, 1);
  ASSERT_EQ(m_box.pending.Notices().size(), 1u);
  EXPECT_EQ(m_box.pending.Notices()[0].kind, 3);
  EXPECT_EQ(m_box.pending.Notices()[0].key, m_host.windows.Entries()[0].key);
  ASSERT_EQ(m_store.Entries().size(), 1u);
  EXPECT_EQ(m_store.Entries()[0].type, 3);
  EXPECT_EQ(m_store.Entries()[0].subject, QStringLiteral("下午开会"));
  // The entry is stored in the database as well as in memory, unlike that of a failed broadcast.
  EXPECT_EQ(BoxRows("select count(*) from msgboxmain where type=3"), 1);
  EXPECT_EQ(m_sound.played.size(), 1u);
  // The notice list reads it back as it came: its text, sender, time and recipients.
  std::vector<NoticeRow> rows;
  ASSERT_TRUE(LoadNoticeRows(0, rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].title, QStringLiteral("下午开会"));
  // A plain broadcast's text is the title; the body is only for formatted text.
  EXPECT_TRUE(rows[0].body.isEmpty());
  EXPECT_EQ(rows[0].sender, kBob);
  EXPECT_EQ(rows[0].time, kNow);
  EXPECT_EQ(rows[0].partner, QStringLiteral("1002,1003"));
}

TEST_F(NoticeMessagesTest, ABroadcastPopsUpOrIsOnlyLoggedAsItsFlagsSay) {
  struct Case {
    const char* name;
    std::int32_t sender;
    int pop;
    bool alreadyRead;
    bool canMake;
    int shown;
    int boxed;
    int sounds;
  };
  // The first row pops up and needs no box entry. In the next two no window can be made, so the
  // box entry still brings the text to the user. The last two are only logged, the own broadcast
  // even though pop is set.
  const Case cases[] = {
      {"pop", kBob, 1, false, true, 1, 0, 1},
      {"pop without a window", kBob, 1, false, false, 0, 1, 1},
      {"no window can be made", kBob, 0, false, false, 0, 1, 1},
      {"already read", kBob, 0, true, true, 0, 0, 0},
      {"from the own other terminal", kAlice, 1, false, true, 0, 0, 0},
  };
  // Raised before each message, so the five broadcasts carry kNow + 1 to kNow + 5.
  std::uint32_t time = kNow;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_broadcasts.shown.clear();
    m_broadcasts.hidden.clear();
    // The log and the store keep their rows from case to case, so they are compared by difference;
    // the recorders are cleared instead.
    const std::size_t logged = LoggedBroadcasts().size();
    m_sound.played.clear();
    const std::size_t entries = m_store.Entries().size();
    // The setup is one shared object, so each case sets pop itself rather than inherit it from the
    // case before.
    UserSetup::Instance().pop = c.pop;
    m_broadcasts.canMake = c.canMake;
    auto message = Broadcast(c.sender, QStringLiteral("1002\n通知"), ++time);
    message->alreadyRead = c.alreadyRead;
    m_messages.OnIncomingMessage(std::move(message));
    // Logging does not depend on the flags: every case adds exactly one row.
    EXPECT_EQ(LoggedBroadcasts().size(), logged + 1);
    EXPECT_EQ(static_cast<int>(m_broadcasts.shown.size()), c.shown);
    EXPECT_TRUE(m_broadcasts.hidden.empty());
    EXPECT_EQ(static_cast<int>(m_store.Entries().size() - entries), c.boxed);
    EXPECT_EQ(static_cast<int>(m_sound.played.size()), c.sounds);
  }
  // A pending notice goes with a hidden window. The two boxed cases had no window, so they left an
  // entry in the store but no notice.
  EXPECT_TRUE(m_box.pending.Notices().empty());
}

TEST_F(NoticeMessagesTest, TheFormattedBodyIsReadOnlyFromAReceivedPictureAndThenDeleted) {
  const QString folder = SessionPaths::UserFolder() + QStringLiteral("/recvpic");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString body = folder + QStringLiteral("/1002_9");
  const QString older = folder + QStringLiteral("/1002_3");
  // Each file goes out of scope at the end of its turn, which flushes and closes it before the
  // message is handled.
  for (const QString& path : {body, older}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("{\\rtf1 正文}").toUtf8());
  }
  auto message = Broadcast(kBob, QStringLiteral("1000\n通知"));
  // Each number matches the end of its file name, 9 with 1002_9. Of the two, only picture 9 is
  // taken as the body; picture 3 must be neither read nor deleted.
  message->picturePaths = {{3, older}, {9, body}};
  m_messages.OnIncomingMessage(std::move(message));
  ASSERT_EQ(m_broadcasts.hidden.size(), 1u);
  EXPECT_EQ(m_broadcasts.hidden[0].richBody, QStringLiteral("{\\rtf1 正文}"));
  EXPECT_FALSE(QFile::exists(body));
  EXPECT_TRUE(QFile::exists(older));
  ASSERT_EQ(m_store.Entries().size(), 1u);
  // The box entry takes the formatted body too, so the text outlives the deleted file.
  EXPECT_EQ(m_store.Entries()[0].body, QStringLiteral("{\\rtf1 正文}"));
  // The log keeps the formatted body, with the plain one as its style text.
  ASSERT_EQ(LoggedBroadcasts().size(), 1u);
  EXPECT_EQ(LoggedBroadcasts()[0].content, QStringLiteral("{\\rtf1 正文}"));
  EXPECT_EQ(LoggedBroadcasts()[0].style, QStringLiteral("通知"));

  // A name the connection does not give, or a file elsewhere, is neither read nor deleted.
  QTemporaryDir elsewhere;
  // Each path breaks one condition only: this one has a fitting name in the wrong folder, the next
  // an unfitting name in the right folder. Dropping either check would therefore fail one turn of
  // the loop.
  const QString outside = elsewhere.filePath(QStringLiteral("1002_10"));
  const QString oddName = folder + QStringLiteral("/notes.txt");
  for (const QString& path : {outside, oddName}) {
    SCOPED_TRACE(path.toStdString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret");
    // The file is still in scope when the message is handled, so it must be closed here for its
    // content to be on disk.
    file.close();
    auto sneaky = Broadcast(kBob, QStringLiteral("1000\n通知"));
    sneaky->picturePaths = {{10, path}};
    m_broadcasts.hidden.clear();
    m_messages.OnIncomingMessage(std::move(sneaky));
    // The refused path costs only the formatted body; the broadcast itself still arrives.
    ASSERT_EQ(m_broadcasts.hidden.size(), 1u);
    EXPECT_TRUE(m_broadcasts.hidden[0].richBody.isEmpty());
    EXPECT_TRUE(QFile::exists(path));
  }
  // A missing file leaves the broadcast without its body.
  auto missing = Broadcast(kBob, QStringLiteral("1000\n通知"));
  // Name and folder are both acceptable here, so the missing file is the only difference.
  missing->picturePaths = {{11, folder + QStringLiteral("/1002_11")}};
  m_broadcasts.hidden.clear();
  m_messages.OnIncomingMessage(std::move(missing));
  ASSERT_EQ(m_broadcasts.hidden.size(), 1u);
  EXPECT_TRUE(m_broadcasts.hidden[0].richBody.isEmpty());
}

TEST_F(NoticeMessagesTest, ASystemMessageReachesTheBubbleOnlyWhenMeantForThisClient) {
  struct Case {
    const char* name;
    std::uint32_t target;
    std::uint32_t expiry;
    const char* receivers;
    std::optional<std::uint32_t> version;
    bool shown;
  };
  // Each rejected row fails for a single reason. The expired one, for example, uses client type 1,
  // which is accepted, so that only its expiry can drop it.
  const Case cases[] = {
      {"for everybody", 0, 0, "0,0", kVersion, true},
      {"another client type", 0, 0, "0,2", kVersion, false},
      {"expired", 0, kNow - 10, "0,1", kVersion, false},
      {"this version", kVersion, 0, "0,0", kVersion, true},
      {"another version", kVersion, 0, "0,0", 0x01020303, false},
      {"no version file", kVersion, 0, "0,0", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_tips.bubbles.clear();
    m_sound.played.clear();
    // Set before the message is sent, because the version is judged per message: the same target
    // passes in one row and fails in the next two.
    m_programVersion = c.version;
    m_messages.OnIncomingMessage(
        System(SystemHeader(c.target, c.expiry, QStringLiteral("维护通知")), c.receivers));
    // An assertion rather than an expectation, since the checks below index the first bubble. A
    // message that is not shown must make no sound either.
    ASSERT_EQ(m_tips.bubbles.size(), c.shown ? 1u : 0u);
    EXPECT_EQ(m_sound.played.size(), c.shown ? 1u : 0u);
    if (!c.shown) continue;
    EXPECT_EQ(m_tips.bubbles[0].kind, BubbleMessage::Kind::System);
    EXPECT_EQ(m_tips.bubbles[0].title, QStringLiteral("系统消息"));
    // The subject comes from the header's text and the bubble's text from the message content; the
    // display value is passed on unchanged from the header.
    EXPECT_EQ(m_tips.bubbles[0].subject, QStringLiteral("维护通知"));
    EXPECT_EQ(m_tips.bubbles[0].text, QStringLiteral("今晚停机"));
    EXPECT_EQ(m_tips.bubbles[0].displayValue, 3000u);
  }
  // A header cut short is dropped quietly.
  m_tips.bubbles.clear();
  m_sound.played.clear();
  // Four bytes do not even fill the first of the header's words with the rest behind it: 16 are
  // needed. The receivers would let the message through, so the header alone stops it.
  m_messages.OnIncomingMessage(System({0, 0, 0, 1}, "0,0"));
  EXPECT_TRUE(m_tips.bubbles.empty());
  EXPECT_TRUE(m_sound.played.empty());
}

TEST_F(NoticeMessagesTest, AnOaMessageIsShownWholeOrDropped) {
  auto oa = std::make_unique<ReceivedMessage>();
  oa->kind = 6;
  oa->sender = QStringLiteral("王经理");
  // The parts are mail address, system name, subject and content. A hex escape takes in every hex
  // digit that follows, so \x10 works here only because the next character is not one; before a
  // letter from a to f the literal would have to be split.
  oa->content = QStringLiteral("w@x.cn\x10审批系统\x10请假\x10已批准");
  oa->time = kNow;
  m_messages.OnIncomingMessage(std::move(oa));
  ASSERT_EQ(m_tips.bubbles.size(), 1u);
  const BubbleMessage& bubble = m_tips.bubbles[0];
  EXPECT_EQ(bubble.kind, BubbleMessage::Kind::Oa);
  EXPECT_EQ(bubble.title, QStringLiteral("来自OA系统消息"));
  // An OA message has no header to give a display value, so a fixed 6000 is used.
  EXPECT_EQ(bubble.displayValue, 6000u);
  EXPECT_EQ(bubble.subject, QStringLiteral("请假"));
  EXPECT_EQ(bubble.text, QStringLiteral("已批准"));
  EXPECT_EQ(bubble.oaName, QStringLiteral("审批系统"));
  EXPECT_EQ(bubble.mailAddress, QStringLiteral("w@x.cn"));
  // The sender is a name here, not a user number, and is shown as it came.
  EXPECT_EQ(bubble.senderName, QStringLiteral("王经理"));
  EXPECT_EQ(m_sound.played.size(), 1u);

  auto broken = std::make_unique<ReceivedMessage>();
  broken->kind = 6;
  // One separator gives two parts where four are needed. The counts below stay at 1, left from the
  // message before.
  broken->content = QStringLiteral("w@x.cn\x10审批系统");
  m_messages.OnIncomingMessage(std::move(broken));
  EXPECT_EQ(m_tips.bubbles.size(), 1u);
  EXPECT_EQ(m_sound.played.size(), 1u);
}

TEST_F(NoticeMessagesTest, FailureAndRefusalNoticesTakeStrictlyIncreasingTimes) {
  // Both failures happen while the clock says kNow, so the second must be moved on to kNow + 1 to
  // stay apart from the first.
  for (int i = 0; i < 2; ++i) {
    auto failed = Broadcast(kAlice, QStringLiteral("1002,1003\n周报"));
    m_messages.OnMessageNotDelivered(0, std::move(failed));
  }
  const std::vector<Logged> failures = LoggedBroadcasts();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].time, kNow);
  EXPECT_EQ(failures[1].time, kNow + 1);
  EXPECT_EQ(failures[0].partnerText, QStringLiteral("1002,1003"));
  // The log gets the failure text in front of the body. The window below gets the body alone and
  // marks the failure with a flag.
  EXPECT_EQ(failures[0].content, QStringLiteral("系统提示：广播消息发送失败！周报"));
  ASSERT_EQ(m_broadcasts.hidden.size(), 2u);
  EXPECT_TRUE(m_broadcasts.hidden[0].failed);
  EXPECT_EQ(m_broadcasts.hidden[0].body, QStringLiteral("周报"));
  EXPECT_EQ(m_broadcasts.hidden[0].recipientIds, QStringLiteral("1002,1003"));
  ASSERT_EQ(m_store.Entries().size(), 2u);
  EXPECT_EQ(m_store.Entries()[0].lastTime, kNow);
  EXPECT_EQ(m_store.Entries()[1].lastTime, kNow + 1);
  // Only in memory: the failure notices are not kept across a restart.
  EXPECT_EQ(BoxRows("select count(*) from msgboxmain"), 0);

  // The refusal notice follows on: the clock still says kNow.
  m_messages.Notices().OnSendRefusedNotice(std::make_unique<QString>(
      QStringLiteral("您被禁止发送信息给bob，详情请咨询管理员！\r\n周报")));
  ASSERT_EQ(m_store.Entries().size(), 3u);
  EXPECT_EQ(m_store.Entries()[2].lastTime, kNow + 2);
  // The notice has no other party, so it is filed under the user's own id, and the log names the
  // user as sender.
  EXPECT_EQ(m_store.Entries()[2].peerId, kAlice);
  // The partner column holds ids for a broadcast, but a fixed caption for a refusal.
  EXPECT_EQ(LoggedBroadcasts().back().partnerText, QStringLiteral("系统提示：禁止发送消息！"));
  EXPECT_EQ(LoggedBroadcasts().back().sender, kAlice);
  EXPECT_TRUE(m_broadcasts.hidden.back().system);
  EXPECT_EQ(m_broadcasts.hidden.back().senderName, QStringLiteral("系统"));
  // The refusal is stored in the database, so the one row is its own; the two failures before it
  // added none.
  EXPECT_EQ(BoxRows("select count(*) from msgboxmain where type=3"), 1);
  EXPECT_EQ(m_box.pending.Notices().size(), 3u);
  EXPECT_TRUE(m_sound.played.empty());

  // A failure without recipients, an empty and a missing refusal change nothing.
  m_messages.OnMessageNotDelivered(0, Broadcast(kAlice, QStringLiteral("\n无人")));
  m_messages.Notices().OnSendRefusedNotice(std::make_unique<QString>());
  m_messages.Notices().OnSendRefusedNotice(nullptr);
  EXPECT_EQ(m_store.Entries().size(), 3u);
  EXPECT_EQ(LoggedBroadcasts().size(), 3u);
}

TEST_F(NoticeMessagesTest, ADataLineTextOpensTheDataLineOrIsOnlyLoggedWhenRead) {
  auto text = std::make_unique<ReceivedMessage>();
  text->kind = 8;
  text->content = QStringLiteral("手机上的文字");
  text->time = kNow;
  m_messages.OnIncomingMessage(std::move(text));
  // Kind 8 becomes device 2; kind 9 below becomes device 3.
  ASSERT_EQ(m_dataLine.texts.size(), 1u);
  EXPECT_EQ(m_dataLine.texts[0].device, 2);
  EXPECT_EQ(m_dataLine.texts[0].logtype, 1);
  EXPECT_EQ(m_dataLine.texts[0].content, QStringLiteral("手机上的文字"));
  EXPECT_EQ(m_sound.played.size(), 1u);

  auto read = std::make_unique<ReceivedMessage>();
  read->kind = 9;
  read->content = QStringLiteral("已读");
  read->time = kNow;
  read->alreadyRead = true;
  m_messages.OnIncomingMessage(std::move(read));
  // Still the one text from before: a text already read goes straight to the dataline table,
  // without reaching the data line or making a sound.
  EXPECT_EQ(m_dataLine.texts.size(), 1u);
  EXPECT_EQ(MainRows("select count(*) from dataline where device=3 and content='已读'"), 1);
  EXPECT_EQ(m_sound.played.size(), 1u);
}
