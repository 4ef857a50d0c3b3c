// Received one-to-one messages as the main window's route hands them to their presenter: a
// message for a conversation without a window makes the window hidden, is logged once, kept
// once in the message box, announced once with one sound and shown in order, header then
// body, when the window opens; a message the user sent from another terminal is green and
// silent and clears the box; the sound follows the switches and the muted list; the automatic
// reply follows its conditions; a hidden automatic reply leaves no trace; null, unknown and
// windowless records.

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "CallRecorder.h"
#include "ChatDlg.h"
#include "ChatWindows.h"
#include "ChatWindowsForMainWindow.h"
#include "ContactPaneCalls.h"
#include "ContactSettings.h"
#include "GeneratedSkin.h"
#include "HiddenAutoReplies.h"
#include "IncomingMessages.h"
#include "MessageBoxCountsForChat.h"
#include "MessageBoxStore.h"
#include "ReceivedMessage.h"
#include "RecordingBoxHost.h"
#include "RecordingIncomingHost.h"
#include "RecordingSoundPlayer.h"
#include "RestrictionState.h"
#include "RichEditCtrlEx.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "TimeTexts.h"
#include "UserSetup.h"

namespace {

constexpr std::int32_t kAlice = 1000;  // RecordingBoxHost's own id
constexpr std::int32_t kBob = 1002;
constexpr std::int32_t kCarol = 1003;
// Base time of the test messages. Tests add small offsets to it so that messages of one
// conversation carry different times and their headers can be told apart.
constexpr std::uint32_t kTime = 1700000000;

// An 81-byte font record (the received form) with the automatic-reply byte.
std::vector<std::uint8_t> FontRecord(std::uint8_t autoReply) {
  // All bytes start at zero, so whatever is not set below reads as zero. The height 200 fits its
  // lowest byte, which leaves the bytes after it untouched, and the zeros behind the face name end
  // it.
  std::vector<std::uint8_t> font(81, 0);
  font[0] = autoReply;
  font[76] = 200;  // height 200, little-endian
  const char16_t face[] = u"宋体";
  // Stores the face name from offset 12 as UTF-16, low byte first. The first character, U+5B8B,
  // becomes 0x8B at 12 and 0x5B at 13; the second, U+4F53, becomes 0x53 at 14 and 0x4F at 15.
  for (int i = 0; i < 2; ++i) {
    font[12 + 2 * i] = static_cast<std::uint8_t>(face[i] & 0xFF);
    font[13 + 2 * i] = static_cast<std::uint8_t>(face[i] >> 8);
  }
  return font;
}

// Builds a plain one-to-one message with ids as decimal text. The font is left unset, which by
// itself rules out an automatic reply, so tests about replies must add a FontRecord. Tests of
// other kinds overwrite kind and receivers afterwards.
std::unique_ptr<ReceivedMessage> Message(std::int32_t sender, std::int32_t receiver,
                                         const QString& text, std::uint32_t time = kTime) {
  auto message = std::make_unique<ReceivedMessage>();
  message->kind = 1;
  message->chatType = 1;
  message->sender = QString::number(sender);
  message->receivers = QString::number(receiver);
  message->content = text;
  message->time = time;
  return message;
}

// Drives CIncomingMessages directly, without the main window's route, and looks at the results
// from several sides: the log and box databases, the store, the pending notices, the recent rows,
// the sounds and the conversation windows. The members refer to one another, so their order
// matters: m_host takes m_box.pending, m_store takes m_box, and m_messages takes all three, so
// each must be declared after what it is built from.
class IncomingMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    UserSetup& setup = UserSetup::Instance();
    // UserSetup is one instance shared by the whole process. The copy is taken before the first
    // change so that TearDown can put back the values the test found. The defaults below switch
    // sounds on and automatic replies off; a test changes only what it is about.
    m_savedSetup = setup;
    setup.voiceOn = 1;
    setup.msgOpen = 1;
    setup.msgPath = QStringLiteral("/sounds/msg.wav");
    setup.pop = 0;
    setup.replayTate = 0;
    setup.replyText.clear();
    CallRecorder::Clear();
  }
  void TearDown() override {
    UserSetup::Instance() = m_savedSetup;
    // The muted list and the restriction sets are also shared by the process and outlive the
    // fixture. Left filled, they would silence or block replies in later tests.
    NoHintList(0).clear();
    RestrictionState::ReplaceSet(RestrictionState::kMessagePersons, {});
    RestrictionState::ReplaceSet(RestrictionState::kMessageDepartments, {});
  }

  // Counts by sender, so a message from Bob and one the user sent to Bob are counted apart: the
  // latter is found with kAlice.
  std::int64_t LogRows(std::int32_t sender) {
    return SignedInAccount::QueryInt(
        UserFolders::MainDbPath(), QStringLiteral("select count(*) from singlelog where sender=?"),
        {sender});
  }
  QString LastLogContent() {
    return SignedInAccount::QueryText(
        UserFolders::MainDbPath(),
        QStringLiteral("select content from singlelog order by id desc limit 1"));
  }
  // Reads the box's own database rather than asking m_store, so a test can check that what is
  // stored there agrees with what the store reports.
  std::int64_t BoxRows() {
    return SignedInAccount::QueryInt(UserFolders::MsgboxDbPath(),
                                     QStringLiteral("select count(*) from msgboxsingle"));
  }
  // The automatic replies the user's side has sent and logged so far.
  std::int64_t AutoReplies() {
    // A sent reply is recognised by the user as sender and by the prefix of its text. Rows stay
    // for the whole test, so a caller with several cases must compare the count before and after
    // each one.
    return SignedInAccount::QueryInt(
        UserFolders::MainDbPath(),
        QStringLiteral(
            "select count(*) from singlelog where sender=? and content like '[自动回复]%'"),
        {kAlice});
  }
  // Goes from the peer to the registered entry and from there to the dialog. Null when no window
  // is registered for the peer, which the tests also use to prove that none was made.
  CChatDlg* WindowOf(std::int32_t peer) {
    const ChatWindowEntry* entry = m_host.windows.FindSingleChatWindow(peer);
    return entry ? m_chat.Window(entry->window) : nullptr;
  }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  UserSetup m_savedSetup;
  RecordingBoxHost m_box;
  // Shares the pending notices with m_box, so both hosts work on the same list and the tests can
  // read it from either.
  RecordingIncomingHost m_host{m_box.pending, kAlice};
  HostContactDirectory m_directory{m_host};
  CMessageBoxStore m_store{m_box};
  // The conversation windows' history pages leave out what waits in the box.
  MessageBoxCountsForChat m_counts{m_store};
  CIncomingMessages m_messages{m_box, m_host, m_store};
  ChatWindowsForMainWindow m_chat;
  RecordingSoundPlayer m_sound;
};

// The window is made by the first message but not created until it is activated. Meanwhile its
// conversation holds the lines as pending items, and the box, the notice and the log keep their
// own count of the same two messages.
TEST_F(IncomingMessagesTest, AMessageForAHiddenWindowIsKeptOnceAndShownInOrderWhenItOpens) {
  m_messages.OnIncomingMessage(Message(kBob, kAlice, QStringLiteral("第一条")));
  m_messages.OnIncomingMessage(Message(kBob, kAlice, QStringLiteral("第二条\r\n两行"), kTime + 1));

  CChatDlg* window = WindowOf(kBob);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Conversation().State().created);
  EXPECT_EQ(window->History(), nullptr);
  // Each message waits as two items, its header and its body: two messages make four.
  EXPECT_EQ(window->Conversation().PendingItems().size(), 4u);
  EXPECT_EQ(LogRows(kBob), 2);
  EXPECT_EQ(BoxRows(), 2);
  ASSERT_EQ(m_store.Entries().size(), 1u);
  EXPECT_EQ(m_store.Items().size(), 2u);
  // The second message raises the count of the existing notice instead of adding another, so there
  // is one notice with count 2.
  ASSERT_EQ(m_box.pending.Notices().size(), 1u);
  EXPECT_EQ(m_box.pending.Notices().front().count, 2);
  EXPECT_EQ(m_box.pending.UnreadKeys(kBob).size(), 1);
  ASSERT_EQ(m_sound.played.size(), 2u);
  EXPECT_EQ(m_sound.played.front().path, QStringLiteral("/sounds/msg.wav"));
  EXPECT_FALSE(m_sound.played.front().loop);
  ASSERT_EQ(m_host.recent.size(), 2u);
  EXPECT_EQ(m_host.recent.back().type, 0);
  EXPECT_EQ(m_host.recent.back().fromId, kBob);

  const ChatWindowEntry* entry = m_host.windows.FindSingleChatWindow(kBob);
  // Activating the window is what creates it and writes the pending items to its history. Before
  // this call History() is null, as checked above.
  ASSERT_EQ(m_host.windows.ActivateWindowOf(entry->key), OpenWindowKind::Chat);
  ASSERT_NE(window->History(), nullptr);
  const QTextDocument* document = window->History()->document();
  const QString header1 = QStringLiteral("bob  ") + FormatMessageTime(0, kTime);
  const QString header2 = QStringLiteral("bob  ") + FormatMessageTime(0, kTime + 1);
  const QStringList expected = {header1, QStringLiteral("第一条"), header2,
                                QStringLiteral("第二条"), QStringLiteral("两行")};
  // Two headers, one line of the first body and two of the second make five blocks, so no empty
  // block may be left between messages or at the end. A wrong count stops the test here, before
  // blocks are compared by number.
  ASSERT_EQ(document->blockCount(), expected.size()) << document->toPlainText().toStdString();
  for (int i = 0; i < expected.size(); ++i)
    EXPECT_EQ(document->findBlockByNumber(i).text(), expected[i]) << i;
  QTextCursor header(document->findBlockByNumber(0));
  // charFormat() describes the character before the cursor, so one step to the right reads the
  // colour of the block's first character.
  header.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(header.charFormat().foreground().color(), QColor(0, 110, 252));
  QTextCursor body(document->findBlockByNumber(1));
  body.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(body.charFormat().foreground().color(), QColor(0, 0, 0));

  const QImage picture = Grab(window);
  SaveScreenshot(picture, QStringLiteral("IncomingMessages-kept-and-shown"));
  const QRect view = window->History()->geometry();
  // The formats above only show what the document holds. This checks that both colours are really
  // drawn within the history's area of the window.
  EXPECT_TRUE(HasInk(picture, view, QColor(0, 110, 252)));
  EXPECT_TRUE(HasInk(picture, view, QColor(0, 0, 0)));
}

TEST_F(IncomingMessagesTest, AMessageForAShownWindowIsWrittenAtOnceAndNotBoxed) {
  ChatDlgSetup setup;
  setup.peerId = kBob;
  setup.ownId = kAlice;
  // Registering the created dialog before the message arrives makes the conversation one with a
  // shown window. The message then goes straight to the history and nothing is put into the box.
  m_host.windows.Register(0, m_chat.CreateChatDlg(setup));
  CChatDlg* window = WindowOf(kBob);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Conversation().State().created);
  auto message = Message(kBob, kAlice, QStringLiteral("在吗"));
  // The id is eight bytes, lowest first: 0x21 plus 1 in the fifth byte gives 0x100000021. The
  // value exceeds 32 bits on purpose, since a shorter read would yield only 0x21.
  message->messageId = {0x21, 0, 0, 0, 1, 0, 0, 0};
  m_messages.OnIncomingMessage(std::move(message));
  const QString text = window->History()->document()->toPlainText();
  EXPECT_TRUE(text.endsWith(QStringLiteral("在吗"))) << text.toStdString();
  EXPECT_EQ(window->Conversation().State().lastReceivedId, 0x100000021LL);
  EXPECT_EQ(LogRows(kBob), 1);
  EXPECT_FALSE(m_store.HasEntries());
  EXPECT_EQ(BoxRows(), 0);
  EXPECT_EQ(m_sound.played.size(), 1u);
}

TEST_F(IncomingMessagesTest, AMessageFromTheOwnOtherTerminalIsGreenSilentAndClearsTheBox) {
  // Bob's message waits in the box; the user then answers him from the phone.
  m_messages.OnIncomingMessage(Message(kBob, kAlice, QStringLiteral("你好")));
  ASSERT_TRUE(m_store.HasEntries());
  // Bob's message has already sounded. Clearing the record here lets the checks below speak only
  // of the user's own messages.
  m_sound.played.clear();
  // With the user as sender, the conversation is that of the receiver. The message therefore lands
  // in Bob's window and clears Bob's box entry, and the recent row names Bob although the log row
  // names alice.
  m_messages.OnIncomingMessage(Message(kAlice, kBob, QStringLiteral("手机上回复")));
  EXPECT_TRUE(m_sound.played.empty());
  EXPECT_FALSE(m_store.HasEntries());
  EXPECT_EQ(BoxRows(), 0);
  EXPECT_TRUE(m_box.pending.Notices().empty());
  EXPECT_EQ(LogRows(kAlice), 1);
  EXPECT_EQ(m_host.recent.back().fromId, kBob);

  // With the window shown, the own line is green.
  const ChatWindowEntry* entry = m_host.windows.FindSingleChatWindow(kBob);
  ASSERT_NE(entry, nullptr);
  m_host.windows.ActivateWindowOf(entry->key);
  m_messages.OnIncomingMessage(Message(kAlice, kBob, QStringLiteral("再说一句"), kTime + 5));
  const QTextDocument* document = WindowOf(kBob)->History()->document();
  // The body is a single line, so it is the last block and its header is the one before it.
  const QTextBlock header = document->lastBlock().previous();
  EXPECT_TRUE(header.text().startsWith(QStringLiteral("alice  "))) << header.text().toStdString();
  QTextCursor cursor(header);
  cursor.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 129, 64));
  EXPECT_TRUE(m_sound.played.empty());
}

TEST_F(IncomingMessagesTest, TheSoundFollowsTheSwitchesTheMutedListAndTheSender) {
  struct Case {
    const char* name;
    int voiceOn;
    int msgOpen;
    bool muted;
    bool alreadyRead;
    bool sounds;
  };
  // The first row is the state in which a sound is due. Each further row changes exactly one
  // condition, so a failure names the condition that was not respected.
  const Case cases[] = {
      {"all on", 1, 1, false, false, true},
      {"sounds off", 0, 1, false, false, false},
      {"message sound off", 1, 0, false, false, false},
      {"muted sender", 1, 1, true, false, false},
      {"read elsewhere", 1, 1, false, true, false},
  };
  std::uint32_t time = kTime;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserSetup::Instance().voiceOn = c.voiceOn;
    UserSetup::Instance().msgOpen = c.msgOpen;
    // The list is emptied for every row, because a sender muted for one row would otherwise stay
    // muted for the next.
    NoHintList(0).clear();
    if (c.muted) NoHintList(0).push_back(kCarol);
    m_sound.played.clear();
    auto message = Message(kCarol, kAlice, QStringLiteral("提醒"), ++time);
    message->alreadyRead = c.alreadyRead;
    m_messages.OnIncomingMessage(std::move(message));
    EXPECT_EQ(m_sound.played.size(), c.sounds ? 1u : 0u);
  }
  // Every one of them was logged.
  EXPECT_EQ(LogRows(kCarol), static_cast<std::int64_t>(std::size(cases)));
}

// The reply is judged by the log, where an answered message adds one row sent by the user.
TEST_F(IncomingMessagesTest, TheAutomaticReplyAnswersOnlyWhenEveryConditionHolds) {
  struct Case {
    const char* name;
    int presence;
    bool fontRecord;
    std::uint8_t autoReplyByte;
    int replyOn;
    const char* replyText;
    bool catchUp;
    int restrictedPerson;      // -1 none
    int restrictedDepartment;  // -1 none
    bool answers;
  };
  // The first row fulfils every condition, with presence 1 for away; the others change one thing
  // each. Person 0 stands for everybody. Department 7 blocks the reply and 8 does not, so the
  // department's id has to match and a set that merely has something in it is not enough.
  const Case cases[] = {
      {"away, all set", 1, true, 0, 1, "我不在", false, -1, -1, true},
      {"online", 2, true, 0, 1, "我不在", false, -1, -1, false},
      {"no font record", 1, false, 0, 1, "我不在", false, -1, -1, false},
      {"itself a reply", 1, true, 1, 1, "我不在", false, -1, -1, false},
      {"replies off", 1, true, 0, 0, "我不在", false, -1, -1, false},
      {"empty reply", 1, true, 0, 1, "", false, -1, -1, false},
      {"caught up", 1, true, 0, 1, "我不在", true, -1, -1, false},
      {"person restricted", 1, true, 0, 1, "我不在", false, kCarol, -1, false},
      {"everybody restricted", 1, true, 0, 1, "我不在", false, 0, -1, false},
      {"department restricted", 1, true, 0, 1, "我不在", false, -1, 7, false},
      {"another department", 1, true, 0, 1, "我不在", false, -1, 8, true},
  };
  std::uint32_t time = kTime;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallRecorder::Clear();
    m_host.own.m_nState = c.presence;
    UserSetup::Instance().replayTate = c.replyOn;
    UserSetup::Instance().replyText = QString::fromUtf8(c.replyText);
    std::set<std::uint32_t> persons, departments;
    // Zero is a meaningful id here, everybody, so -1 marks an unused column and the test is for
    // values from 0 up.
    if (c.restrictedPerson >= 0) persons.insert(static_cast<std::uint32_t>(c.restrictedPerson));
    if (c.restrictedDepartment >= 0)
      departments.insert(static_cast<std::uint32_t>(c.restrictedDepartment));
    // Replaces the sets even when the row has no restriction, which drops what the row before had
    // put in.
    RestrictionState::ReplaceSet(RestrictionState::kMessagePersons, persons);
    RestrictionState::ReplaceSet(RestrictionState::kMessageDepartments, departments);
    auto message = Message(kCarol, kAlice, QStringLiteral("在吗"), ++time);
    if (c.fontRecord) message->font = FontRecord(c.autoReplyByte);
    message->isCatchUp = c.catchUp;
    // Replies of earlier rows are still in the log. The last row, for example, goes from 1 to 2,
    // and only the difference of 1 belongs to it.
    const std::int64_t replies = AutoReplies();
    m_messages.OnIncomingMessage(std::move(message));
    EXPECT_EQ(AutoReplies() - replies, c.answers ? 1 : 0);
  }
}

TEST_F(IncomingMessagesTest, AHiddenPeersAutomaticReplyLeavesNoTraceAnOtherIsKeptAsAReply) {
  HiddenAutoReplies::Hide(kBob);
  auto hidden = Message(kBob, kAlice, QStringLiteral("自动回复：我不在"));
  hidden->font = FontRecord(1);
  m_messages.OnIncomingMessage(std::move(hidden));
  // Ends the hiding before the first check. The hidden state is not part of the fixture and
  // TearDown does not reset it, so no failed check may skip this call.
  HiddenAutoReplies::Show(kBob);
  EXPECT_EQ(m_host.windows.FindSingleChatWindow(kBob), nullptr);
  EXPECT_EQ(LogRows(kBob), 0);
  EXPECT_FALSE(m_store.HasEntries());
  EXPECT_TRUE(m_sound.played.empty());
  EXPECT_TRUE(m_host.recent.empty());

  auto shown = Message(kCarol, kAlice, QStringLiteral("自动回复：开会"));
  shown->font = FontRecord(1);
  m_messages.OnIncomingMessage(std::move(shown));
  ASSERT_EQ(m_store.Items().size(), 1u);
  // Type 5 marks the kept message as an automatic reply. The byte in its font record decides this,
  // since an ordinary message in these tests has no font record.
  EXPECT_EQ(m_store.Items().front().itemType, 5);
  CChatDlg* window = WindowOf(kCarol);
  ASSERT_NE(window, nullptr);
  // Again a header and a body. The body, the last item, carries the kind that marks the reply.
  ASSERT_EQ(window->Conversation().PendingItems().size(), 2u);
  EXPECT_EQ(window->Conversation().PendingItems().back().kind, PendingChatItem::kNotRemind);
}

TEST_F(IncomingMessagesTest, NullUnknownAndWindowlessRecordsAreFreedAndWhatArrivedIsKept) {
  m_messages.OnIncomingMessage(nullptr);
  auto unknown = Message(kBob, kAlice, QStringLiteral("?"));
  // A kind that is not handled is dropped before the log and the sound, so the row counted for Bob
  // further down can only come from the windowless message.
  unknown->kind = 77;
  m_messages.OnIncomingMessage(std::move(unknown));
  EXPECT_EQ(LogRows(kBob), 0);
  EXPECT_TRUE(m_sound.played.empty());

  // No main window: no window can be made, the message is still logged and kept.
  m_host.withWindows = false;
  m_messages.OnIncomingMessage(Message(kBob, kAlice, QStringLiteral("窗口呢")));
  EXPECT_EQ(LogRows(kBob), 1);
  EXPECT_EQ(BoxRows(), 1);
  EXPECT_TRUE(m_sound.played.empty());
}

TEST_F(IncomingMessagesTest, PictureItemsTypedBySenderAreNotTakenForPictures) {
  // The picture marks come from the sender's typed text. The check is made on the logged text,
  // where the path stays as plain words but the opening mark is gone, so reading the log back
  // finds no picture item.
  m_messages.OnIncomingMessage(Message(kBob, kAlice, QStringLiteral("看[PIC]/etc/passwd[\\PIC]")));
  const QString logged = LastLogContent();
  EXPECT_FALSE(logged.contains(QStringLiteral("[PIC]"))) << logged.toStdString();
  EXPECT_TRUE(logged.contains(QStringLiteral("/etc/passwd")));
}

TEST_F(IncomingMessagesTest, AMultiPersonMessageMakesTheConversationsHiddenWindowAndIsKept) {
  auto message = Message(kBob, 0, QStringLiteral("大家好"));
  message->kind = 2;
  // The list starts with the creator and the chat id, which together name the conversation: 1002
  // and 77. The member ids follow, here everyone but the sender.
  message->receivers = QStringLiteral("1002,77,1000,1003");
  m_messages.OnIncomingMessage(std::move(message));

  const ChatWindowEntry* entry = m_host.windows.FindGroupChatWindow(kBob, 77);
  ASSERT_NE(entry, nullptr);
  CChatDlg* window = m_chat.Window(entry->window);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Conversation().State().created);
  // The sender is added and the user left out: from sender 1002 and the listed 1000 and 1003, Bob
  // and Carol remain.
  EXPECT_EQ(window->Conversation().Members(), (std::vector<std::int32_t>{kBob, kCarol}));
  EXPECT_EQ(window->Conversation().PendingItems().size(), 2u);
  // A multi-person conversation has one multilog row, and its messages are rows of multilogatt
  // that refer to it. The id found here is needed to reach the text.
  const std::int64_t logId = SignedInAccount::QueryInt(
      UserFolders::MainDbPath(),
      QStringLiteral("select id from multilog where create_id=? and chat_id=?"), {kBob, 77});
  ASSERT_NE(logId, 0);
  EXPECT_EQ(SignedInAccount::QueryText(
                UserFolders::MainDbPath(),
                QStringLiteral("select content from multilogatt where multilog_id=?"), {logId}),
            QStringLiteral("大家好"));
  ASSERT_NE(m_store.FindEntry(2, kBob, 77), nullptr);
  ASSERT_EQ(m_box.pending.Notices().size(), 1u);
  EXPECT_EQ(m_box.pending.Notices().front().kind, 2);
  EXPECT_EQ(m_sound.played.size(), 1u);
  ASSERT_EQ(m_host.recent.size(), 1u);
  EXPECT_EQ(m_host.recent.front().type, 1);

  // A second message finds the window; the user's own one from the phone is silent and
  // clears what the box kept.
  auto second = Message(kCarol, 0, QStringLiteral("收到"), kTime + 1);
  second->kind = 2;
  second->receivers = QStringLiteral("1002,77,1000,1002");
  m_messages.OnIncomingMessage(std::move(second));
  // The sender and the listed members differ from the first message, but creator and chat id are
  // the same, so the existing window is found and no second one is made.
  EXPECT_EQ(m_host.windows.Entries().size(), 1u);
  EXPECT_EQ(window->Conversation().PendingItems().size(), 4u);
  EXPECT_EQ(m_box.pending.Notices().front().count, 2);
  auto own = Message(kAlice, 0, QStringLiteral("好的"), kTime + 2);
  own->kind = 2;
  own->receivers = QStringLiteral("1002,77,1002,1003");
  m_messages.OnIncomingMessage(std::move(own));
  // Still the two sounds of the messages from Bob and Carol; the user's own message adds none.
  EXPECT_EQ(m_sound.played.size(), 2u);
  EXPECT_EQ(m_store.FindEntry(2, kBob, 77), nullptr);
}

// The recent pane keeps a multi-person conversation when its log is first written (with its
// members, the user left out) and moves it up with every message; a public group's messages
// keep no such conversation.
TEST_F(IncomingMessagesTest, AMultiPersonConversationIsKeptAndMovedUpByTheRecentPane) {
  struct RecordingPanes : ContactPaneCalls {
    void SaveRecentGroup(std::int32_t createId, std::int32_t chatId,
                         const std::vector<std::int32_t>& members, const QString& name) override {
      calls << QStringLiteral("save %1 %2 [%3] %4")
                   .arg(createId)
                   .arg(chatId)
                   .arg(members.size())
                   .arg(name);
      saved = members;
    }
    void TouchRecentGroup(std::int32_t createId, std::int32_t chatId) override {
      calls << QStringLiteral("touch %1 %2").arg(createId).arg(chatId);
    }
    QStringList calls;
    std::vector<std::int32_t> saved;
  } panes;
  // The recorder lives on this test's stack, so it is registered only while messages are handed in
  // and taken out again before the checks.
  ContactPaneCalls::Register(&panes);
  auto first = Message(kBob, 0, QStringLiteral("今天下午三点开会讨论方案"));
  first->kind = 2;
  first->receivers = QStringLiteral("1002,77,1000,1003");
  m_messages.OnIncomingMessage(std::move(first));
  auto second = Message(kCarol, 0, QStringLiteral("收到"), kTime + 1);
  second->kind = 2;
  second->receivers = QStringLiteral("1002,77,1000,1002");
  m_messages.OnIncomingMessage(std::move(second));
  // Makes the user a member of group 4242. Its message is therefore accepted, and the absence of a
  // call for it below is due to its being a public group.
  m_host.groups.insert(4242);
  auto group = Message(kBob, 0, QStringLiteral("群消息"), kTime + 2);
  group->kind = 2;
  group->receivers = QStringLiteral("4242");
  m_messages.OnIncomingMessage(std::move(group));
  ContactPaneCalls::Register(nullptr);

  // The first message saves the conversation and then touches it; the second only touches it. The
  // name is the first message's text cut to ten characters, so the last two of its twelve are
  // missing.
  EXPECT_EQ(panes.calls, (QStringList{"save 1002 77 [2] 今天下午三点开会讨论", "touch 1002 77",
                                      "touch 1002 77"}));
  // The order in which the members are handed over is not part of the check.
  std::sort(panes.saved.begin(), panes.saved.end());
  EXPECT_EQ(panes.saved, (std::vector<std::int32_t>{kBob, kCarol}));
}

// A public group is addressed by its server id alone or, as its own window sends, by creator 0
// and its server id: either way only a member's messages are kept, under the group's one
// record, and its recent row is the group's.
TEST_F(IncomingMessagesTest, PublicGroupMessagesAreKeptForMembersAndJoinNoticesForAll) {
  m_host.groups.insert(500);
  struct Case {
    const char* name;
    const char* sender;
    const char* receivers;
    std::int32_t group;
    int kind;
    bool kept;
  };
  // The order of the rows matters. The refused message to group 600 must come before the join
  // notice, which leaves a log row for 600 that would make the refusal look kept. The later
  // refused row uses group 700 for the same reason.
  const Case cases[] = {
      {"member's group", "1002", "500", 500, 2, true},
      {"named by its first receiver", "1003", "500", 500, 5, true},
      {"not a member", "1002", "600", 600, 2, false},
      {"join notice", "加入群系统消息", "600", 600, 2, true},
      {"member's group as creator 0", "1002", "0,500", 500, 2, true},
      {"not a member as creator 0", "1003", "0,700", 700, 2, false},
      {"named by its first receiver as creator 0", "1002", "0,500", 500, 5, true},
  };
  std::uint32_t time = kTime;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto message = Message(0, 0, QStringLiteral("群消息"), ++time);
    message->sender = QString::fromUtf8(c.sender);
    message->kind = c.kind;
    message->receivers = QString::fromUtf8(c.receivers);
    // The store and the recent list grow from row to row, so each row is checked by what it adds:
    // one item and one recent row if kept, otherwise nothing.
    const std::size_t items = m_store.Items().size();
    const std::size_t recent = m_host.recent.size();
    m_messages.OnIncomingMessage(std::move(message));
    EXPECT_EQ(m_store.Items().size(), items + (c.kept ? 1 : 0));
    EXPECT_EQ(SignedInAccount::QueryInt(
                  UserFolders::MainDbPath(),
                  QStringLiteral("select count(*) from multilog where create_id=0 and chat_id=?"),
                  {c.group}) != 0,
              c.kept);
    ASSERT_EQ(m_host.recent.size(), recent + (c.kept ? 1 : 0));
    if (c.kept) {
      EXPECT_EQ(m_host.recent.back().type, 2);
    }
  }
  const MsgBoxEntry* entry = m_store.FindEntry(2, 0, 500);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->members, QStringLiteral("500"));
  // Four rows were kept for group 500, two addressed as 500 and two as 0,500. Their sum under one
  // entry shows that both forms lead to the same record.
  EXPECT_EQ(entry->count, 4);
  EXPECT_EQ(SignedInAccount::QueryText(
                UserFolders::MainDbPath(),
                QStringLiteral("select partner from multilog where create_id=0 and chat_id=500")),
            QStringLiteral("500"));
  EXPECT_TRUE(m_sound.played.empty());
}

TEST_F(IncomingMessagesTest, AMessageThatCouldNotBeSentLeavesAFailureNoticeInItsConversation) {
  struct Case {
    const char* name;
    WPARAM code;
    int kind;
    int chatType;
    const char* receivers;
    const char* text;
    const char* notice;  // the end of the notice, empty: none
    std::int32_t peer;   // a one-to-one notice's partner, 0: the group's (1002, 77)
  };
  // The code and the chat type select the notice. Code 0 quotes the text that failed, with a
  // picture item shown as a word; code 1 shows the text unchanged, and only for chat type 12; code
  // 7 leaves nothing. A group named by two ids without members gets no notice either.
  const Case cases[] = {
      {"one-to-one", 0, 1, 1, "1003", "你好[\\INSPICID:3]", ":“你好[图片]” 发送失败！", kCarol},
      {"multi-person", 0, 2, 1, "1002,77,1003,1000", "开会", ":“开会” 发送失败！", 0},
      {"group of two ids", 0, 2, 1, "1002,77", "开会", "", 0},
      {"visitor refused", 1, 1, 12, "1004", "对方已经取消关注。", "对方已经取消关注。", 1004},
      {"member message refused", 1, 1, 1, "1005", "拒绝", "", 1005},
      {"other code", 7, 1, 1, "1006", "?", "", 1006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the group's box entry before each row, so that an entry left by an earlier row
    // cannot satisfy the lookup at the end.
    m_store.RemoveMessageBoxEntry(2, 0, kBob, 77, 0, true);
    auto message = Message(kAlice, 0, QString::fromUtf8(c.text));
    message->kind = c.kind;
    message->chatType = c.chatType;
    message->receivers = QString::fromUtf8(c.receivers);
    m_messages.OnMessageNotDelivered(c.code, std::move(message));
    const ChatWindowEntry* entry = c.peer != 0 ? m_host.windows.FindSingleChatWindow(c.peer)
                                               : m_host.windows.FindGroupChatWindow(kBob, 77);
    const QString notice = QString::fromUtf8(c.notice);
    if (notice.isEmpty()) {
      // Only one-to-one rows can demand that no window exists. The group's window was already made
      // by the multi-person row and is still registered when the row of two ids runs.
      if (c.peer != 0) {
        EXPECT_EQ(entry, nullptr);
      }
      continue;
    }
    ASSERT_NE(entry, nullptr);
    const auto& items = m_chat.Window(entry->window)->Conversation().PendingItems();
    ASSERT_FALSE(items.empty());
    // Only the end is compared, since the notice may have other words before it. The line break
    // that closes the item belongs to the text.
    EXPECT_TRUE(items.back().text.endsWith(notice + QStringLiteral("\r\n")))
        << items.back().text.toStdString();
    EXPECT_EQ(items.back().extraText, CMessageBoxStore::kNoticeStyle);
    const MsgBoxEntry* boxed =
        c.peer != 0 ? m_store.FindEntry(1, c.peer, 0) : m_store.FindEntry(2, kBob, 77);
    EXPECT_NE(boxed, nullptr);
  }
  EXPECT_EQ(SignedInAccount::QueryInt(
                UserFolders::MainDbPath(),
                QStringLiteral("select count(*) from singlelog where chat_type=2 and recver=?"),
                {kCarol}),
            1);
  // One row in all, from the multi-person notice. This also covers the group of two ids, whose row
  // ended early in the loop: had it left a notice, there would be two.
  EXPECT_EQ(SignedInAccount::QueryInt(UserFolders::MainDbPath(),
                                      QStringLiteral("select count(*) from multilogatt")),
            1);
  EXPECT_TRUE(m_sound.played.empty());
}

}  // namespace
