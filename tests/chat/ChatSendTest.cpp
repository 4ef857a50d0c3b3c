// Sending from a conversation window: the refusals in their order, the message that goes (the
// request's receivers, font record and text with its codes), the own copy in the view, the
// chat log row, the input emptied; captured pictures as picture codes with their files, and a
// message that waits for the picture worker without stopping the window; the peer's refusal of
// strangers shown as a notice.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <deque>
#include <functional>

#include "AppPaths.h"
#include "CaptureWindowCalls.h"
#include "ChatClock.h"
#include "ChatComposer.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatFiles.h"
#include "ChatTextLimit.h"
#include "ChatViewHost.h"
#include "ChatWindowsForMainWindow.h"
#include "Colorref.h"
#include "CompressThread.h"
#include "ContactViewWindowCalls.h"
#include "GeneratedSkin.h"
#include "ImageItem.h"
#include "KnownPeople.h"
#include "NoSharkDlg.h"
#include "NoticeLine.h"
#include "QueuedRequests.h"
#include "RecordingPrompts.h"
#include "RestrictionState.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SharedPictures.h"
#include "SignInValues.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "StatementSupport.h"
#include "TimeTexts.h"
#include "UserSetup.h"

namespace {

// Drives a conversation window's composer with replaceable parts registered around it (clock,
// capture window, prompts, invitation picker) and checks what reaches the send queue, the view,
// the input and the database. The fixture resets process-wide state before and after each test:
// send queue, sign-in result, restriction sets and clock. A typical test opens a window, fills the
// input, calls SendChatMessage, then takes the queued packets, joins their parts and has
// ReadChatBody split the body into fields. A message with pictures leaves later than the call that
// sends it, so those tests wait on SendWaitsForPictures before they look at the queue.
constexpr std::int64_t kNow = 1'800'000'000;

// Capture windows that finish with the next picture of the list.
class FakeCapture : public CaptureWindowCalls {
 public:
  // Registered for exactly the object's lifetime: the destructor puts nullptr back, so no call
  // reaches a destroyed object.
  FakeCapture() { CaptureWindowCalls::Register(this); }
  ~FakeCapture() override { CaptureWindowCalls::Register(nullptr); }
  // An empty list yields a null image, which the window takes as a cancelled capture; the hot key
  // test relies on this for its second call.
  QImage RunCapture(QWidget*) override {
    if (pictures.empty()) return {};
    QImage next = pictures.front();
    // The image is copied out first, because pop_front destroys the element that front() refers
    // to.
    pictures.pop_front();
    return next;
  }
  // Taken from the front, one for each capture, so tests push pictures in the order they want them
  // in the input.
  std::deque<QImage> pictures;
};

// The picture worker for one test, stopped on every way out of it.
class RunningPictureWorker {
 public:
  RunningPictureWorker() { m_thread.Start(); }
  // Blocks until the thread has ended. It sits in the destructor because a failing ASSERT returns
  // from the test body at once and would jump over a plain call.
  ~RunningPictureWorker() { m_thread.StopAndWait(); }
  // Not copyable, so one object alone answers for the start and the stop of its thread.
  RunningPictureWorker(const RunningPictureWorker&) = delete;
  RunningPictureWorker& operator=(const RunningPictureWorker&) = delete;

 private:
  CCompressThread m_thread;
};

// A chat body as the request builder wrote it.
struct ChatBody {
  // The tests expect 1 for a one-to-one conversation and 2 for a multi-person one.
  std::uint32_t kind = 0;
  std::uint32_t sender = 0;
  std::vector<std::uint32_t> receivers;
  // The raw font record, always 80 bytes; byte 0 is 0 for a message typed by the user.
  std::array<std::uint8_t, 80> font{};
  QString text;
  // Only the ids are kept of each picture's entry; they match the numbers in the text's picture
  // codes and the file names in sendpic.
  std::vector<std::uint32_t> pictureIds;
};

// Walks the body with one cursor. Numbers are 32-bit big-endian: kind, sender, receiver count, the
// receivers, a skipped number, font length, font, text length, text, picture count, then type, id,
// size, name length and name for each picture. A body with one receiver, no text and no pictures
// takes 12 + 4 + 8 + 80 + 4 + 4 = 112 bytes. Data that ends before a number, the font or the text
// gives nullopt.
std::optional<ChatBody> ReadChatBody(const std::vector<std::uint8_t>& data) {
  std::size_t at = 0;
  // Reads at the cursor and moves it only on success. With 10 bytes of data the third read stands
  // at 8, would need 12, and fails with the cursor still at 8.
  const auto u32 = [&](std::uint32_t& value) {
    if (at + 4 > data.size()) return false;
    value = LoadU32BE(data.data() + at);
    at += 4;
    return true;
  };
  ChatBody body;
  std::uint32_t count = 0;
  std::uint32_t skip = 0;
  // The operands stand in wire order: || evaluates from left to right and stops at the first
  // failed read, so reordering them would swap the fields.
  if (!u32(body.kind) || !u32(body.sender) || !u32(count)) return std::nullopt;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t id = 0;
    if (!u32(id)) return std::nullopt;
    body.receivers.push_back(id);
  }
  std::uint32_t fontLength = 0;
  // Any length other than 80 is refused, since the copy below fills a fixed array of 80 bytes and
  // the text is looked for right behind it.
  if (!u32(skip) || !u32(fontLength) || fontLength != 80 || at + 80 > data.size())
    return std::nullopt;
  std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), 80, body.font.begin());
  at += 80;
  std::uint32_t length = 0;
  // The length comes from the data itself, so it is checked against what is left before the text
  // is read.
  if (!u32(length) || at + length > data.size()) return std::nullopt;
  // The length counts UTF-8 bytes, not characters: a Chinese character such as those in the
  // notices takes three.
  body.text = QString::fromUtf8(reinterpret_cast<const char*>(data.data() + at),
                                static_cast<qsizetype>(length));
  at += length;
  std::uint32_t pictures = 0;
  if (!u32(pictures)) return std::nullopt;
  for (std::uint32_t i = 0; i < pictures; ++i) {
    std::uint32_t type = 0, id = 0, size = 0, nameLength = 0;
    if (!u32(type) || !u32(id) || !u32(size) || !u32(nameLength)) return std::nullopt;
    // The name is not kept, but the cursor has to pass it, or the next picture's type would be
    // read out of the name's bytes.
    at += nameLength;
    body.pictureIds.push_back(id);
  }
  return body;
}

class ChatSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running without a signed-in account.
    ASSERT_TRUE(m_account.Ready());
    SendQueue.Clear();
    // With 1 the disabled-account refusal does not apply; the refusal test provokes it with 4.
    LoginResultCode.store(1);
    // The restriction sets outlive a test, so a receiver barred by an earlier one would otherwise
    // change what is sent here.
    for (int kind = 1; kind <= 4; ++kind)
      RestrictionState::ReplaceSet(kind, {});
    // A fixed time lets tests compare message headers and the log's logtime exactly.
    ChatClock::Set([] { return kNow; });
    // The pictures other tests queued are not this test's to wait for.
    CCompressThread::ClearQueue();
  }
  void TearDown() override {
    ChatClock::Set({});
    // A test's own monotonic clock refers to that test's local variables, so it must not stay
    // installed for later tests.
    ChatClock::SetMonotonic({});
    SendQueue.Clear();
    LoginResultCode.store(0);
    for (int kind = 1; kind <= 4; ++kind)
      RestrictionState::ReplaceSet(kind, {});
  }

  // The setup is taken by value, so setting the owner leaves the caller's copy alone. The other
  // helpers go through here, which makes alice the sender in every window of this fixture.
  CChatDlg* Open(ChatDlgSetup setup) {
    setup.ownId = kAlice;
    return m_windows.Window(m_windows.CreateChatDlg(setup));
  }
  // A small picture the user chose, put into the window's input.
  static bool InsertChosenPicture(CChatDlg& window) {
    // The file's ending selects the PNG format. A failed save returns false without trying the
    // insertion, so the caller's ASSERT covers both steps.
    const QString path = SessionPaths::UserFolder() + QStringLiteral("/chosen.png");
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    return picture.save(path) && window.Composer().InsertPictureFile(path);
  }
  CChatDlg* OpenWithBob() {
    ChatDlgSetup setup;
    setup.peerId = kBob;
    return Open(setup);
  }
  // Puts alice and the conversation's own number ahead of the given members: {bob, carol} becomes
  // {alice, 1700000001, bob, carol}. An empty argument therefore still leaves two entries, which
  // the window counts as having no receiver.
  CChatDlg* OpenMulti(std::vector<std::int32_t> members) {
    ChatDlgSetup setup;
    setup.multiPerson = true;
    setup.creatorId = kAlice;
    setup.chatId = 1'700'000'001;
    setup.members = {kAlice, 1'700'000'001};
    setup.members.insert(setup.members.end(), members.begin(), members.end());
    return Open(setup);
  }
  static QString ViewText(CChatDlg* window) { return window->History()->toPlainText(); }
  // Sends the input and waits until the message went (its pictures copied meanwhile).
  static bool SendAndWait(CChatDlg& window) {
    // A true result says only that nothing is waiting any more. Whether a message went is for
    // SentChat to find out, as a refused send does not wait either.
    window.Composer().SendChatMessage();
    return WaitUntil([&] { return !window.Composer().SendWaitsForPictures(); });
  }
  // Takes the packets out of the queue, so a later look sees only what was added since. Long
  // messages travel in several parts, which are joined before reading. The result is nullopt both
  // for an empty queue and for a body that cannot be read.
  static std::optional<ChatBody> SentChat(std::uint16_t command = CMDG_CHAT) {
    const std::vector<PacketBytes> sent = TakeQueuedPackets();
    if (sent.empty()) return std::nullopt;
    const JoinedParts joined = JoinParts(sent);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_EQ(joined.command, command);
    return ReadChatBody(joined.data);
  }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  RecordingPrompts m_prompts{false};
  FakeCapture m_capture;
  // Declared last, so the windows are destroyed first, while the account, skin, people, prompts
  // and capture window they use still exist.
  ChatWindowsForMainWindow m_windows;
};

// The cases pile up obstacles to prove the order. The first has a disabled account, a signed-out
// user and a barred bob, and only the first is told; the second removes the disabling, the third
// also the signed-out state. The last has nothing in the way but an empty input.
TEST_F(ChatSendTest, RefusalsComeInTheirOrderAndSendNothing) {
  struct Case {
    const char* name;
    std::int32_t loginResult;
    // The user's own state: 0 gives the signed-out notice, 2 lets the send go on to the later
    // checks.
    int ownState;
    bool barBob;
    QString typed;
    QString notice;  // the last line of the view
  };
  const Case cases[] = {
      // The disabled account is told first, even signed out.
      {"sending disabled", 4, 0, true, QStringLiteral("hi"),
       QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！")},
      {"signed out", 1, 0, true, QStringLiteral("hi"), QStringLiteral("您还未登录！")},
      {"bob barred", 1, 2, true, QStringLiteral("hi"),
       QStringLiteral("您被禁止发送信息给bob，详情请咨询管理员！")},
      {"nothing typed", 1, 2, false, QString(), QStringLiteral("请输入聊天信息！")},
  };
  // One window serves all cases, so the notices collect in its view and each case looks only at
  // the view's end.
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoginResultCode.store(c.loginResult);
    m_people.OwnRecord().m_nState = c.ownState;
    // Replaced in every case, with an empty set where bob is allowed, so the barring of the
    // previous case does not carry over.
    RestrictionState::ReplaceSet(
        RestrictionState::kMessagePersons,
        c.barBob ? std::set<std::uint32_t>{kBob} : std::set<std::uint32_t>{});
    window->InputBox()->setPlainText(c.typed);
    window->Composer().SendChatMessage();
    EXPECT_TRUE(ViewText(window).endsWith(c.notice)) << ViewText(window).toStdString();
    EXPECT_TRUE(TakeQueuedPackets().empty());
    // A refused text stays in the input for the user to send again or change.
    EXPECT_EQ(window->InputBox()->toPlainText(), c.typed);
  }
  // Asked once after the loop: the log must still be empty after all four refusals.
  EXPECT_EQ(SignedInAccount::QueryInt(MainDatabasePath(),
                                      QStringLiteral("SELECT count(*) FROM singlelog")),
            0);
}

// Here the missing receivers lead to a question instead of a notice in the view.
TEST_F(ChatSendTest, AMultiPersonWindowWithoutReceiversAsksAndSendsNothing) {
  CChatDlg* window = OpenMulti({});
  ASSERT_NE(window, nullptr);
  window->InputBox()->setPlainText(QStringLiteral("anyone?"));
  window->Composer().SendChatMessage();
  EXPECT_EQ(m_prompts.shown, QStringList{QStringLiteral("当前无接收者，是否邀请会话人？")});
  EXPECT_TRUE(TakeQueuedPackets().empty());
}

// The participant picker of an invitation: whom it was opened with (it is cancelled).
class PickerOpened : public ContactViewWindowCalls {
 public:
  PickerOpened() { ContactViewWindowCalls::Register(this); }
  ~PickerOpened() override { ContactViewWindowCalls::Register(nullptr); }
  // Returning no choice leaves the conversation without receivers, so the same window can be asked
  // again in the next round.
  std::optional<std::vector<std::int32_t>> PickParticipants(
      const std::vector<std::int32_t>& preset) override {
    presets.push_back(preset);
    return std::nullopt;
  }
  std::vector<std::vector<std::int32_t>> presets;
};

// A yes to "当前无接收者，是否邀请会话人？", asked by a message and by files to send, opens the
// invitation's participant picker; a no opens nothing.
TEST_F(ChatSendTest, AYesToTheQuestionWithoutReceiversOpensTheInvitation) {
  // Local to the test, so it is registered before the first question and unregistered before the
  // fixture destroys its windows.
  PickerOpened picker;
  CChatDlg* window = OpenMulti({});
  ASSERT_NE(window, nullptr);
  window->InputBox()->setPlainText(QStringLiteral("anyone?"));
  // Messages and files share the question. CanSendFiles is false after a yes as well, since the
  // cancelled picker adds nobody who could receive them.
  const std::function<void()> asks[] = {[&] { window->Composer().SendChatMessage(); },
                                        [&] { EXPECT_FALSE(window->Files().CanSendFiles()); }};
  // Two answers times two ways of asking make four rounds. The records are cleared before each, so
  // exactly one question per round is proved, not just one in all.
  for (const bool yes : {false, true}) {
    m_prompts.answer = yes;
    for (const auto& ask : asks) {
      picker.presets.clear();
      m_prompts.shown.clear();
      ask();
      EXPECT_EQ(m_prompts.shown, QStringList{QStringLiteral("当前无接收者，是否邀请会话人？")});
      EXPECT_EQ(picker.presets.size(), yes ? 1u : 0u);
      // A failed EXPECT does not end the test, so the size is checked again before the first
      // element is used.
      if (yes && !picker.presets.empty()) {
        EXPECT_TRUE(picker.presets[0].empty());
      }
    }
  }
  EXPECT_TRUE(TakeQueuedPackets().empty());
}

TEST_F(ChatSendTest, SomeBarredMembersAreNamedAndTheRestStillGetTheMessage) {
  CChatDlg* window = OpenMulti({kBob, kCarol});
  ASSERT_NE(window, nullptr);
  // Barred after the window was opened, so the send has to consult the set as it stands at that
  // moment.
  RestrictionState::ReplaceSet(RestrictionState::kMessagePersons, {kBob});
  window->InputBox()->setPlainText(QStringLiteral("team"));
  window->Composer().SendChatMessage();
  EXPECT_TRUE(
      ViewText(window).contains(QStringLiteral("您被禁止发送信息给bob，详情请咨询管理员！")));
  const auto body = SentChat();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->kind, 2u);
  EXPECT_EQ(body->receivers, (std::vector<std::uint32_t>{kAlice, 1'700'000'001, kBob, kCarol}));
  EXPECT_EQ(body->text, QStringLiteral("team"));
  // The conversation's row and its message.
  const std::int32_t id = window->Conversation().MultiLogId();
  // Checked first, so that the query below looks up a real conversation row and not an id that was
  // never given.
  ASSERT_GT(id, 0);
  EXPECT_EQ(SignedInAccount::QueryText(
                MainDatabasePath(),
                QStringLiteral("SELECT content FROM multilogatt WHERE multilog_id=?"), {id}),
            QStringLiteral("team"));
}

TEST_F(ChatSendTest, AMessageGoesToBobIsShownAndLogged) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  // The description becomes part of the sender's name in the view, as alice(sales).
  m_people.OwnRecord().m_strDescription = QStringLiteral("sales");
  window->InputBox()->setPlainText(QStringLiteral("it's me\nline two"));
  // With this setting plain Return sends, so the line break in the text comes from setPlainText
  // and not from the key.
  UserSetup::Instance().nSendKey = 1;
  // The key press must find the window active and its input focused, or it would not reach the
  // composer.
  ShowActive(window);
  window->InputBox()->setFocus();
  PressKey(window, Qt::Key_Return);
  const auto body = SentChat();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->kind, 1u);
  EXPECT_EQ(body->sender, static_cast<std::uint32_t>(kAlice));
  EXPECT_EQ(body->receivers, std::vector<std::uint32_t>{kBob});
  EXPECT_EQ(body->text, QStringLiteral("it's me\nline two"));
  EXPECT_EQ(body->font[0], 0);  // typed by the user, no automatic reply
  // Nothing of the record is left to chance: padding and the face's tail are zero.
  for (int i = 5; i < 8; ++i)
    EXPECT_EQ(body->font[i], 0) << i;
  EXPECT_EQ(body->font[78], 0);
  EXPECT_EQ(body->font[79], 0);

  const QString view = ViewText(window);
  // The header can be compared to the second because the fixture's clock stands still at kNow.
  EXPECT_TRUE(view.contains(QStringLiteral("alice(sales)  ") + FormatMessageTime(0, kNow)))
      << view.toStdString();
  EXPECT_TRUE(view.endsWith(QStringLiteral("it's me\nline two")));
  EXPECT_TRUE(window->InputBox()->toPlainText().isEmpty());
  EXPECT_TRUE(window->Composer().InputItems().empty());
  // Sender, receiver, type and time are all conditions of the query, so a row with any of them
  // wrong is not found and the comparison fails.
  EXPECT_EQ(SignedInAccount::QueryText(
                MainDatabasePath(),
                QStringLiteral("SELECT content FROM singlelog WHERE sender=? AND recver=? AND "
                               "chat_type=1 AND logtime=?"),
                {kAlice, kBob, kNow}),
            QStringLiteral("it's me\nline two"));
  SaveScreenshot(Grab(window), QStringLiteral("ChatSend-own-message"));
}

TEST_F(ChatSendTest, TwoCapturedPicturesGoAsTwoCodesWithTheirFiles) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  // Two different colours make two distinct pictures, each queued for one capture call below.
  for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue)}) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    m_capture.pictures.push_back(picture);
  }
  window->InputBox()->setPlainText(QStringLiteral("look "));
  // setPlainText leaves the cursor at the start; without this move the pictures would be inserted
  // ahead of the text.
  window->InputBox()->moveCursor(QTextCursor::End);
  window->Composer().StartScreenCapture(1);
  window->Composer().StartScreenCapture(1);
  ASSERT_EQ(window->Composer().InputItems().size(), 2u);
  for (const auto& [id, item] : window->Composer().InputItems()) {
    EXPECT_EQ(item.kind, InputItem::kScreenShot);
    // Screen shots stay in the user's own folder.
    EXPECT_TRUE(
        item.text.startsWith(SessionPaths::UserFolder() + QStringLiteral("/screenpicture/")))
        << item.text.toStdString();
  }
  ASSERT_TRUE(SendAndWait(*window));
  const auto body = SentChat();
  ASSERT_TRUE(body);
  ASSERT_EQ(body->pictureIds.size(), 2u);
  QString expected = QStringLiteral("look ");
  for (const std::uint32_t id : body->pictureIds) {
    EXPECT_TRUE(QFile::exists(SessionPaths::UserFolder() + QStringLiteral("/sendpic/%1").arg(id)));
  }
  // The count rules out a surplus code, and the loop below ties each code to an id from the
  // picture list.
  EXPECT_EQ(body->text.count(QStringLiteral("[\\INSPICID:")), 2);
  for (const std::uint32_t id : body->pictureIds)
    EXPECT_TRUE(body->text.contains(QStringLiteral("[\\INSPICID:%1]").arg(id)));
  // The own copy shows both pictures; the log keeps their display tags.
  EXPECT_EQ(window->History()->EmbeddedObjects().size(), 2u);
  const QString logged = SignedInAccount::QueryText(
      MainDatabasePath(), QStringLiteral("SELECT content FROM singlelog WHERE sender=?"), {kAlice});
  EXPECT_EQ(logged.count(QStringLiteral("[PIC]")), 2);
  SaveScreenshot(Grab(window), QStringLiteral("ChatSend-pictures"));
}

// The pictures are copied into sendpic away from the window: the send returns with the message
// still in the input and nothing sent, a second press sends nothing twice, and the message goes
// once, whole, when the copies are made.
TEST_F(ChatSendTest, PicturesAreCopiedAwayFromTheWindowAndTheMessageGoesWhole) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  QImage large(2000, 1500, QImage::Format_RGB32);
  // The colours vary from pixel to pixel, so the file does not shrink to almost nothing: pixel
  // (300, 2) gets red 44, green 2 and blue 600 % 256 = 88.
  for (int y = 0; y < large.height(); ++y)
    for (int x = 0; x < large.width(); ++x)
      large.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  m_capture.pictures.push_back(large);
  window->InputBox()->setPlainText(QStringLiteral("big one "));
  window->InputBox()->moveCursor(QTextCursor::End);
  window->Composer().StartScreenCapture(1);
  ASSERT_EQ(window->Composer().InputItems().size(), 1u);
  // The path is read now because the input's items are gone once the message has been sent.
  const QString source = window->Composer().InputItems().begin()->second.text;

  window->Composer().SendChatMessage();
  EXPECT_TRUE(window->Composer().SendWaitsForPictures());
  EXPECT_TRUE(TakeQueuedPackets().empty());
  EXPECT_TRUE(window->InputBox()->toPlainText().startsWith(QStringLiteral("big one ")));
  // The second press falls into the wait of the first; the empty queue after SentChat shows that
  // it added no message of its own.
  window->Composer().SendChatMessage();
  ASSERT_TRUE(WaitUntil([&] { return !window->Composer().SendWaitsForPictures(); }));

  const auto body = SentChat();
  ASSERT_TRUE(body);
  EXPECT_TRUE(TakeQueuedPackets().empty()) << "the message went once";
  ASSERT_EQ(body->pictureIds.size(), 1u);
  // Compared whole, so the typed text must come first, unbroken, with the picture's code directly
  // behind it.
  EXPECT_EQ(body->text, QStringLiteral("big one [\\INSPICID:%1]").arg(body->pictureIds[0]));
  QFile copy(SessionPaths::UserFolder() + QStringLiteral("/sendpic/%1").arg(body->pictureIds[0]));
  QFile original(source);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
  // Compared byte by byte: the picture is copied as a file, not decoded and saved anew.
  EXPECT_EQ(copy.readAll(), original.readAll());
  EXPECT_EQ(window->History()->EmbeddedObjects().size(), 1u);
  EXPECT_TRUE(window->InputBox()->toPlainText().isEmpty());
  EXPECT_TRUE(window->Composer().InputItems().empty());
}

TEST_F(ChatSendTest, AWidePictureKeepsItsSizeInTheInputAndFitsTheMessageView) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  // Makes the message view much narrower than the 1600 pixel picture, so the picture has to be
  // scaled there.
  window->resize(640, 560);
  QImage picture(1600, 900, QImage::Format_RGB32);
  picture.fill(QColor(30, 120, 200));
  m_capture.pictures.push_back(picture);
  window->Composer().StartScreenCapture(1);
  const auto inputItems = window->InputBox()->EmbeddedObjects();
  ASSERT_EQ(inputItems.size(), 1u);
  EXPECT_EQ(window->InputBox()->ItemObject(inputItems[0].second)->Size(), QSize(1600, 900));
  ASSERT_TRUE(SendAndWait(*window));
  const auto shown = window->History()->EmbeddedObjects();
  ASSERT_EQ(shown.size(), 1u);
  const QSize size = window->History()->ItemObject(shown[0].second)->Size();
  // The view's picture is 19 pixels narrower than the viewport and keeps its proportions by
  // integer division. A viewport of 619 would give 600 by 600 * 900 / 1600 = 337, the half pixel
  // being cut off.
  EXPECT_EQ(size.width(), window->History()->viewport()->width() - 19);
  EXPECT_EQ(size.height(), size.width() * 900 / 1600);
}

TEST_F(ChatSendTest, AMessageWaitsForThePictureWorkerWithoutBlocking) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(InsertChosenPicture(*window));
  window->Composer().SendChatMessage();
  // No worker runs here: the message waits, and the window keeps answering meanwhile.
  EXPECT_TRUE(window->Composer().SendWaitsForPictures());
  EXPECT_TRUE(TakeQueuedPackets().empty());
  window->Composer().SendChatMessage();  // a second press while waiting sends nothing twice
  {
    // The worker lives only for this block. Its destructor waits for the thread to end, so nothing
    // runs beside the checks that follow.
    const RunningPictureWorker worker;
    ASSERT_TRUE(WaitUntil([&] { return !window->Composer().SendWaitsForPictures(); }));
  }
  const auto body = SentChat();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->pictureIds.size(), 1u);
}

// Without a worker the message waits ten seconds by the window's own clock, then goes with
// the picture as it is.
TEST_F(ChatSendTest, AMessageWaitsForThePictureWorkerTenSecondsAtMost) {
  // Milliseconds: the limit of ten seconds is reached at 7,000,000 + 10,000 = 7,010,000.
  std::uint64_t now = 7'000'000;
  // Counts the window's looks at the clock, which shows that a new time has really been noticed.
  int reads = 0;
  // Installed before the message is sent, so that the wait begins at 7,000,000 and not at the real
  // clock's time.
  ChatClock::SetMonotonic([&] {
    ++reads;
    return now;
  });
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(InsertChosenPicture(*window));
  window->Composer().SendChatMessage();
  ASSERT_TRUE(window->Composer().SendWaitsForPictures());
  // The window looks at the clock on each step of its wait.
  const auto stepAt = [&](std::uint64_t at) {
    // The time is set before the count is taken, so any further read is sure to have seen the new
    // time.
    now = at;
    const int before = reads;
    // The second condition ends the wait when the message leaves, after which the clock may not be
    // read again.
    return WaitUntil([&] { return reads > before || !window->Composer().SendWaitsForPictures(); });
  };
  // After 9,999 milliseconds the window has looked at the clock and must still be waiting.
  ASSERT_TRUE(stepAt(7'009'999));
  EXPECT_TRUE(window->Composer().SendWaitsForPictures());
  EXPECT_TRUE(TakeQueuedPackets().empty());
  ASSERT_TRUE(stepAt(7'010'000));
  // The step above may end as soon as the clock is read, so the end of the send is waited for
  // separately.
  ASSERT_TRUE(WaitUntil([&] { return !window->Composer().SendWaitsForPictures(); }));
  const auto body = SentChat();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->pictureIds.size(), 1u);
}

TEST_F(ChatSendTest, APeerWhoRefusesStrangersGivesTheRefusalLine) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  // The refusal reaches the window by its handle through the registered calls, not through the
  // composer; no message has to be sent first.
  ChatDlgCalls::Current().OnTempSessionRefused(window->GetSafeHwnd());
  EXPECT_TRUE(ViewText(window).endsWith(
      QStringLiteral("发送失败，对方设置不接收临时会话消息，请先添加为好友！")));
}

// A visitor who has left (or was handed to a colleague) cannot be answered: nothing goes out,
// the window says why and the input keeps the text.
TEST_F(ChatSendTest, AVisitorWhoLeftIsNotSentTo) {
  // Set before the window is opened; with 0 the window refuses to answer this visitor.
  m_people.Person(kVisitor).m_bVisitorReplied = 0;
  ChatDlgSetup setup;
  setup.peerId = kVisitor;
  setup.isVisitor = true;
  CChatDlg* window = Open(setup);
  ASSERT_NE(window, nullptr);
  window->InputBox()->setPlainText(QStringLiteral("还在吗"));
  window->Composer().SendChatMessage();
  EXPECT_TRUE(ViewText(window).endsWith(QStringLiteral("访客已离线或者已被转移，不可回复！")));
  EXPECT_TRUE(TakeQueuedPackets().empty());
  EXPECT_EQ(window->InputBox()->toPlainText(), QStringLiteral("还在吗"));
}

TEST_F(ChatSendTest, AVisitorOnWeChatTakesAtMost600Characters) {
  // Type 1 marks the visitor as one on WeChat, which brings the limit of 600 characters into
  // force.
  m_people.Person(kVisitor).m_nVisitorType = 1;
  ChatDlgSetup setup;
  setup.peerId = kVisitor;
  setup.isVisitor = true;
  CChatDlg* window = Open(setup);
  ASSERT_EQ(window->Conversation().VisitorType(), 1);
  ASSERT_NE(window, nullptr);
  // One character over the limit is refused and exactly 600 go, so both sides of the boundary are
  // covered.
  window->InputBox()->setPlainText(QString(601, u'x'));
  window->Composer().SendChatMessage();
  EXPECT_TRUE(ViewText(window).endsWith(QStringLiteral("字数超过600限制，无法发送！")));
  EXPECT_TRUE(TakeQueuedPackets().empty());
  window->InputBox()->setPlainText(QString(600, u'x'));
  window->Composer().SendChatMessage();
  // Messages to visitors travel under their own command, so the default of SentChat would not
  // match.
  const auto body = SentChat(CMDG_VISITOR_CHAT);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->text.size(), 600);
  // This message is logged with type 12, where one to bob gets type 1.
  EXPECT_EQ(SignedInAccount::QueryInt(
                MainDatabasePath(),
                QStringLiteral("SELECT chat_type FROM singlelog WHERE recver=?"), {kVisitor}),
            12);
}

// A text longer than any the input takes in (pasted or set whole) is refused with a notice: not
// sent, not shown as sent, not logged; one at the limit goes.
TEST_F(ChatSendTest, ATextOverTheChatTextLimitIsNotSent) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  // The limit counts bytes. An x takes one byte in UTF-8, so the number of characters is the
  // number of bytes here.
  window->InputBox()->setPlainText(QString(static_cast<qsizetype>(kMaxChatTextBytes) + 1, u'x'));
  window->Composer().SendChatMessage();
  EXPECT_TRUE(ViewText(window).endsWith(QStringLiteral("消息过长，无法发送！")));
  EXPECT_TRUE(TakeQueuedPackets().empty());
  // This must come before the second send, which goes to bob and may add a row.
  EXPECT_EQ(SignedInAccount::QueryInt(
                MainDatabasePath(), QStringLiteral("SELECT count(*) FROM singlelog WHERE recver=?"),
                {kBob}),
            0);
  window->InputBox()->setPlainText(QString(static_cast<qsizetype>(kMaxChatTextBytes), u'x'));
  window->Composer().SendChatMessage();
  const auto body = SentChat(CMDG_CHAT);
  ASSERT_TRUE(body);
  // Shows that a text of the greatest length comes back complete after its parts are joined.
  EXPECT_EQ(static_cast<std::size_t>(body->text.size()), kMaxChatTextBytes);
}

// A visitor's browser gets pictures at most 640 pixels wide; narrower ones go as they are.
TEST_F(ChatSendTest, AVisitorIsSentPicturesScaledTo640PixelsWide) {
  ChatDlgSetup setup;
  setup.peerId = kVisitor;
  setup.isVisitor = true;
  CChatDlg* window = Open(setup);
  ASSERT_NE(window, nullptr);
  // One size on each side of the limit: 1280 by 720 is halved to 640 by 360, while 320 by 200 is
  // left alone.
  for (const QSize size : {QSize(1280, 720), QSize(320, 200)}) {
    SCOPED_TRACE(size.width());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    m_capture.pictures.push_back(picture);
    window->Composer().StartScreenCapture(1);
    ASSERT_TRUE(SendAndWait(*window));
    const auto body = SentChat(CMDG_VISITOR_CHAT);
    ASSERT_TRUE(body);
    ASSERT_EQ(body->pictureIds.size(), 1u);
    // The file in sendpic is what is sent, so its size is measured there and not in the input or
    // the view.
    const QImage sent(SessionPaths::UserFolder() +
                      QStringLiteral("/sendpic/%1").arg(body->pictureIds.front()));
    EXPECT_EQ(sent.size(), size.width() > 640 ? QSize(640, 360) : size);
  }
}

TEST_F(ChatSendTest, TheCaptureHotKeyCapturesIntoTheWindowInFront) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  // The hot key chooses the window in front, so this one has to be active first.
  ShowActive(window);
  QImage picture(30, 30, QImage::Format_RGB32);
  picture.fill(Qt::magenta);
  m_capture.pictures.push_back(picture);
  EXPECT_TRUE(ScreenCaptureCalls::Current().StartCaptureInForegroundWindow());
  EXPECT_EQ(window->Composer().InputItems().size(), 1u);
  // Cancelled: nothing goes into the input.
  EXPECT_TRUE(ScreenCaptureCalls::Current().StartCaptureInForegroundWindow());
  // The list of pictures is empty by now, so the second capture gives a null image. The call still
  // returns true: it reports that a window took the request, not that a picture came.
  EXPECT_EQ(window->Composer().InputItems().size(), 1u);
}

TEST_F(ChatSendTest, PictureFilesUpTo5MegabytesGoIntoTheInput) {
  // A picture padded after its end to the size wanted.
  const auto pictureOfSize = [](const QString& path, qint64 size) {
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    if (!image.save(path, "PNG")) return false;
    QFile file(path);
    // The bytes added lie behind the PNG's end mark, where the decoder no longer reads, so the
    // file grows to the size wanted and still opens as a picture.
    return file.resize(size);
  };
  const QString folder = SessionPaths::UserFolder();
  const QString exact = folder + QStringLiteral("/exact.png");
  const QString over = folder + QStringLiteral("/over.png");
  const QString empty = folder + QStringLiteral("/empty.png");
  // 5 * 1024 * 1024 = 5,242,880 bytes is still accepted; the next file has a single byte more.
  ASSERT_TRUE(pictureOfSize(exact, 5'242'880));
  ASSERT_TRUE(pictureOfSize(over, 5'242'881));
  // Opening for writing creates the file, and the temporary closes it at once with nothing in it.
  ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
  struct Case {
    const char* name;
    bool wechat;
    QString path;
    bool inserted;
    QString prompt;  // the message box's text
    QString tip;     // the notice strip's text
  };
  // A picture that is too large is told in the notice strip, with advice that depends on the peer;
  // one that is gone or empty is told in a message box.
  const Case cases[] = {
      {"exactly 5 MB", false, exact, true, {}, {}},
      {"one byte more",
       false,
       over,
       false,
       {},
       QStringLiteral("图片大小超过5M，请采用传送文件的方式发送。")},
      {"one byte more to WeChat",
       true,
       over,
       false,
       {},
       QStringLiteral("图片大小超过5M，不支持发送。")},
      {"gone",
       false,
       folder + QStringLiteral("/missing.png"),
       false,
       QStringLiteral("图片已不存在！"),
       {}},
      {"empty", false, empty, false, QStringLiteral("不能为空图片！"), {}},
  };
  m_people.Person(kVisitor).m_nVisitorType = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChatDlgSetup setup;
    setup.peerId = c.wechat ? kVisitor : kBob;
    setup.isVisitor = c.wechat;
    CChatDlg* window = Open(setup);
    ASSERT_NE(window, nullptr);
    m_prompts.shown.clear();
    EXPECT_EQ(window->Composer().InsertPictureFile(c.path), c.inserted);
    EXPECT_EQ(window->Composer().InputItems().size(), c.inserted ? 1u : 0u);
    EXPECT_EQ(window->InputBox()->EmbeddedObjects().size(), c.inserted ? 1u : 0u);
    EXPECT_EQ(m_prompts.shown, c.prompt.isEmpty() ? QStringList() : QStringList{c.prompt});
    // The strip may not have been created at all, so a missing one counts as no notice, as a
    // hidden one does.
    if (c.tip.isEmpty()) {
      EXPECT_TRUE(window->ViewHost().NoShakeTip() == nullptr ||
                  !window->ViewHost().NoShakeTip()->isVisible());
    } else {
      ASSERT_NE(window->ViewHost().NoShakeTip(), nullptr);
      EXPECT_EQ(window->ViewHost().NoShakeTip()->TipText(), c.tip);
    }
    // Four of the five cases open on bob, so the window is closed to give the next one an empty
    // input and no old notice.
    window->CloseChatWindow(true);
  }
}

// A conversation of both sides as the user sees it: bob's message, the user's answer with an
// emoticon and a picture, and a shake line, each legible in its colour.
TEST_F(ChatSendTest, AConversationOfBothSidesReadsWell) {
  // The two lists belong together by position: the first code is drawn with the first file. They
  // are shared by the whole process and are therefore emptied at the end.
  g_sharedPictures.emoticonCodes = {QStringLiteral("[/:微笑]")};
  g_sharedPictures.emoticonFiles = {
      AppPaths::ProgramPath(QStringLiteral("skin/emoticons/small/e01.png"))};
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  // Bob's side is written straight into the view, header first and then the body, dated one minute
  // before the user's answer.
  window->ViewHost().AppendHistoryLine(
      QStringLiteral("bob  ") + FormatMessageTime(0, kNow - 60) + QStringLiteral("\r\n"),
      RGB(0, 0, 255), 200);
  window->ViewHost().AppendStoredMessageBody(QStringLiteral("Lunch at noon? [/:微笑]"),
                                             QStringLiteral("0,0,0,0,200,0,宋体"));
  QImage picture(60, 40, QImage::Format_RGB32);
  picture.fill(QColor(120, 60, 160));
  m_capture.pictures.push_back(picture);
  window->InputBox()->setPlainText(QStringLiteral("Yes! [/:微笑] here is the menu "));
  window->InputBox()->moveCursor(QTextCursor::End);
  window->Composer().StartScreenCapture(1);
  ASSERT_TRUE(SendAndWait(*window));
  ASSERT_TRUE(SentChat());
  window->Composer().SendShake();
  const QImage shot = Grab(window);
  SaveScreenshot(shot, QStringLiteral("ChatSend-conversation"));
  // Both emoticons and the picture are pictures in the view, not code text.
  EXPECT_FALSE(ViewText(window).contains(QStringLiteral("[/:")));
  // One emoticon in bob's message, one in the answer and the captured picture make three.
  EXPECT_EQ(window->History()->EmbeddedObjects().size(), 3u);
  // The header of the own message is drawn in green, the shake line in the notice colour.
  const QRect view = window->History()->geometry();
  // Looks for pixels of the header's own colour on white inside the view, so text that is present
  // but drawn in another colour fails.
  EXPECT_TRUE(HasInk(shot, view, QColor(0, 129, 64), Qt::white));
  EXPECT_TRUE(HasInk(shot, view, ColorFromRef(kNoticeColour), Qt::white));
  g_sharedPictures.emoticonCodes.clear();
  g_sharedPictures.emoticonFiles.clear();
}

}  // namespace
