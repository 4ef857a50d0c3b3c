// The in-process client (alice) and a raw session (bob) against the stand-in service:
// multi-person invitations (also kept for an absent member), window shakes, voice meetings,
// pushed pictures both ways, and pictures fetched from the avatar server.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <QFile>

#include <memory>

#include "AvatarThread.h"
#include "ByteOrder.h"
#include "CallRequests.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactRecords.h"
#include "ContactRequests.h"
#include "ConversationRequests.h"
#include "DatabaseUpdateRecord.h"
#include "MultiChatRecords.h"
#include "NoticeRecords.h"
#include "NoticeRequests.h"
#include "QueuedRequests.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "SessionPaths.h"
#include "SignalRecords.h"
#include "UserFolderFixture.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;

class NudgesAndConversations : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    auto& window = m_main->window();
    window.AcceptRecord(kMsgWindowShake);
    window.AcceptRecord(kMsgMultiChatJoined);
    window.AcceptRecord(kMsgMultiChatMemberLeft);
    window.Accept(kMsgAvatarChanged, [](RecordedMessage& r, WPARAM, LPARAM l) { r.value = l; });
  }
};

// Keeps the voice records of server notices as payloads; the other records are freed with
// their message.
void AcceptVoiceNotices(CRecordingWindow& window) {
  window.Accept(kMsgServerNotice, [](RecordedMessage& record, WPARAM wParam, LPARAM lParam) {
    if (wParam < kNoticeVoiceInvite || wParam > kNoticeMeetingRemoved) return;
    if (const std::unique_ptr<VoiceSignalRecord> voice = kMsgVoiceNotice.Take(lParam)) {
      record.payload = *voice;
    }
  });
}

}  // namespace

TEST_F(NudgesAndConversations, InvitationsAndNoticesWaitForAnAbsentMember) {
  {
    RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
    ASSERT_TRUE(bob.SignedIn());
    // Bob brings alice (offline) and carol into conversation 9, then takes carol out.
    bob.Send(CMDG_MULTICHAT_INVITE, BigEndian({kBob, 9, 1, kBob, 2, kAlice, 1003}));
    bob.Send(CMDG_MULTICHAT_LEAVE, BigEndian({kBob, 9, 1, 1003}));
    bob.Send(CMDG_SIGNAL_REQUEST, {});
    ASSERT_TRUE(bob.Receive(CMDG_SIGNAL));  // both handled
  }
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  const auto joined = m_main->window().WaitFor(kMsgMultiChatJoined, {}, 10000);
  ASSERT_TRUE(joined);
  const auto invitation = std::any_cast<MultiChatInviteRecord>(joined->payload);
  EXPECT_EQ(invitation.creatorId, QStringLiteral("1002"));
  EXPECT_EQ(invitation.presentIds, QStringLiteral("1002"));
  EXPECT_EQ(invitation.addedIds, QStringLiteral("1001,1003"));
  EXPECT_EQ(invitation.chatId, 9u);
  EXPECT_EQ(invitation.stored, 1);
  EXPECT_NE(invitation.time, 0u);
  const auto left = m_main->window().WaitFor(kMsgMultiChatMemberLeft, {}, 10000);
  ASSERT_TRUE(left);
  const auto member = std::any_cast<MultiChatMemberRecord>(left->payload);
  EXPECT_EQ(member.creatorId, kBob);
  EXPECT_EQ(member.chatId, 9u);
  EXPECT_EQ(member.memberId, 1003u);
  EXPECT_EQ(member.stored, 1);
  EXPECT_EQ(m_main->window().Count(kMsgMultiChatJoined), 1u);
}

// The answers reach the client where its chat window reads them: the meeting's host and the
// voice server's address and port.
TEST_F(NudgesAndConversations, AMeetingIsAnsweredWithItsVoiceServerAndEndsWithItsHost) {
  AcceptVoiceNotices(m_main->window());
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  auto bob = std::make_unique<RawSession>(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob->SignedIn());
  const auto notice = [this](WPARAM subCode) {
    const auto found = m_main->window().WaitFor(kMsgServerNotice, subCode, 10000);
    m_main->window().Clear();
    return found ? std::any_cast<VoiceSignalRecord>(found->payload) : VoiceSignalRecord{};
  };

  // Bob opens the meeting of his conversation 9 and joins it; alice's opening names him host.
  bob->Send(CMDG_CONFERENCE_REQUEST, BigEndian({kBob, 9, 0}));
  ASSERT_TRUE(bob->Receive(CMDG_CONFERENCE_ANSWER, 10000));
  bob->Send(CMDG_CONFERENCE_JOIN, BigEndian({kBob, 9, 0}));
  ASSERT_TRUE(bob->Receive(CMDG_CONFERENCE_JOIN, 10000));
  SendConferenceRequest(kBob, 9, 0);
  const VoiceSignalRecord opened = notice(kNoticeMeetingAnswer);
  EXPECT_EQ(opened.words[0], kBob);
  EXPECT_EQ(opened.words[1], 9u);
  EXPECT_EQ(opened.words[2], kBob);         // the host
  EXPECT_EQ(opened.words[3], 0x7F000001u);  // the voice server
  EXPECT_EQ(opened.halves[0], 0u);          // not opened by this request
  EXPECT_EQ(opened.halves[1], m_service->VoicePort());

  // Her state query: the host, the voice server, the meeting's number and its one member.
  CreateConference(kBob, 9);
  const VoiceSignalRecord state = notice(kNoticeMeetingInfo);
  EXPECT_EQ(state.words[2], 0u);
  EXPECT_EQ(state.words[3], kBob);
  EXPECT_EQ(state.words[4], 0x7F000001u);
  EXPECT_EQ(state.words[5], 9u);
  EXPECT_EQ(state.halves[0], m_service->VoicePort());
  EXPECT_EQ(state.ids, (std::vector<std::uint32_t>{kBob}));

  // She joins; bob, the host, signs out: the meeting ends for her.
  JoinConference(kBob, 9, 0);
  const VoiceSignalRecord joined = notice(kNoticeMeetingMembership);
  EXPECT_EQ(joined.words[2], kAlice);
  EXPECT_EQ(joined.words[4], 2u);
  EXPECT_EQ(joined.halves[1], 0u);  // not refused
  bob->Logoff();
  const VoiceSignalRecord ended = notice(kNoticeMeetingInfo);
  EXPECT_EQ(ended.words[0], kBob);
  EXPECT_EQ(ended.words[1], 9u);
  EXPECT_EQ(ended.words[2], 1u);  // dissolved
}

TEST_F(NudgesAndConversations, ShakesAndInvitationsGoBothWays) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());

  // Bob claims to be someone else; alice sees who really shook her window.
  bob.Send(CMDG_WINDOW_SHAKE, BigEndian({1007, kAlice}));
  const auto shake = m_main->window().WaitFor(kMsgWindowShake);
  ASSERT_TRUE(shake);
  const auto record = std::any_cast<WindowShakeRecord>(shake->payload);
  EXPECT_EQ(record.senderId, kBob);
  EXPECT_EQ(record.receiverId, kAlice);

  SendWindowShake(kAlice, kBob);
  const auto nudge = bob.Receive(CMDG_WINDOW_SHAKE, 10000);
  ASSERT_TRUE(nudge);
  EXPECT_EQ(LoadU32BE(nudge->Body()), kAlice);

  // Alice opens a conversation with bob; bob brings carol in and alice is told.
  const std::uint32_t present[] = {kAlice};
  const std::uint32_t added[] = {kBob};
  SendMultiChatInvite(kAlice, 5, present, added);
  const auto invite = bob.Receive(CMDG_MULTICHAT_INVITE, 10000);
  ASSERT_TRUE(invite);
  EXPECT_EQ(invite->BodySize(), 12u + 24);
  bob.Send(CMDG_MULTICHAT_INVITE, BigEndian({kAlice, 5, 2, kAlice, kBob, 1, 1003}));
  const auto joined = m_main->window().WaitFor(kMsgMultiChatJoined);
  ASSERT_TRUE(joined);
  const auto invitation = std::any_cast<MultiChatInviteRecord>(joined->payload);
  EXPECT_EQ(invitation.creatorId, QStringLiteral("1001"));
  EXPECT_EQ(invitation.presentIds, QStringLiteral("1001,1002"));
  EXPECT_EQ(invitation.addedIds, QStringLiteral("1003"));
  EXPECT_EQ(invitation.chatId, 5u);
}

TEST_F(NudgesAndConversations, PicturesArePushedToTheOrganisation) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());

  const QString picture = m_temp.filePath(QStringLiteral("me.png"));
  ASSERT_TRUE(WriteFileBytes(picture, QByteArray(2000, 'p')));
  ASSERT_TRUE(SendAvatarFile(picture, CMDG_AVATAR_UPLOAD));
  const auto pushed = bob.Receive(CMDG_AVATAR_FILE, 10000);
  ASSERT_TRUE(pushed);
  EXPECT_EQ(LoadU32BE(pushed->Body()), kAlice);
  EXPECT_EQ(LoadU32BE(pushed->Body() + 4), 2000u);

  std::vector<std::uint8_t> upload = BigEndian({5});
  upload.insert(upload.end(), {'h', 'e', 'l', 'l', 'o'});
  bob.Send(CMDG_AVATAR_UPLOAD, upload);
  const auto changed = m_main->window().WaitFor(kMsgAvatarChanged);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->value, kBob);
  EXPECT_EQ(ReadFileBytes(SessionPaths::UserFolder() + QStringLiteral("/avatar/avatar_1002")),
            QByteArray("hello"));
}

// A picture stored on the service reaches the client through the avatar server: the contact
// list marks its owner with avatar index 10000, and the avatar thread fetches both sizes.
TEST_F(NudgesAndConversations, OwnPicturesComeFromTheAvatarServer) {
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  for (const auto& [command, text] : {std::pair{39, "small"}, std::pair{127, "big picture"}}) {
    std::vector<std::uint8_t> upload = BigEndian({static_cast<std::uint32_t>(strlen(text))});
    upload.insert(upload.end(), text, text + strlen(text));
    bob.Send(static_cast<std::uint16_t>(command), upload);
  }
  bob.Send(CMDG_PRESENCE_LIST_REQUEST, {});  // answered after the uploads were stored
  ASSERT_TRUE(bob.Receive(CMDG_PRESENCE_LIST));

  m_main->window().AcceptRecord(kMsgContactRows);
  m_main->window().AcceptRecord(kMsgOrganisationRows);
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RequestContactList(0);
  const auto listed = m_main->window().WaitFor(kMsgContactRows, {}, 10000);
  ASSERT_TRUE(listed);
  std::map<std::uint32_t, std::int32_t> indexes;
  for (const ContactUpdateRecord& row : std::any_cast<ContactUpdateRows>(listed->payload))
    indexes[static_cast<std::uint32_t>(row.nId)] = row.nAvatar;
  EXPECT_EQ(indexes.at(kBob), CAvatarThread::kOwnPicture);
  EXPECT_EQ(indexes.at(1003), 0);

  {
    CAvatarThread avatars;
    avatars.SetLogin(QString::fromLatin1(kDemoAccount),
                     PasswordDigest(QString::fromLatin1(kDemoPassword)));
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(m_service->AvatarPort());
    avatars.SetServer(server);
    avatars.SetTimeouts(5000, 10);
    avatars.m_avatarIndexes = indexes;
    AvatarThreadRunning = true;
    avatars.Start();
    ASSERT_TRUE(WaitUntil([&] { return !avatars.m_bRunning; }, 20000));
  }
  const QString folder = SessionPaths::UserFolder() + QStringLiteral("/avatar/");
  EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("avatar_1002")), QByteArray("small"));
  EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("avatar_1002_big")), QByteArray("big picture"));
  EXPECT_TRUE(WaitUntil([&] { return m_main->window().Count(kMsgAvatarChanged) == 2; }));
}
