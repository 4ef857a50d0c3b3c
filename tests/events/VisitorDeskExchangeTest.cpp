// The visitor sessions of the in-process client (alice, a staff member) against the stand-in's
// visitor desk, with bob as a second staff member on a raw session: a visitor assigned to
// alice comes online in her contact store and its stored messages reach singlelog once, also
// when they are asked for twice; she hands it to bob (a bubble tells her, the visitor's session
// ends); bob hands it back, and the notice naming him is presented as a notice line of the
// visitor's conversation; the visitor leaves and is shown offline; after a re-login the states
// are synchronised again with one request; a remark reaches the desk and the store. Each step
// ends only when the pages of stored messages it asked for are in, so that none arrives in the
// next step's count.

#include <gtest/gtest.h>

#include "BodyBytes.h"
#include "ChatWindowsForMainWindow.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactStore.h"
#include "GeneratedSkin.h"
#include "IncomingMessages.h"
#include "MessageBoxStore.h"
#include "RawSession.h"
#include "ReceivedMessage.h"
#include "RecordingBoxHost.h"
#include "RecordingIncomingHost.h"
#include "RecordingSoundPlayer.h"
#include "RecvThread.h"
#include "SignedInAccount.h"
#include "TestSupport.h"
#include "TipMessage.h"
#include "UpwardCallsRelay.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"
#include "VisitorOperations.h"
#include "VisitorRequests.h"
#include "VisitorSessions.h"

namespace {

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;

class VisitorDeskExchange : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    m_store.OwnRecord().m_nId = kAlice;
    m_store.OwnRecord().m_nState = 2;
    ContactInfo bob;
    bob.m_nId = kBob;
    bob.m_nType = 2;
    bob.m_strName = QStringLiteral("bob");
    m_store.PutCached(bob);
    m_visitors.SetDownload([](std::uint32_t, const QString&, const QString&) {});
    CVisitorSessions::Environment environment;
    environment.visitors = [this] { return &m_visitors; };
    environment.queueIncoming = [this](std::unique_ptr<ReceivedMessage> record) {
      m_presenter.OnIncomingMessage(std::move(record));
    };
    environment.now = [] { return std::int64_t{1700000000}; };
    m_sessions.emplace(m_incoming, m_store, std::move(environment));
    for (UINT message : {kMsgVisitorDetails.id, kMsgVisitorStates.id, kMsgVisitorPacket.id,
                         kMsgVisitorStoredMessage.id})
      m_main->window().AcceptAndRoute(message);
  }
  void TearDown() override {
    m_sessions.reset();
    UserFolderFixture::TearDown();
  }

  VisitorInfo* Session(std::int32_t id) {
    const auto found = m_visitors.Sessions().find(id);
    return found == m_visitors.Sessions().end() ? nullptr : &found->second;
  }
  static std::int64_t Rows(const QString& sql, std::initializer_list<SqlValue> values) {
    return SignedInAccount::QueryInt(UserFolders::MainDbPath(), sql, values);
  }
  // The visitor packets of the command the window handled since it was last cleared.
  std::size_t HandledCount(WPARAM command) const {
    std::size_t count = 0;
    for (const RecordedMessage& record : m_main->window().Messages())
      count += record.message == kMsgVisitorPacket.id && record.wParam == command ? 1 : 0;
    return count;
  }
  // Waits until the client handled that many visitor packets of the command (the window is
  // cleared before each step) and what their handling posted has reached the window.
  bool Handled(WPARAM command, std::size_t count = 1) {
    return WaitUntil([&] { return HandledCount(command) >= count; }, 10000) && DrainPostQueue();
  }
  // Asks the desk for its waiting count and waits for the answer: the client sends its requests
  // in order and the desk answers them in order, so every request the client made before (the
  // pages of stored messages above all) has been answered and handled then.
  bool EarlierRequestsAnswered() {
    const std::size_t before = HandledCount(CMDG_PENDING_VISITORS);
    RequestPendingVisitors();
    return Handled(CMDG_PENDING_VISITORS, before + 1);
  }

  UpwardCallsRelay m_mainWindowCalls;
  GeneratedSkin m_skin;
  RecordingBoxHost m_box;
  RecordingIncomingHost m_incoming{m_box.pending, kAlice};
  CMessageBoxStore m_boxStore{m_box};
  ChatWindowsForMainWindow m_chat;
  RecordingSoundPlayer m_sound;
  CIncomingMessages m_presenter{m_box, m_incoming, m_boxStore};
  CContactStore m_store;
  VisitorOperations m_visitors;
  std::optional<CVisitorSessions> m_sessions;
};

}  // namespace

TEST_F(VisitorDeskExchange, AVisitorIsServedHandedOverAndLeaves) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());

  // Assigned to alice (245, then 259/0) with three stored messages: both the new visitor and
  // the opened session ask for them, so two pages of three arrive, and each is logged once.
  // The client handles both notices only after the history is stored (the hook calls hold the
  // event loop).
  const std::uint32_t visitor = HookNumber("visitor arrive alice@demo.pelquardo 1 小王");
  const auto id = static_cast<std::int32_t>(visitor);
  ASSERT_EQ(Hook("visitor history " + std::to_string(visitor) + " 3"), "ok 3");
  const QString logged =
      QStringLiteral("SELECT count(*) FROM singlelog WHERE sender=? OR recver=?");
  ASSERT_TRUE(Handled(CMDG_VISITOR_MESSAGES, 2));
  ASSERT_TRUE(EarlierRequestsAnswered());
  ASSERT_TRUE(PushMarker());
  EXPECT_EQ(HandledCount(CMDG_VISITOR_MESSAGES), 2u);
  EXPECT_EQ(m_main->window().Count(kMsgVisitorStoredMessage), 6u);
  EXPECT_EQ(Rows(logged, {id, id}), 3);
  ASSERT_TRUE(Session(id));
  EXPECT_EQ(Session(id)->session_state, 1u);
  const ContactInfo* shown = m_store.FindCached(id);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->m_strName, QStringLiteral("小王"));
  EXPECT_EQ(shown->m_nState, 2);
  EXPECT_TRUE(shown->m_bVisitorSessionOpen);
  EXPECT_EQ(Rows(QStringLiteral("SELECT session_state FROM visitor WHERE id=?"), {id}), 1);

  // Alice hands it to bob: the answer ends her session and a bubble tells her.
  m_main->window().Clear();
  TransferVisitor(VisitorOperations::kHandOver, kBob, visitor);
  ASSERT_TRUE(Handled(CMDG_VISITOR_TRANSFER_ANSWER));
  EXPECT_TRUE(m_visitors.PendingTransfers().empty());
  EXPECT_EQ(Session(id)->session_state, 0u);
  EXPECT_EQ(Session(id)->reply_state, 0u);
  const auto tip = m_main->window().WaitFor(kMsgShowTip, std::nullopt, 10000);
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->text, QStringLiteral("访客<小王>转移成功！\r\n"));
  const auto handed = bob.Receive(CMDG_VISITOR_SESSION_EVENT, 10000);
  ASSERT_TRUE(handed);

  // Bob hands it back: alice's session opens again and the notice names bob, as a notice line
  // of the visitor's conversation. The reopened session asks for its page once more; the step
  // ends when that page is in (the visitor could leave before the desk saw the request).
  m_main->window().Clear();
  BodyBytes back;
  back.U32(77).U32(kAlice).U32(visitor).U32(1);
  bob.Send(CMDG_VISITOR_TRANSFER, back.Get());
  const auto answer = bob.Receive(CMDG_VISITOR_TRANSFER_ANSWER, 10000);
  ASSERT_TRUE(answer);
  ASSERT_TRUE(Handled(CMDG_VISITOR_SESSION_EVENT));
  EXPECT_EQ(Session(id)->session_state, 1u);
  EXPECT_EQ(Session(id)->reply_state, 1u);
  EXPECT_EQ(Rows(QStringLiteral("SELECT chat_type FROM singlelog WHERE sender=? AND content=?"),
                 {id, QStringLiteral("该访客由<bob>客服转换！\r\n")}),
            2);
  ASSERT_TRUE(Handled(CMDG_VISITOR_MESSAGES));
  ASSERT_TRUE(EarlierRequestsAnswered());
  EXPECT_EQ(HandledCount(CMDG_VISITOR_MESSAGES), 1u);
  EXPECT_EQ(m_main->window().Count(kMsgVisitorStoredMessage), 3u);
  EXPECT_EQ(Rows(logged, {id, id}), 4) << "three stored messages and the notice";

  // The visitor leaves: the reply state clears and the visitor shows offline.
  m_main->window().Clear();
  ASSERT_EQ(Hook("visitor leave " + std::to_string(visitor) + " 4"), "ok");
  ASSERT_TRUE(Handled(CMDG_APP_VISITOR_SEND_RESULT));
  EXPECT_EQ(Session(id)->reply_state, 0u);
  EXPECT_EQ(Session(id)->session_state, 0u);
  EXPECT_EQ(m_store.FindCached(id)->m_nState, 0);
  EXPECT_FALSE(m_store.FindCached(id)->m_bVisitorSessionOpen);

  // After a re-login the sessions are announced and synchronised with one request: the desk
  // answers the state it keeps, and the stored messages are still logged once.
  m_main->window().Clear();
  m_visitors.RefreshAfterRelogin();
  m_sessions->SendVisitorSessionList();
  ASSERT_TRUE(m_main->window().WaitFor(kMsgVisitorStates, std::nullopt, 10000));
  ASSERT_TRUE(Handled(CMDG_VISITOR_MESSAGES));
  ASSERT_TRUE(EarlierRequestsAnswered());
  ASSERT_TRUE(PushMarker());
  EXPECT_EQ(m_main->window().Count(kMsgVisitorStates), 1u);
  EXPECT_EQ(Session(id)->reply_state, 0u);
  EXPECT_EQ(HandledCount(CMDG_VISITOR_MESSAGES), 1u) << "one request for the page";
  EXPECT_EQ(m_main->window().Count(kMsgVisitorStoredMessage), 3u) << "the page came again";
  EXPECT_EQ(Rows(logged, {id, id}), 4) << "three stored messages and the notice";

  // A remark reaches the desk and the store.
  m_main->window().Clear();
  m_sessions->SetVisitorRemark(id, QStringLiteral("常客"));
  ASSERT_TRUE(Handled(CMDG_VISITOR_REMARK_ANSWER));
  EXPECT_NE(Hook("visitor describe " + std::to_string(visitor)).find("remark=常客"),
            std::string::npos);
  EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM visitor WHERE id=? AND remark=?"),
                 {id, QStringLiteral("常客")}),
            1);
}
