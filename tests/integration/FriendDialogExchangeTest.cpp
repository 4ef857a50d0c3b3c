// Friend requests made and answered in the friend dialog, between the in-process client
// (alice) and a second client (bob, a raw session) through the stand-in service: the
// verification text travels byte for byte (quotes, Chinese, emoji), and the answer comes
// back under each of bob's validation types (1 anybody may add him, 2 he is asked, 3 nobody
// may add him).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "FriendAnswers.h"
#include "FriendMainWindowCalls.h"
#include "FriendPendingState.h"
#include "FriendRoutines.h"
#include "InboundPacket.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "SkinTestSupport.h"
#include "Sqlite.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"
#include "Utf8Fields.h"
#include "contactviews/dialogs/ContactDlg.h"

namespace {

// Steps friend requests through both ends by hand. Alice's side runs the client's own dialog code,
// while bob's packets are built and read here field by field. Packets relayed to alice wait in the
// recording window until ApplyFriendAnswer takes one and applies it, which raises the events kept
// by VerifyEvents and updates the friend table that IsFriendRow reads. Tests therefore alternate
// strictly: one side acts, its packet is awaited and applied, then the other side acts.
constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;

// The zero-ended text of a notice's 193-byte field at offset 30.
QByteArray NoticeText(const InboundPacket& packet) {
  // A packet shorter than 223 bytes gives an empty text, so the comparison fails without reading
  // past its end; qstrnlen stops at 193 when no zero byte ends the field.
  if (packet.Size() < 30 + 193) return {};
  const auto* start = reinterpret_cast<const char*>(packet.Data() + 30);
  return QByteArray(start, static_cast<int>(qstrnlen(start, 193)));
}

// Registers itself as the receiver of the client's verification calls for its own lifetime; the
// destructor resets the registration so that no pointer to a finished test stays behind.
class VerifyEvents : public FriendMainWindowCalls {
 public:
  VerifyEvents() { FriendMainWindowCalls::Register(this); }
  ~VerifyEvents() override { FriendMainWindowCalls::Register(nullptr); }
  void OnFriendVerifyMessage(const FriendVerifyEvent& event) override { events.push_back(event); }
  std::vector<FriendVerifyEvent> events;
};

// Presses and releases at one point, dx pixels right of the element's centre (left if negative),
// to reach different parts of a split button.
void Click(QWidget* window, const CExControl& element, int dx = 0) {
  const QPoint at = element.ClientRect().center() + QPoint(dx, 0);
  PressMouse(window, at);
  ReleaseMouse(window, at);
  ProcessEvents();
}

class FriendDialogExchange : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    // The pending state is a process-wide singleton, so a request left by an earlier test would
    // otherwise still count here.
    FriendPendingState::Instance() = FriendPendingState();
  }
  void TearDown() override {
    // Dialogs waiting for deferred deletion go first, while the fixture they may still use is
    // standing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AddContactDialogs().clear();
    UserFolderFixture::TearDown();
  }
  // True only for a row with state 1; a database that does not open or a failed query also reads
  // as false.
  bool IsFriendRow(std::uint32_t id) {
    CSqlite db;
    if (db.Open(UserFolders::MainDbPath()) != 0) return false;
    if (db.ExecuteQuery(u"select id from friend where state=1 and friendid=?"_qs,
                        std::vector<SqlValue>{std::int64_t{id}}) != 0)
      return false;
    return db.NextRow() == 0;
  }
  static void SetValidateType(RawSession& session, std::uint32_t type) {
    BodyBytes body;
    body.U32(1).U32(2).U32(type);
    session.Send(CMDG_PERSONAL_SETTINGS, body.Get());
    // Waiting for the answer matters because alice asks over another connection, and her request
    // could otherwise overtake the new setting. A failed assertion here leaves only this helper.
    ASSERT_TRUE(session.Receive(CMDG_PERSONAL_SETTINGS_ANSWER));
  }
  // Alice asks for bob in the type-10 dialog with the text.
  void AskInDialog(const QString& text) {
    OpenContactDialog(kBob, 10, 0, {}, CContactDlgModel::kModeless, nullptr, nullptr);
    ASSERT_EQ(AddContactDialogs().count(kBob), 1u);
    CContactDlg* dialog = AddContactDialogs().at(kBob);
    dialog->VerificationEdit()->setPlainText(text);
    // The click takes the dialog out of the registry, so the pointer is not used after it.
    Click(dialog, dialog->ElementAt(kContactFirst));
    EXPECT_TRUE(AddContactDialogs().empty());
  }

  VerifyEvents m_events;
};

// 32 bytes in UTF-8, well within the 193-byte field, with both kinds of quote, a four-byte
// character and a line break.
const QString kText = QStringLiteral("我是\"Alice\" 'A' 😀\n请加我");

}  // namespace

TEST_F(FriendDialogExchange, ARequestFromTheDialogIsAnsweredUnderEachValidationType) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());

  // Type 3: nobody may add bob; the request is refused and bob hears nothing.
  SetValidateType(bob, 3);
  AskInDialog(kText);
  ASSERT_TRUE(ApplyFriendAnswer(*m_main, CMDG_FRIEND_REQUEST_ANSWER));
  EXPECT_TRUE(bob.Silent(CMDG_FRIEND_REQUEST_NOTICE));
  EXPECT_FALSE(IsFriendRow(kBob));

  // Type 2: bob is asked with the text exactly as typed; he refuses, then accepts.
  SetValidateType(bob, 2);
  // Refusal comes first, since an acceptance leaves a friend row that could still stand when the
  // refusal round expects none.
  for (const std::uint16_t answer : {2, 0}) {
    SCOPED_TRACE(answer);
    m_events.events.clear();
    AskInDialog(kText);
    // Must come before bob replies: applying a packet clears the window, which would also drop a
    // reply notice that had already arrived.
    ASSERT_TRUE(ApplyFriendAnswer(*m_main, CMDG_FRIEND_REQUEST_ANSWER));
    const auto asked = bob.Receive(CMDG_FRIEND_REQUEST_NOTICE, 10000);
    ASSERT_TRUE(asked);
    EXPECT_EQ(LoadU32BE(asked->Data() + 20), kAlice);
    EXPECT_EQ(LoadU16BE(asked->Data() + 28), 1);
    EXPECT_EQ(NoticeText(*asked), kText.toUtf8());
    BodyBytes body;
    // The value at offset 24 of the notice goes back unchanged in the reply, followed by the
    // round's answer: 2 refuses, 0 accepts.
    body.U32(5).U32(kAlice).U32(LoadU32BE(asked->Data() + 24)).U32(0).U16(answer);
    bob.Send(CMDG_FRIEND_REPLY,
             body.Bytes(AsBytes(Fitted(QByteArray("ok 好"), 193))).Zeros(1).Get());
    ASSERT_TRUE(bob.Receive(CMDG_FRIEND_REPLY_ANSWER));
    ASSERT_TRUE(ApplyFriendAnswer(*m_main, CMDG_FRIEND_REPLY_NOTICE));
    ASSERT_FALSE(m_events.events.empty());
    // Alice hears of bob's refusal as event 21 and of his acceptance as 16.
    EXPECT_EQ(m_events.events.back().type, answer == 2 ? 21u : 16u);
    EXPECT_EQ(IsFriendRow(kBob), answer == 0);
  }
}

TEST_F(FriendDialogExchange, ARequestToAnOpenUserAddsAtOnce) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  SetValidateType(bob, 1);
  AskInDialog(kText);
  ASSERT_TRUE(ApplyFriendAnswer(*m_main, CMDG_FRIEND_REQUEST_ANSWER));
  // The row is there after the request's own answer, with no reply from bob.
  EXPECT_TRUE(IsFriendRow(kBob));
  const auto told = bob.Receive(CMDG_FRIEND_REQUEST_NOTICE, 10000);
  ASSERT_TRUE(told);
  EXPECT_EQ(LoadU16BE(told->Data() + 28), 0);  // told, not asked
}

TEST_F(FriendDialogExchange, AnIncomingRequestIsAnsweredInTheDialog) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  const QByteArray bobText = QStringLiteral("鲍勃 \"Bob\" 'B' 🙂").toUtf8();
  for (const int command : {kRefuse, kAcceptAndAdd}) {
    SCOPED_TRACE(command);
    m_events.events.clear();
    BodyBytes request;
    request.U32(9).U32(kAlice).U32(0).Bytes(AsBytes(Fitted(bobText, 193))).Zeros(3);
    bob.Send(CMDG_FRIEND_REQUEST, request.Get());
    ASSERT_TRUE(bob.Receive(CMDG_FRIEND_REQUEST_ANSWER));
    ASSERT_TRUE(ApplyFriendAnswer(*m_main, CMDG_FRIEND_REQUEST_NOTICE));
    // Exactly one event, which supplies the contact, request id and text that the dialog below is
    // opened with.
    ASSERT_EQ(m_events.events.size(), 1u);
    const FriendVerifyEvent asked = m_events.events[0];
    ASSERT_EQ(asked.type, 30u);
    EXPECT_EQ(asked.text.toUtf8(), bobText);

    // The request as the verification list opens it.
    auto* dialog = new CContactDlg(static_cast<std::int32_t>(asked.contactId), 30, asked.requestId,
                                   CContactDlgModel::kModeless, asked.text, nullptr);
    // Becomes null when the dialog is destroyed, which shows below that answering made it delete
    // itself.
    QPointer<CContactDlg> watched = dialog;
    dialog->Create();
    ShowActive(dialog);
    EXPECT_EQ(ShownText(dialog->ElementAt(kContactMessage)).toUtf8(), bobText);
    if (command == kAcceptAndAdd) {
      Click(dialog, dialog->ElementAt(kContactAccept), -30);
    } else {
      // Stands in for the popup menu, so the test does not wait for a choice.
      dialog->SetMenuChooser([](const QPoint&) { return kRefuse; });
      const CExControl& accept = dialog->ElementAt(kContactAccept);
      // Hits 4 pixels inside the right edge, where the menu opens: at a width of 80 that is 36
      // right of the centre.
      Click(dialog, accept, accept.m_nWidth / 2 - 4);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);

    const auto answered = bob.Receive(CMDG_FRIEND_REPLY_NOTICE, 10000);
    ASSERT_TRUE(answered);
    EXPECT_EQ(LoadU32BE(answered->Data() + 20), kAlice);
    EXPECT_EQ(LoadU16BE(answered->Data() + 28), command == kAcceptAndAdd ? 0 : 2);
    ASSERT_TRUE(ApplyFriendAnswer(*m_main, CMDG_FRIEND_REPLY_ANSWER));
    // Alice's own answers raise 14 and 23, unlike the 16 and 21 raised by bob's.
    EXPECT_EQ(m_events.events.back().type, command == kAcceptAndAdd ? 14u : 23u);
    EXPECT_EQ(IsFriendRow(kBob), command == kAcceptAndAdd);
  }
}
