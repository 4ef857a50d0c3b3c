// Offers and invitations against the stand-in service: the in-process client (alice) with her
// offer and call handlers on the main window's route table, bob as a raw session. Bob's offers
// reach alice's hidden window, her message box and tip; his cancellation after she accepted
// shows on the item and later progress changes nothing; a climbing name lands inside her
// receive folder; an offline file left while she was away waits in her box after sign-in; his
// call reaches her hidden window with the pop-up and the sound; his own acceptance of his
// remote-assistance request is neither relayed nor obeyed; alice's own request left
// unanswered for 180,000 ms tells bob it timed out. Alice ignoring everything in her message box
// refuses bob's waiting offer, and the service tells bob.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ByteOrder.h"
#include "CallNotices.h"
#include "CallRecorder.h"
#include "ChatCalls.h"
#include "ChatClock.h"
#include "ChatDlg.h"
#include "ChatFileCards.h"
#include "ChatFilePage.h"
#include "ChatFiles.h"
#include "ChatRemoteAssist.h"
#include "ChatRequests.h"
#include "ChatWindowsForMainWindow.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactModelCalls.h"
#include "FileControl.h"
#include "FileOffers.h"
#include "GeneratedSkin.h"
#include "GroupCheckRecords.h"
#include "IncomingEvents.h"
#include "MessageBoxExDlg.h"
#include "MessageBoxExLayout.h"
#include "MessageBoxWindowHolder.h"
#include "MsgBoxListEx.h"
#include "OfflineFileNotices.h"
#include "PeopleDirectory.h"
#include "PostQueue.h"
#include "RawSession.h"
#include "RecordingBoxHost.h"
#include "RecordingEngine.h"
#include "RecordingIncomingHost.h"
#include "RecordingSoundPlayer.h"
#include "RecordingTips.h"
#include "RecvThread.h"
#include "RichEditCtrlEx.h"
#include "ScopedRuntimeFolder.h"
#include "SignalRecords.h"
#include "SignedInAccount.h"
#include "TestSupport.h"
#include "TransferList.h"
#include "TransferMessages.h"
#include "UpwardCallsRelay.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"
#include "UserSetup.h"
#include "contactviews/bridges/GroupWindows.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;

std::vector<std::uint8_t> U32Body(std::initializer_list<std::uint32_t> words,
                                  std::size_t size = 0) {
  std::vector<std::uint8_t> body(std::max(size, 4 * words.size()), 0);
  std::size_t at = 0;
  for (std::uint32_t word : words) {
    StoreU32BE(body.data() + at, word);
    at += 4;
  }
  return body;
}

std::vector<std::uint8_t> Offer(std::uint32_t id, const std::string& name) {
  auto body = U32Body({kBob, kAlice, id, 0, 2048}, 1044);
  std::copy(name.begin(), name.end(), body.begin() + 20);
  return body;
}

class OfferExchange : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    m_host.ownId = static_cast<std::int32_t>(kAlice);
    m_saved = UserSetup::Instance();
    UserSetup::Instance().pop = 0;
    UserSetup::Instance().autoReceive = 0;
    UserSetup::Instance().voiceOn = 1;
    GetFileTransferList().Clear();
    m_groupWindows.Register();
    m_events.emplace(m_host, m_incoming, m_groupWindows.Records());
    IncomingEventCalls::Register(&*m_events);
    m_offers.emplace(m_host, m_incoming, m_events->FileOffers(),
                     CFileOffers::Environment{[] { return std::int64_t{1700000000}; },
                                              [this](std::int32_t sender) {
                                                return m_events->ReceiveFolderForSender(sender);
                                              },
                                              nullptr});
    m_offline.emplace(*m_offers);
    m_calls.emplace(m_host, m_incoming, m_events->Store(), [] { return std::int64_t{1700000000}; });
    for (UINT message : {UINT{kMsgFileOffer}, UINT{kMsgFileRefused}, UINT{kMsgOfflineFileOffer}})
      m_main->window().AcceptAndRoute(message);
    // The call notices take their records off the server notices the client posts.
    m_main->window().Accept(kMsgServerNotice, [this](RecordedMessage&, WPARAM w, LPARAM l) {
      if (m_calls) m_calls->OnServerNotice(w, l);
    });
  }
  void TearDown() override {
    m_calls.reset();
    m_offline.reset();
    m_offers.reset();
    IncomingEventCalls::Register(nullptr);
    m_events.reset();
    GetFileTransferList().Clear();
    UserSetup::Instance() = m_saved;
    UserFolderFixture::TearDown();
  }
  QString ReceiveFolder() {
    QString folder = m_events->ReceiveFolderForSender(kBob);
    if (!folder.endsWith(u'/')) folder += u'/';
    QDir().mkpath(folder);
    return folder;
  }
  CChatDlg* BobsWindow() {
    const ChatWindowEntry* entry = m_incoming.windows.FindSingleChatWindow(kBob);
    return entry ? m_chat.Window(entry->window) : nullptr;
  }
  std::vector<int> BoxStates(std::int32_t fileId) {
    std::vector<int> states;
    for (const auto& item : m_events->Store().Items())
      if (item.fileId == fileId) states.push_back(item.state);
    return states;
  }
  // Waits until what bob sent before has been handled by the service, posted by alice's client
  // and taken by the handlers.
  bool Settle(RawSession& bob) {
    bob.Send(CMDG_SIGNAL_REQUEST, {});
    return bob.Receive(CMDG_SIGNAL) && PushMarker() && DrainPostedMessages();
  }

  UserSetup m_saved;
  UpwardCallsRelay m_mainWindowCalls;
  GroupWindows m_groupWindows;
  RecordingBoxHost m_host;
  GeneratedSkin m_skin;
  RecordingIncomingHost m_incoming{m_host.pending, static_cast<std::int32_t>(kAlice)};
  ChatWindowsForMainWindow m_chat;
  RecordingSoundPlayer m_sound;
  RecordingTips m_tips;
  RecordingEngine m_engine;
  std::optional<CIncomingEvents> m_events;
  std::optional<CFileOffers> m_offers;
  std::optional<COfflineFileNotices> m_offline;
  std::optional<CCallNotices> m_calls;
};

}  // namespace

TEST_F(OfferExchange, BobsOffersReachAlicesHiddenWindowAndHisCancellationEndsTheTransfer) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  const QString folder = ReceiveFolder();
  {
    QFile existing(folder + QStringLiteral("a.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  }
  bob.Send(CMDG_FILE_REQUEST, Offer(21, "a.txt"));
  bob.Send(CMDG_FILE_REQUEST, Offer(21, "a.txt"));
  ASSERT_TRUE(Settle(bob));
  ASSERT_EQ(m_main->window().Count(kMsgFileOffer), 2u);
  CChatDlg* window = BobsWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Conversation().State().created);
  // Two items, each with its target; one receiving entry (the later).
  ASSERT_EQ(window->Files().FileCards().PendingFileItems().size(), 2u);
  for (const auto& item : window->Files().FileCards().PendingFileItems())
    EXPECT_EQ(item->path, folder + QStringLiteral("a(1).txt"));
  ASSERT_TRUE(GetFileTransferList().Find(0, kBob, 21, kAlice));
  EXPECT_EQ(GetFileTransferList().Size(), 1u);
  EXPECT_EQ(BoxStates(21), (std::vector<int>{1, 1}));
  ASSERT_EQ(m_tips.fileOffers.size(), 2u);
  EXPECT_EQ(m_tips.fileOffers[0].offer.path, folder + QStringLiteral("a(1).txt"));

  // Alice accepts: bob is told (29) and her receiving thread starts.
  ChatFileCalls::Current().AcceptIncoming(m_incoming.windows.FindSingleChatWindow(kBob)->window, 21,
                                          false);
  const auto accepted = bob.Receive(CMDG_FILE_ACCEPT, 10000);
  ASSERT_TRUE(accepted);
  ASSERT_EQ(m_engine.files.size(), 1u);
  // The first offered item of the file takes the acceptance.
  const FileTransferItem* item = window->Files().FileCards().PendingFileItems().front().get();
  EXPECT_EQ(item->state, FileItemState::kRunning);
  // Bob cancels: the item shows it, and the thread's later progress changes nothing.
  bob.Send(CMDG_FILE_CANCEL, U32Body({kBob, kAlice, 21}));
  ASSERT_TRUE(Settle(bob));
  ASSERT_EQ(m_main->window().Count(kMsgFileRefused), 1u);
  EXPECT_EQ(item->state, FileItemState::kCancelledByPeer);
  EXPECT_TRUE(m_engine.files[0]->peerEnded);
  // The progress reaches the transfer handlers as the main window routes it.
  m_main->window().AcceptAndRoute(kMsgTransferProgress);
  ASSERT_TRUE(PostMessage(
      GetMainWindowHandle(), kMsgTransferProgress, 0,
      std::make_unique<TransferProgress>(TransferProgress{0, kAlice, kBob, 21, 80, 1600, {}})));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(item->bytesDone, 0);
  EXPECT_EQ(item->state, FileItemState::kCancelledByPeer);
}

// Alice drops two files and a folder on bob's window; the service relays the three offers to
// bob (a raw session), his acceptances come back through her handlers, which start the
// transfers, and their ends finish the three items with one sent-file row each.
TEST_F(OfferExchange, FilesAndAFolderDroppedOnBobsWindowRunToTheirEndOnHisAcceptance) {
  // Alice's window sees herself and bob online.
  PeopleDirectory people(static_cast<std::int32_t>(kAlice), QStringLiteral("alice"));
  people.Add(static_cast<std::int32_t>(kBob), QStringLiteral("bob"), 2);
  for (UINT message : {UINT{kMsgFileAccepted}, UINT{kMsgFolderAccepted}, UINT{kMsgTransferProgress},
                       UINT{kMsgFolderProgress}})
    m_main->window().AcceptAndRoute(message);
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  ChatDlgSetup setup;
  setup.ownId = static_cast<std::int32_t>(kAlice);
  setup.peerId = static_cast<std::int32_t>(kBob);
  const HWND handle = m_chat.CreateChatDlg(setup);
  m_incoming.windows.Register(0, handle);
  CChatDlg* window = m_chat.Window(handle);
  ASSERT_NE(window, nullptr);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString base = dir.path();
  const auto makeFile = [](const QString& path, int bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
  };
  makeFile(base + QStringLiteral("/out/a.txt"), 2048);
  makeFile(base + QStringLiteral("/out/b.bin"), 1024);
  makeFile(base + QStringLiteral("/out/docs/inner/c.txt"), 1500);
  window->Files().OnDropFiles({base + QStringLiteral("/out/a.txt"),
                               base + QStringLiteral("/out/docs"),
                               base + QStringLiteral("/out/b.bin")});
  std::vector<std::uint32_t> fileIds;
  for (int i = 0; i < 2; ++i) {
    const auto offer = bob.Receive(CMDG_FILE_REQUEST, 10000);
    ASSERT_TRUE(offer);
    ASSERT_GE(offer->BodySize(), 12u);
    EXPECT_EQ(LoadU32BE(offer->Body()), kAlice);
    EXPECT_EQ(LoadU32BE(offer->Body() + 4), kBob);
    fileIds.push_back(LoadU32BE(offer->Body() + 8));
  }
  const auto folderOffer = bob.Receive(CMDG_FOLDER_REQUEST, 10000);
  ASSERT_TRUE(folderOffer);
  ASSERT_GE(folderOffer->BodySize(), 12u);
  const std::uint32_t folderId = LoadU32BE(folderOffer->Body() + 8);
  // Three consecutive ids: the files first, then the folder.
  EXPECT_EQ(fileIds[0] + 1, fileIds[1]);
  EXPECT_EQ(fileIds[1] + 1, folderId);
  ASSERT_EQ(window->Files().FilePage().FileList()->GetCount(), 3);
  for (HTREEITEM item : window->Files().FilePage().FileList()->ItemsInOrder())
    EXPECT_EQ(window->Files().FilePage().FileList()->Record(item)->state, FileItemState::kOffered);

  for (std::uint32_t id : fileIds)
    bob.Send(CMDG_FILE_ACCEPT, U32Body({kAlice, kBob, id}));
  bob.Send(CMDG_FOLDER_ACCEPT, U32Body({kAlice, kBob, folderId}));
  ASSERT_TRUE(Settle(bob));
  ASSERT_EQ(m_engine.files.size(), 2u);
  ASSERT_EQ(m_engine.folders.size(), 1u);
  EXPECT_EQ(m_engine.folders[0]->folderId, folderId);
  for (HTREEITEM item : window->Files().FilePage().FileList()->ItemsInOrder())
    EXPECT_EQ(window->Files().FilePage().FileList()->Record(item)->state, FileItemState::kRunning);

  // The transfers end as the engine's threads report them.
  for (std::uint32_t id : fileIds)
    ASSERT_TRUE(PostMessage(
        GetMainWindowHandle(), kMsgTransferProgress, 0,
        std::make_unique<TransferProgress>(TransferProgress{1, kAlice, kBob, id, 100, 0, {}})));
  ASSERT_TRUE(PostMessage(
      GetMainWindowHandle(), kMsgFolderProgress, 0,
      std::make_unique<TransferProgress>(TransferProgress{1, kAlice, kBob, folderId, 100, 0, {}})));
  ASSERT_TRUE(DrainPostedMessages());
  for (HTREEITEM item : window->Files().FilePage().FileList()->ItemsInOrder())
    EXPECT_EQ(window->Files().FilePage().FileList()->Record(item)->state, FileItemState::kDone);
  for (std::uint32_t id : {fileIds[0], fileIds[1], folderId}) {
    EXPECT_EQ(
        SignedInAccount::QueryInt(
            UserFolders::MainDbPath(),
            QStringLiteral("SELECT count(*) FROM filelognew WHERE type=1 AND fileid=?"), {id}),
        1)
        << id;
  }
}

// Bob's offer waits in alice's message box; "忽略全部" refuses it through her hidden window once,
// the service relays the refusal (27) to bob, and the box is empty.
TEST_F(OfferExchange, IgnoringAllInTheMessageBoxRefusesBobsOfferAndBobIsTold) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  ReceiveFolder();
  bob.Send(CMDG_FILE_REQUEST, Offer(31, "报告.txt"));
  ASSERT_TRUE(Settle(bob));
  CChatDlg* window = BobsWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Files().FileCards().PendingFileItems().size(), 1u);
  CGroupCheckRecords records;
  MessageBoxWindowHolder holder(m_events->Store(), records, m_host, m_incoming);
  holder.OpenOrRestore();
  ASSERT_NE(holder.Window(), nullptr);
  ASSERT_EQ(holder.Window()->RecentList().Model().Count(), 1);
  holder.Window()->OnControlClick(MessageBoxExLayout::kSecondAction);

  const auto refused = bob.Receive(CMDG_FILE_CANCEL, 10000);
  ASSERT_TRUE(refused);
  ASSERT_GE(refused->BodySize(), 12u);
  EXPECT_EQ(LoadU32BE(refused->Body() + 8), 31u);
  EXPECT_EQ(window->Files().FileCards().PendingFileItems().front()->state,
            FileItemState::kRefusedByUser);
  EXPECT_TRUE(m_events->Store().Entries().empty());
  EXPECT_FALSE(holder.IsOpen());
  // Only one refusal went: everything alice sent has reached the service.
  ASSERT_TRUE(Settle(bob));
  EXPECT_TRUE(bob.Silent(CMDG_FILE_CANCEL));
}

TEST_F(OfferExchange, AClimbingNameLandsInsideTheReceiveFolder) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  const QString folder = ReceiveFolder();
  bob.Send(CMDG_FILE_REQUEST, Offer(22, "../x"));
  ASSERT_TRUE(Settle(bob));
  ASSERT_EQ(m_main->window().Count(kMsgFileOffer), 1u);
  const auto task = GetFileTransferList().Find(0, kBob, 22, kAlice);
  ASSERT_TRUE(task);
  EXPECT_EQ(task->path, folder + QStringLiteral("x"));
  EXPECT_TRUE(QFileInfo(task->path).absolutePath() == QFileInfo(folder).absoluteFilePath() ||
              QFileInfo(task->path).absolutePath() + u'/' == folder);
}

TEST_F(OfferExchange, AnOfflineFileLeftWhileAliceWasAwayWaitsInHerBoxAfterSignIn) {
  {
    RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
    ASSERT_TRUE(bob.SignedIn());
    bob.Send(CMDG_OFFLINE_FILE, Offer(23, "离线报告.doc"));
    bob.Send(CMDG_SIGNAL_REQUEST, {});
    ASSERT_TRUE(bob.Receive(CMDG_SIGNAL));
  }
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RequestMessagesSince(0);
  ASSERT_TRUE(m_main->window().WaitFor(kMsgOfflineFileOffer, {}, 10000));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(BoxStates(23), std::vector<int>{5});
  ASSERT_EQ(m_tips.fileOffers.size(), 1u);
  EXPECT_TRUE(m_tips.fileOffers[0].offer.offline);
  ASSERT_NE(BobsWindow(), nullptr);
  EXPECT_EQ(BobsWindow()->Files().FileCards().PendingFileItems().back()->offline, 1);
}

TEST_F(OfferExchange, BobsCallReachesAlicesHiddenWindowWithThePopUpAndTheSound) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  auto invite = U32Body({7, 7, 7, kBob, kAlice, 7});
  invite.insert(invite.end(), {0, 7, 0, 0});
  bob.Send(CMDG_VOICE_INVITE, invite);
  ASSERT_TRUE(m_main->window().WaitFor(kMsgServerNotice, kNoticeVoiceInvite, 10000));
  ASSERT_TRUE(DrainPostedMessages());
  CChatDlg* window = BobsWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Conversation().State().created);
  EXPECT_TRUE(window->Conversation().State().pendingVoice);
  ASSERT_EQ(m_tips.invitations.size(), 1u);
  EXPECT_TRUE(m_tips.invitations[0].startsWith(QStringLiteral("1 %1").arg(kBob)));
  ASSERT_EQ(m_sound.played.size(), 1u);
  EXPECT_EQ(m_sound.played[0].path, CCallNotices::InvitationSound());
  ASSERT_EQ(m_events->Store().Items().size(), 1u);
  EXPECT_EQ(m_events->Store().Items().front().content,
            QStringLiteral("对方向您发送语音邀请，请打开会话窗口进行操作。\r\n"));
}

TEST_F(OfferExchange, ARequestersOwnAcceptanceIsNeitherRelayedNorObeyed) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  auto request = U32Body({0, 0, kBob, kAlice});
  request.insert(request.end(), {0, 0, 0, 0});  // asks to control alice's desktop
  bob.Send(CMDG_REMOTE_ASSIST_REQUEST, request);
  const auto issued = bob.Receive(CMDG_REMOTE_ASSIST_REPLY, 10000);
  ASSERT_TRUE(issued);
  const std::uint32_t high = LoadU32BE(issued->Body());
  const std::uint32_t low = LoadU32BE(issued->Body() + 4);
  ASSERT_TRUE(m_main->window().WaitFor(kMsgServerNotice, kNoticeRemoteAssistRequest, 10000));
  ASSERT_TRUE(DrainPostedMessages());
  const ChatWindowEntry* entry = m_incoming.windows.FindSingleChatWindow(kBob);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(m_chat.RemoteAssistanceState(entry->window), 1);

  // Bob accepts his own request, then cancels it: only the cancellation reaches alice.
  bob.Send(CMDG_REMOTE_ASSIST_REPLY, U32Body({high, low, kBob, kAlice, 1}));
  bob.Send(CMDG_REMOTE_ASSIST_REPLY, U32Body({high, low, kBob, kAlice, 0}));
  ASSERT_TRUE(m_main->window().WaitFor(kMsgServerNotice, kNoticeRemoteAssistReply, 10000));
  ASSERT_TRUE(PushMarker());
  std::size_t replies = 0;
  for (const RecordedMessage& m : m_main->window().Messages())
    if (m.message == kMsgServerNotice && m.wParam == kNoticeRemoteAssistReply) ++replies;
  EXPECT_EQ(replies, 1u);
  EXPECT_EQ(m_chat.RemoteAssistanceState(entry->window), -1);

  // Handed to alice's client directly, his acceptance starts nothing.
  m_chat.SetRemoteAssistanceState(entry->window, 1);
  CallRecorder::Clear();
  RemoteAssistRecord accept;
  accept.idHigh = high;
  accept.idLow = low;
  accept.senderId = kBob;
  accept.peerId = kAlice;
  accept.code = 1;
  m_calls->OnRemoteAssistAnswer(accept);
  // Started, the waiting request would have become the served session (state 5).
  EXPECT_EQ(m_chat.RemoteAssistanceState(entry->window), 1);
}

namespace {

// Alice signed in, as her conversation windows see her.
class SignedInAlice : public ContactModelCalls {
 public:
  SignedInAlice() {
    own.m_nId = static_cast<std::int32_t>(kAlice);
    own.m_nType = 2;
    own.m_nState = 2;
    ContactModelCalls::Register(this);
  }
  ~SignedInAlice() override { ContactModelCalls::Register(nullptr); }
  ContactInfo& OwnRecord() override { return own; }
  ContactInfo own;
};

TEST_F(OfferExchange, AlicesUnansweredRequestTimesOutAndBobIsTold) {
  ScopedRuntimeFolder runtime;
  SignedInAlice alice;
  std::uint64_t ms = 5'000'000;
  ChatClock::SetMonotonic([&ms] { return ms; });
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  ChatDlgSetup setup;
  setup.peerId = static_cast<std::int32_t>(kBob);
  setup.ownId = static_cast<std::int32_t>(kAlice);
  const HWND handle = m_chat.CreateChatDlg(setup);
  CChatDlg* window = m_chat.Window(handle);
  ASSERT_NE(window, nullptr);
  m_incoming.windows.Register(0, handle);

  window->Calls().RemoteAssist().RequestRemoteControl();
  ASSERT_EQ(window->Calls().RemoteAssist().RemoteAssistPanelState(), 0);
  const auto request = bob.Receive(CMDG_REMOTE_ASSIST_REQUEST, 10000);
  ASSERT_TRUE(request);
  const std::uint32_t high = LoadU32BE(request->Body());
  const std::uint32_t low = LoadU32BE(request->Body() + 4);
  // The service gives alice the request's id (221 code 10), which her window keeps.
  ASSERT_TRUE(m_main->window().WaitFor(kMsgServerNotice, kNoticeRemoteAssistReply, 10000));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(window->Conversation().State().assistSessionId, (std::uint64_t{high} << 32) | low);

  ms += 179'999;
  window->Calls().RemoteAssist().CheckAssistTimeout();
  EXPECT_TRUE(bob.Silent(CMDG_REMOTE_ASSIST_REPLY));
  ms += 1;
  window->Calls().RemoteAssist().CheckAssistTimeout();
  EXPECT_EQ(window->Calls().RemoteAssist().AssistPanel(), nullptr);
  EXPECT_TRUE(window->History()->toPlainText().endsWith(QStringLiteral("远程协助请求超时")));
  const auto timedOut = bob.Receive(CMDG_REMOTE_ASSIST_REPLY, 10000);
  ASSERT_TRUE(timedOut);
  EXPECT_EQ(LoadU32BE(timedOut->Body()), high);
  EXPECT_EQ(LoadU32BE(timedOut->Body() + 4), low);
  EXPECT_EQ(LoadU32BE(timedOut->Body() + 8), kAlice);
  EXPECT_EQ(LoadU32BE(timedOut->Body() + 16), 4u);
  ChatClock::SetMonotonic({});
}

}  // namespace
