// The incoming events against the stand-in service, the in-process client (alice) beside raw
// sessions: bob's friend request comes to alice's main window as a friend packet, which the
// route table hands to the friend routines, and ends as a filed record, a counted pending
// notice and a recent entry; a read mark sent from alice's phone clears the entry her message
// box kept for bob. Group invitations replayed quietly take the same route and raise nothing;
// after a real sign-in again the catch-up brings back alice's own join request quietly and
// nothing she saw, and an invitation sent while she was away reaches her. Bob's chat message
// reaches alice's hidden conversation window once; her answer from her phone comes back to her
// computer green and silent. A system message and an OA message of the service reach the tray
// bubble. Bob's three messages and a file wait in alice's message box window, which dismisses
// them once (the service tells bob the file was refused) and opens them the next time. Carol's
// multi-person conversation with alice and bob, its messages, a member joining and leaving,
// and a public group's message reach both alice's client and bob.

#include <gtest/gtest.h>

#include <QDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtEndian>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "ChatDlg.h"
#include "ChatFileCards.h"
#include "ChatFilePage.h"
#include "ChatFiles.h"
#include "ChatRequests.h"
#include "CommandNumbers.h"
#include "ContactModelCalls.h"
#include "DatabaseUpdateRecord.h"
#include "FileControl.h"
#include "FileOffers.h"
#include "GroupCheckRecords.h"
#include "GroupRequests.h"
#include "GroupVerifyCommands.h"
#include "IncomingExchange.h"
#include "MessageBoxExDlg.h"
#include "MessageBoxWindowHolder.h"
#include "MessageRoutes.h"
#include "MsgBoxListEx.h"
#include "MsgChatListDlg.h"
#include "MultiChatRecords.h"
#include "NoticeListHolder.h"
#include "QueuedRequests.h"
#include "RawSession.h"
#include "ReadMarks.h"
#include "ReceivedMessage.h"
#include "RecentStatements.h"
#include "RecordingEngine.h"
#include "RecordingTips.h"
#include "RecvThread.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "Sqlite.h"
#include "TestSupport.h"
#include "TransactionIds.h"
#include "TransferList.h"
#include "UserSetup.h"
#include "Utf8Fields.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kCarol = 1003;
constexpr std::uint32_t kErin = 1005;

// The copy of a group invitation (237) as the connection relays it: request, group, invited
// user and inviter at 20 to 32, the inviter's and the group's names and the synopsis.
std::unique_ptr<PacketCopy> Invitation(std::uint32_t request, std::uint32_t inviter) {
  auto copy = std::make_unique<PacketCopy>();
  copy->bytes.assign(VerificationCopySize(CMDG_GROUP_INVITATION), 0);
  const auto put = [&](std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      copy->bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
  };
  put(20, request);
  put(24, 500);
  put(28, kAlice);
  put(32, inviter);
  const QByteArray name = QStringLiteral("鲍勃").toUtf8();
  const QByteArray group = QStringLiteral("研发群").toUtf8();
  std::copy(name.begin(), name.end(), copy->bytes.begin() + 36);
  std::copy(group.begin(), group.end(), copy->bytes.begin() + 293);
  return copy;
}

// A file offer (25) from bob to alice: ids, the file id, size 2048 and the name.
std::vector<std::uint8_t> FileOffer(std::uint32_t fileId, const std::string& name) {
  std::vector<std::uint8_t> body(1044, 0);
  std::size_t at = 0;
  for (std::uint32_t word : {kBob, kAlice, fileId, 0u, 2048u}) {
    StoreU32BE(body.data() + at, word);
    at += 4;
  }
  std::copy(name.begin(), name.end(), body.begin() + 20);
  return body;
}

class MessageBoxExchange : public IncomingExchange {
 protected:
  // Carol, master of the platform team (group 10002), invites alice.
  static bool InviteAlice(RawSession& carol) {
    BodyBytes invite;
    invite.U32(77).U32(10002).U32(1).U32(kAlice);
    carol.Send(CMDG_GROUP_INVITE, invite.Get());
    return static_cast<bool>(carol.Receive(CMDG_GROUP_INVITE_ANSWER));
  }
  // The main window's own map hands the relayed invitation to the verification routines.
  bool HandOnInvitation() {
    const auto copy = m_main->window().WaitFor(kMsgGroupPacket, CMDG_GROUP_INVITATION, 10000);
    if (!copy) return false;
    m_main->window().Clear();
    HandleVerificationMessage(CMDG_GROUP_INVITATION, PacketCopy{copy->bytes}, 0);
    return true;
  }
};

}  // namespace

TEST_F(MessageBoxExchange, AFriendRequestReachesTheListTheCountAndThePendingNotices) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    BodyBytes request;
    request.U32(9)
        .U32(kAlice)
        .U32(0)
        .Bytes(AsBytes(Fitted(QStringLiteral("我是鲍勃").toUtf8(), 193)))
        .Zeros(3);
    bob.Send(CMDG_FRIEND_REQUEST, request.Get());
    ASSERT_TRUE(bob.Receive(CMDG_FRIEND_REQUEST_ANSWER));
    ASSERT_TRUE(Route(kMsgFriendPacket, CMDG_FRIEND_REQUEST_NOTICE));
    const auto& records = m_groupWindows.Records().Records();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(i));
    EXPECT_EQ(records.front().partner, static_cast<std::int32_t>(kBob));
    EXPECT_EQ(m_groupWindows.Records().UnreadCount(), i);
    ASSERT_EQ(m_host.pending.Notices().size(), 1u);
    EXPECT_EQ(m_host.pending.Notices().front().key, QStringLiteral("好友验证消息"));
    EXPECT_EQ(m_host.pending.Notices().front().count, i);
    ASSERT_EQ(m_host.recent.size(), static_cast<std::size_t>(i));
    EXPECT_EQ(m_host.recent.back().kind, 5);
    EXPECT_EQ(m_host.recent.back().fromId, static_cast<std::int32_t>(kBob));
  }
  // A friend packet of a command the friend routines do not know is freed unread.
  auto unknown = std::make_unique<PacketCopy>();
  unknown->bytes.assign(64, 0);
  ASSERT_TRUE(PostMessage(m_routed.GetSafeHwnd(), kMsgFriendPacket, 9999, std::move(unknown)));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(m_groupWindows.Records().Records().size(), 2u);
}

TEST_F(MessageBoxExchange, AReadMarkFromTheOtherTerminalClearsTheEntry) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession phone(m_service->LoginPort(), "alice@demo.pelquardo", "demo1234",
                   RawSession::Terminal::kPhone);
  ASSERT_TRUE(phone.SignedIn());
  CMessageBoxStore& store = m_events->Store();
  for (std::int64_t sid : {0x100000001LL, 0x100000002LL}) {
    ReceivedMessage message;
    message.kind = 1;
    message.sender = QString::number(kBob);
    message.receivers = QString::number(kAlice);
    message.content = QStringLiteral("你好");
    message.time = 1700000000;
    for (int i = 0; i < 8; ++i)
      message.messageId[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(sid) >> (8 * i));
    store.StoreMessageInBox(message, {}, false);
  }
  struct Case {
    std::int64_t readUpTo;
    bool entryLeft;
  };
  for (const Case c : {Case{0x100000001LL, true}, Case{0x100000002LL, false}}) {
    MessageBoxReference read;
    read.kind = 1;
    read.firstId = kBob;
    read.sid = c.readUpTo;
    phone.Send(CMDG_READ_MARKS, BuildReadMarks(std::span(&read, 1)));
    const auto copy = m_main->window().WaitFor(kMsgSyncResult, CMDG_READ_MARKS, 10000);
    ASSERT_TRUE(copy);
    m_main->window().Clear();
    OnMessagesRead(PacketCopy{copy->bytes});
    EXPECT_EQ(store.FindEntry(1, static_cast<std::int32_t>(kBob), 0) != nullptr, c.entryLeft);
  }
  EXPECT_FALSE(store.HasEntries());
  EXPECT_EQ(m_host.read.size(), 1u);
}

TEST_F(MessageBoxExchange, QuietReplaysOfGroupInvitationsRaiseNothing) {
  // A live invitation, as the main window's own map hands it to the routines.
  HandleVerificationMessage(CMDG_GROUP_INVITATION, *Invitation(60, kBob), 0);
  ASSERT_EQ(m_host.pending.Notices().size(), 1u);
  EXPECT_EQ(m_host.pending.Notices().front().kind, 12);
  EXPECT_EQ(m_host.pending.Notices().front().text1, QStringLiteral("鲍勃邀请您加入群 研发群"));
  // Replayed quietly: the same invitation and an older one that was never seen here.
  for (std::uint32_t request : {60u, 59u}) {
    ASSERT_TRUE(PostMessage(m_routed.GetSafeHwnd(), kMsgGroupPacketQuiet, CMDG_GROUP_INVITATION,
                            Invitation(request, kBob)));
    ASSERT_TRUE(DrainPostedMessages());
  }
  EXPECT_EQ(m_host.pending.Notices().size(), 1u);
  EXPECT_EQ(m_host.pending.Notices().front().count, 1);
  EXPECT_EQ(m_groupWindows.Records().UnreadCount(), 1);
  EXPECT_EQ(m_groupWindows.Records().Records().size(), 2u);
  EXPECT_EQ(m_host.recent.size(), 3u);
}

TEST_F(MessageBoxExchange, BobsMessageReachesAlicesHiddenWindowOnceAndHerPhoneAnswerIsSilent) {
  UserSetup& setup = UserSetup::Instance();
  const UserSetup saved = setup;
  setup.voiceOn = 1;
  setup.msgOpen = 1;
  setup.pop = 0;
  m_main->window().AcceptRecord(kMsgReceivedMessage);
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  RawSession phone(m_service->LoginPort(), "alice@demo.pelquardo", "demo1234",
                   RawSession::Terminal::kPhone);
  ASSERT_TRUE(phone.SignedIn());

  for (const char* text : {"你好，爱丽丝", "在吗？"}) {
    bob.Send(CMDG_CHAT, ChatBody(kBob, kAlice, QString::fromUtf8(text)));
    ASSERT_TRUE(RouteReceived());
  }
  const ChatWindowEntry* entry = m_incoming.windows.FindSingleChatWindow(kBob);
  ASSERT_NE(entry, nullptr);
  CChatDlg* window = m_chat.Window(entry->window);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Conversation().State().created);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from singlelog where sender=1002")), 2);
  ASSERT_NE(m_events->Store().FindEntry(1, kBob, 0), nullptr);
  EXPECT_EQ(m_events->Store().Items().size(), 2u);
  ASSERT_EQ(m_host.pending.Notices().size(), 1u);
  EXPECT_EQ(m_host.pending.Notices().front().count, 2);
  EXPECT_EQ(m_sound.played.size(), 2u);

  // The window opens with both messages, in order, under the names the contacts give.
  HostContactDirectory directory(m_incoming);
  m_incoming.windows.ActivateWindowOf(entry->key);
  ASSERT_NE(window->History(), nullptr);
  const QString shown = window->History()->document()->toPlainText();
  const qsizetype first = shown.indexOf(QStringLiteral("你好，爱丽丝"));
  EXPECT_GE(first, 0) << shown.toStdString();
  EXPECT_GT(shown.indexOf(QStringLiteral("在吗？")), first);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("bob  "))) << shown.toStdString();

  // Alice answers from her phone: her computer shows it green, silently.
  m_sound.played.clear();
  phone.Send(CMDG_CHAT, ChatBody(kAlice, kBob, QStringLiteral("手机回复")));
  ASSERT_TRUE(bob.Receive(CMDG_CHAT));
  ASSERT_TRUE(RouteReceived());
  EXPECT_TRUE(m_sound.played.empty());
  const QTextDocument* document = window->History()->document();
  EXPECT_EQ(document->lastBlock().text(), QStringLiteral("手机回复"));
  QTextCursor header(document->lastBlock().previous());
  header.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(header.charFormat().foreground().color(), QColor(0, 129, 64));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from singlelog where sender=1001")), 1);
  setup = saved;
}

TEST_F(MessageBoxExchange, TheServicesSystemAndOaMessagesReachTheBubble) {
  UserSetup& setup = UserSetup::Instance();
  const UserSetup saved = setup;
  setup.voiceOn = 1;
  setup.msgOpen = 1;
  m_main->window().AcceptRecord(kMsgReceivedMessage);
  RecordingTips tips;
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  const auto hex = [](const QString& text) { return text.toUtf8().toHex().toStdString(); };
  // For another client type first: nothing to show.
  for (const char* type : {"2", "1"}) {
    ASSERT_EQ(Hook(std::string("system-message alice@demo.pelquardo ") + type + " 0 0 " +
                   hex(QStringLiteral("维护")) + " " + hex(QStringLiteral("今晚停机"))),
              "ok 1");
    ASSERT_TRUE(RouteReceived());
  }
  ASSERT_EQ(tips.bubbles.size(), 1u);
  EXPECT_EQ(tips.bubbles[0].kind, BubbleMessage::Kind::System);
  EXPECT_EQ(tips.bubbles[0].subject, QStringLiteral("维护"));
  EXPECT_EQ(tips.bubbles[0].text, QStringLiteral("今晚停机"));

  ASSERT_EQ(Hook("oa-message alice@demo.pelquardo " + hex(QStringLiteral("审批系统")) + " " +
                 hex(QStringLiteral("w@x.cn")) + " " + hex(QStringLiteral("王经理")) + " " +
                 hex(QStringLiteral("请假")) + " " + hex(QStringLiteral("已批准"))),
            "ok 1");
  ASSERT_TRUE(RouteReceived());
  ASSERT_EQ(tips.bubbles.size(), 2u);
  EXPECT_EQ(tips.bubbles[1].kind, BubbleMessage::Kind::Oa);
  EXPECT_EQ(tips.bubbles[1].oaName, QStringLiteral("审批系统"));
  EXPECT_EQ(tips.bubbles[1].subject, QStringLiteral("请假"));
  EXPECT_EQ(tips.bubbles[1].text, QStringLiteral("已批准"));
  EXPECT_EQ(tips.bubbles[1].senderName, QStringLiteral("王经理"));
  EXPECT_EQ(m_sound.played.size(), 2u);
  setup = saved;
}

TEST_F(MessageBoxExchange, AlicesMessageBoxListsBobsMessagesAndFileAndOpensOrDismissesThem) {
  UserSetup& setup = UserSetup::Instance();
  const UserSetup saved = setup;
  setup.pop = 0;
  setup.autoReceive = 0;
  m_host.ownId = static_cast<std::int32_t>(kAlice);
  m_main->window().AcceptRecord(kMsgReceivedMessage);
  // Bob's offers reach alice's file-offer handlers through the route table.
  GetFileTransferList().Clear();
  RecordingEngine engine;
  RecordingTips tips;
  CFileOffers offers(
      m_host, m_incoming, m_events->FileOffers(),
      {[] { return std::int64_t{1700000000}; },
       [this](std::int32_t sender) { return m_events->ReceiveFolderForSender(sender); }, nullptr});
  m_main->window().Accept(kMsgFileOffer, [this](RecordedMessage&, WPARAM wParam, LPARAM lParam) {
    MessageRoutes::OfWindow(m_routed.GetSafeHwnd())->Deliver(kMsgFileOffer, wParam, lParam);
  });
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  QDir().mkpath(m_events->ReceiveFolderForSender(kBob));
  CGroupCheckRecords records;
  MessageBoxWindowHolder holder(m_events->Store(), records, m_host, m_incoming);
  const QStringList texts = {QStringLiteral("第一条"), QStringLiteral("第二条"),
                             QStringLiteral("第三条")};
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "opened" : "dismissed");
    for (const QString& text : texts) {
      bob.Send(CMDG_CHAT, ChatBody(kBob, kAlice, text));
      ASSERT_TRUE(RouteReceived());
    }
    // ... and a file, offered while alice's window with him is hidden.
    const std::uint32_t fileId = open ? 42 : 41;
    bob.Send(CMDG_FILE_REQUEST, FileOffer(fileId, "季度报告.txt"));
    bob.Send(CMDG_SIGNAL_REQUEST, {});
    ASSERT_TRUE(bob.Receive(CMDG_SIGNAL));
    ASSERT_TRUE(PushMarker());
    ASSERT_TRUE(DrainPostedMessages());
    ASSERT_TRUE(WaitUntil([&] { return m_events->Queue().Idle(); }));
    ASSERT_NE(GetFileTransferList().Find(0, kBob, fileId, kAlice), nullptr);

    holder.OpenOrRestore();
    CMessageBoxExDlg* window = holder.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->RecentList().Model().Count(), 1);
    const auto& row = std::get<MsgBoxEntry>(window->RecentList().Model().Row(0));
    EXPECT_EQ(row.peerId, static_cast<std::int32_t>(kBob));
    EXPECT_EQ(row.count, 4);  // the three messages and the offer
    EXPECT_EQ(row.name, QStringLiteral("名1002"));
    const QString preview = window->ChatPreview().toPlainText();
    qsizetype at = -1;
    for (const QString& text : texts + QStringList{QStringLiteral("季度报告.txt")}) {
      const qsizetype next = preview.indexOf(text);
      EXPECT_GT(next, at) << text.toStdString() << " in " << preview.toStdString();
      at = next;
    }
    window->OnControlClick(open ? MessageBoxExLayout::kFirstAction
                                : MessageBoxExLayout::kSecondAction);
    EXPECT_FALSE(holder.IsOpen());
    EXPECT_TRUE(m_events->Store().Entries().empty());
    EXPECT_EQ(SignedInAccount::QueryInt(UserFolders::MsgboxDbPath(),
                                        QStringLiteral("select count(*) from msgboxmain"), {}),
              0);
    const ChatWindowEntry* entry = m_incoming.windows.FindSingleChatWindow(kBob);
    ASSERT_NE(entry, nullptr);
    CChatDlg* chat = m_chat.Window(entry->window);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->isVisible(), open);
    // The window's item of the offer (waiting in the hidden window, on its file list once
    // shown): refused by "忽略全部", still offered when opened.
    const FileTransferItem* item = nullptr;
    for (const auto& pending : chat->Files().FileCards().PendingFileItems())
      if (pending->fileId == fileId) item = pending.get();
    if (chat->Files().FilePage().FileList())
      for (HTREEITEM shown : chat->Files().FilePage().FileList()->ItemsInOrder())
        if (chat->Files().FilePage().FileList()->Record(shown)->fileId == fileId)
          item = chat->Files().FilePage().FileList()->Record(shown);
    ASSERT_NE(item, nullptr);
    if (open) {
      EXPECT_EQ(item->state, FileItemState::kOffered);
      // Bob's window shows all six messages of both rounds, in order.
      const QString shown = chat->History()->document()->toPlainText();
      qsizetype last = -1;
      for (const QString& text : texts + texts) {
        const qsizetype next = shown.indexOf(text, last + 1);
        EXPECT_GT(next, last) << text.toStdString() << " in " << shown.toStdString();
        last = next;
      }
      EXPECT_TRUE(bob.Silent(CMDG_FILE_CANCEL));
    } else {
      // The service relays one refusal of the file to bob.
      EXPECT_EQ(item->state, FileItemState::kRefusedByUser);
      const auto refused = bob.Receive(CMDG_FILE_CANCEL, 10000);
      ASSERT_TRUE(refused);
      ASSERT_GE(refused->BodySize(), 12u);
      EXPECT_EQ(LoadU32BE(refused->Body() + 8), fileId);
    }
    ProcessEvents();
  }
  GetFileTransferList().Clear();
  setup = saved;
}

TEST_F(MessageBoxExchange, CarolsGroupInvitationReachesAlicesListCountAndNotice) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession carol(m_service->LoginPort(), "carol@demo.pelquardo");
  ASSERT_TRUE(carol.SignedIn());
  ASSERT_TRUE(InviteAlice(carol));
  ASSERT_TRUE(HandOnInvitation());
  const auto& records = m_groupWindows.Records().Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.front().type, CGroupCheckRecords::kInvitation);
  EXPECT_EQ(records.front().groupsid, 10002);
  EXPECT_EQ(records.front().opid, 1003);
  EXPECT_EQ(records.front().groupname, QStringLiteral("Platform team"));
  EXPECT_EQ(m_groupWindows.Records().UnreadCount(), 1);
  ASSERT_EQ(m_host.pending.Notices().size(), 1u);
  EXPECT_EQ(m_host.pending.Notices().front().kind, 12);
  EXPECT_EQ(m_host.pending.Notices().front().count, 1);
}

TEST_F(MessageBoxExchange, TheCatchUpOfAReloginRaisesNothingForWhatWasSeenOrSentHere) {
  // The message ids of what arrives are recorded as the main window records them.
  m_main->window().Accept(kMsgServerNotice, [](RecordedMessage& record, WPARAM wParam,
                                               LPARAM lParam) {
    if (wParam != kNoticeMessageId) return;
    const std::unique_ptr<MessageIdRecord> id = kMsgMessageIdNotice.Take(lParam);
    record.value = static_cast<std::int64_t>((std::uint64_t{id->numberHigh} << 32) | id->numberLow);
    CSqlite db;
    if (db.Open(UserFolders::MainDbPath()) == 0) ApplyMessageIdRecord(db, *id);
  });
  // Quiet copies are recorded like the others.
  m_main->window().Accept(kMsgGroupPacketQuiet, [](RecordedMessage& record, WPARAM, LPARAM lParam) {
    if (const std::unique_ptr<PacketCopy> copy = kMsgGroupPacketQuiet.Take(lParam))
      record.bytes = copy->bytes;
  });
  ContactInfo& own = ContactModelCalls::Current().OwnRecord();
  const std::int32_t savedId = own.m_nId;
  own.m_nId = static_cast<std::int32_t>(kAlice);
  RawSession carol(m_service->LoginPort(), "carol@demo.pelquardo");
  ASSERT_TRUE(carol.SignedIn());
  // Carol's platform team (10002) asks for verification from now on.
  BodyBytes modify;
  modify.U32(1).U32(10002).U16(1).Bytes(AsBytes(Fitted(QByteArray("Platform team"), 61)));
  modify.Zeros(769);
  carol.Send(CMDG_GROUP_MODIFY, modify.Get());
  const auto modified = carol.Receive(CMDG_GROUP_MODIFY_ANSWER);
  ASSERT_TRUE(modified);
  ASSERT_EQ(LoadU16BE(modified->Body() + 8), 0);
  {
    CRecvThread thread;
    ASSERT_TRUE(SignIn(thread));
    // The invitation arrives live, under a message id.
    ASSERT_TRUE(InviteAlice(carol));
    ASSERT_TRUE(HandOnInvitation());
    const auto recorded = m_main->window().WaitFor(kMsgServerNotice, kNoticeMessageId, 10000);
    ASSERT_TRUE(recorded);
    EXPECT_NE(recorded->value, 0);
    // Alice asks to join the team herself: the request goes to carol, not back to alice.
    SendJoinGroupRequest(NextTransactionId(), 10002, QStringLiteral("我想加入"));
    const auto request = carol.Receive(CMDG_GROUP_JOIN_REQUEST, 10000);
    ASSERT_TRUE(request);
    EXPECT_EQ(LoadU32BE(request->Body() + 8), kAlice);
    ASSERT_TRUE(PushMarker());
    m_main->window().Clear();
  }
  ASSERT_EQ(m_groupWindows.Records().UnreadCount(), 1);
  ASSERT_EQ(m_host.pending.Notices().size(), 1u);
  const auto raisedNothing = [&] {
    EXPECT_EQ(m_groupWindows.Records().Records().size(), 1u);
    EXPECT_EQ(m_groupWindows.Records().UnreadCount(), 1);
    ASSERT_EQ(m_host.pending.Notices().size(), 1u);
    EXPECT_EQ(m_host.pending.Notices().front().count, 1);
  };
  const auto groupRows = [&](int type) {
    return Count(QStringLiteral("select count(*) from friendlog where type=%1").arg(type));
  };

  // Signed in again, alice asks for what she missed: the invitation she saw is not sent again;
  // her own join request comes back quietly and is written to the history only.
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  LoadReceivedSids(UserFolders::MainDbPath());
  RequestMessagesSince(GetMaxReceivedGroupSid(UserFolders::MainDbPath()));
  ASSERT_TRUE(Route(kMsgGroupPacketQuiet, CMDG_GROUP_JOIN_REQUEST));
  ASSERT_TRUE(PushMarker());
  EXPECT_EQ(m_main->window().Count(kMsgGroupPacket), 0u);
  EXPECT_EQ(m_main->window().Count(kMsgGroupPacketQuiet), 0u);
  EXPECT_EQ(groupRows(39), 1);
  EXPECT_EQ(groupRows(31), 1);
  raisedNothing();

  // A service that sends everything again: every copy is one the client has recorded.
  RequestMessagesSince(0);
  ASSERT_TRUE(PushMarker());
  EXPECT_EQ(m_main->window().Count(kMsgGroupPacket), 0u);
  EXPECT_EQ(m_main->window().Count(kMsgGroupPacketQuiet), 0u);
  EXPECT_EQ(groupRows(39), 1);
  raisedNothing();
  own.m_nId = savedId;
}

TEST_F(MessageBoxExchange, AnInvitationSentWhileAliceWasAwayReachesHerAtTheNextSignIn) {
  RawSession carol(m_service->LoginPort(), "carol@demo.pelquardo");
  ASSERT_TRUE(carol.SignedIn());
  ASSERT_TRUE(InviteAlice(carol));
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  LoadReceivedSids(UserFolders::MainDbPath());
  RequestMessagesSince(GetMaxReceivedGroupSid(UserFolders::MainDbPath()));
  ASSERT_TRUE(HandOnInvitation());
  const auto& records = m_groupWindows.Records().Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records.front().groupsid, 10002);
  EXPECT_EQ(records.front().opid, static_cast<std::int32_t>(kCarol));
  EXPECT_EQ(m_groupWindows.Records().UnreadCount(), 1);
  ASSERT_EQ(m_host.pending.Notices().size(), 1u);
  EXPECT_TRUE(
      m_host.pending.Notices().front().text1.endsWith(QStringLiteral("邀请您加入群 Platform team")))
      << m_host.pending.Notices().front().text1.toStdString();
}

TEST_F(MessageBoxExchange, RefusingBobsRequestInTheNoticeListTellsTheServiceAndBob) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  BodyBytes request;
  request.U32(9)
      .U32(kAlice)
      .U32(0)
      .Bytes(AsBytes(Fitted(QStringLiteral("我是鲍勃").toUtf8(), 193)))
      .Zeros(3);
  bob.Send(CMDG_FRIEND_REQUEST, request.Get());
  ASSERT_TRUE(bob.Receive(CMDG_FRIEND_REQUEST_ANSWER));
  ASSERT_TRUE(Route(kMsgFriendPacket, CMDG_FRIEND_REQUEST_NOTICE));
  ASSERT_EQ(m_groupWindows.Records().Records().size(), 1u);

  NoticeListHolder lists(m_events->Store(), m_groupWindows.Records(), m_host, m_incoming,
                         [](QWidget*, const QPoint&) { return CMsgChatListDlg::kRefuse; });
  lists.OpenNoticeList(CMsgChatListDlg::kFriendRequests);
  CMsgChatListDlg* window = lists.Window(CMsgChatListDlg::kFriendRequests);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->List().Model().Count(), 1);
  window->OnCommand(CMsgChatListDlg::kRefuse);
  EXPECT_EQ(window->List().Model().Count(), 0);
  EXPECT_TRUE(m_groupWindows.Records().Records().empty());
  EXPECT_EQ(
      SignedInAccount::QueryInt(SessionPaths::UserFolder() + QStringLiteral("/friend_request.db"),
                                QStringLiteral("select count(*) from friend_request"), {}),
      0);
  // The service took answer 2 (refused) and tells bob so.
  const auto notice = bob.Receive(CMDG_FRIEND_REPLY_NOTICE, 10000);
  ASSERT_TRUE(notice);
  ASSERT_GE(notice->BodySize(), 18u);
  EXPECT_EQ(LoadU32BE(notice->Body() + 8), kAlice);
  EXPECT_EQ(LoadU16BE(notice->Body() + 16), 2u);
  window->CloseWindow();
  ProcessEvents();
}

TEST_F(MessageBoxExchange, ReadingABroadcastInTheNoticeListReachesAlicesPhone) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession phone(m_service->LoginPort(), "alice@demo.pelquardo", "demo1234",
                   RawSession::Terminal::kPhone);
  ASSERT_TRUE(phone.SignedIn());
  ContactInfo& own = ContactModelCalls::Current().OwnRecord();
  const int savedState = own.m_nState;
  own.m_nState = 2;
  ReceivedMessage message;
  message.kind = 3;
  message.sender = QString::number(kBob);
  message.receivers = QString::number(kAlice);
  message.content = QStringLiteral("下午开会");
  message.time = 1700000300;
  const std::int64_t sid = 0x200000007LL;
  for (int i = 0; i < 8; ++i)
    message.messageId[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(sid) >> (8 * i));
  const QString rtf = QStringLiteral("{\\rtf1 下午开会\\par}");
  m_events->Store().StoreMessageInBox(message, rtf, false);
  ASSERT_EQ(m_events->Store().Entries().size(), 1u);

  NoticeListHolder lists(m_events->Store(), m_groupWindows.Records(), m_host, m_incoming);
  NoticeRow row;
  row.kind = 0;
  row.sender = static_cast<std::int32_t>(kBob);
  row.time = 1700000300;
  row.partner = QString::number(kAlice);
  row.body = rtf;
  lists.MarkBroadcastRead(row);
  own.m_nState = savedState;
  EXPECT_FALSE(m_events->Store().HasEntries());
  const auto relayed = phone.Receive(CMDG_READ_MARKS, 10000);
  ASSERT_TRUE(relayed);
  ASSERT_GE(relayed->BodySize(), 20u);
  EXPECT_EQ(LoadU32BE(relayed->Body() + 4), 8u);  // kind 8: a broadcast
  EXPECT_EQ(LoadU32BE(relayed->Body() + 8), 1u);
  EXPECT_EQ(qFromLittleEndian<std::int64_t>(relayed->Body() + 12), sid);
}

TEST_F(MessageBoxExchange, ConversationsAndGroupsWithJoinsAndLeavesReachAliceAndBob) {
  UserSetup& setup = UserSetup::Instance();
  const UserSetup saved = setup;
  setup.voiceOn = 1;
  setup.msgOpen = 1;
  setup.pop = 0;
  m_host.ownId = static_cast<std::int32_t>(kAlice);
  m_incoming.groups.insert(10001);  // alice is a member of "All hands"
  m_main->window().AcceptRecord(kMsgReceivedMessage);
  m_main->window().AcceptRecord(kMsgMultiChatJoined);
  m_main->window().AcceptRecord(kMsgMultiChatMemberLeft);
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  RawSession carol(m_service->LoginPort(), "carol@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  ASSERT_TRUE(carol.SignedIn());

  // Carol brings alice and bob into her conversation 9; each of them hears of it.
  carol.Send(CMDG_MULTICHAT_INVITE, BigEndian({kCarol, 9, 1, kCarol, 2, kAlice, kBob}));
  ASSERT_TRUE(bob.Receive(CMDG_MULTICHAT_INVITE, 10000));
  ASSERT_TRUE(RouteRecord(kMsgMultiChatJoined));
  EXPECT_TRUE(m_incoming.groupChanges.contains(QStringLiteral("add 1003_9: 1001,1002")))
      << m_incoming.groupChanges.join(u'|').toStdString();
  // Carol speaks, then bob answers: both reach the other two.
  carol.Send(CMDG_CHAT, ChatBody(2, kCarol, {kCarol, 9, kAlice, kBob}, QStringLiteral("大家好")));
  ASSERT_TRUE(bob.Receive(CMDG_CHAT, 10000));
  ASSERT_TRUE(RouteReceived());
  bob.Send(CMDG_CHAT, ChatBody(2, kBob, {kCarol, 9, kCarol, kAlice}, QStringLiteral("收到")));
  ASSERT_TRUE(carol.Receive(CMDG_CHAT, 10000));
  ASSERT_TRUE(RouteReceived());
  // Carol brings erin in and takes her out again.
  carol.Send(CMDG_MULTICHAT_INVITE, BigEndian({kCarol, 9, 3, kCarol, kAlice, kBob, 1, kErin}));
  ASSERT_TRUE(bob.Receive(CMDG_MULTICHAT_INVITE, 10000));
  ASSERT_TRUE(RouteRecord(kMsgMultiChatJoined));
  carol.Send(CMDG_MULTICHAT_LEAVE, BigEndian({kCarol, 9, 1, kErin}));
  const auto left = bob.Receive(CMDG_MULTICHAT_LEAVE, 10000);
  ASSERT_TRUE(left);
  ASSERT_TRUE(RouteRecord(kMsgMultiChatMemberLeft));
  // Carol writes to the public group "All hands", of which alice and bob are members.
  carol.Send(CMDG_CHAT, ChatBody(5, kCarol, {10001}, QStringLiteral("全员通知")));
  ASSERT_TRUE(bob.Receive(CMDG_CHAT, 10000));
  ASSERT_TRUE(RouteReceived());

  // Alice: the conversation's window waits hidden; its log and her message box keep the two
  // messages and the two member notices, in order, each once.
  const ChatWindowEntry* entry = m_incoming.windows.FindGroupChatWindow(kCarol, 9);
  ASSERT_NE(entry, nullptr);
  CChatDlg* window = m_chat.Window(entry->window);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Conversation().State().created);
  EXPECT_EQ(
      Count(QStringLiteral("select count(*) from multilog where create_id=1003 and chat_id=9")), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from multilogatt a join multilog m on "
                                 "a.multilog_id=m.id where m.create_id=1003 and m.chat_id=9")),
            2);
  const MsgBoxEntry* box = m_events->Store().FindEntry(2, kCarol, 9);
  ASSERT_NE(box, nullptr);
  QStringList kept;
  for (const MsgBoxItem& item : m_events->Store().Items()) {
    if (item.entryId == box->id) kept.append(item.content);
  }
  ASSERT_EQ(kept.size(), 4) << kept.join(u'|').toStdString();
  EXPECT_EQ(kept[0], QStringLiteral("大家好"));
  EXPECT_EQ(kept[1], QStringLiteral("收到"));
  EXPECT_TRUE(kept[2].contains(QStringLiteral("加入了本次会话"))) << kept[2].toStdString();
  EXPECT_TRUE(kept[3].contains(QStringLiteral("退出了本次会话"))) << kept[3].toStdString();
  EXPECT_EQ(SignedInAccount::QueryInt(UserFolders::MsgboxDbPath(),
                                      QStringLiteral("select count(*) from msgboxmulti"), {}),
            5);
  // The public group's message is kept in its log and the box.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from multilogatt a join multilog m on "
                                 "a.multilog_id=m.id where m.create_id=0 and m.chat_id=10001")),
            1);
  ASSERT_NE(m_events->Store().FindEntry(2, 0, 10001), nullptr);
  // One sound for each message of the conversation.
  EXPECT_EQ(m_sound.played.size(), 2u);
  // The member who left is named in bob's notice as well.
  ASSERT_GE(left->BodySize(), 24u);
  EXPECT_EQ(LoadU32BE(left->Body() + 20), kErin);

  // The window opens with the conversation in order.
  m_incoming.windows.ActivateWindowOf(entry->key);
  ASSERT_NE(window->History(), nullptr);
  const QString shown = window->History()->document()->toPlainText();
  qsizetype at = -1;
  for (const QString& text : {QStringLiteral("大家好"), QStringLiteral("收到")}) {
    const qsizetype next = shown.indexOf(text, at + 1);
    EXPECT_GT(next, at) << text.toStdString() << " in " << shown.toStdString();
    at = next;
  }
  ProcessEvents();
  setup = saved;
}
