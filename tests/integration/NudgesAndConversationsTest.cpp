// The in-process client (alice) and a raw session (bob) against the stand-in service:
// multi-person invitations, window shakes, pushed pictures both ways, and pictures fetched from
// the avatar server.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <QFile>

#include <memory>

#include "AvatarThread.h"
#include "ByteOrder.h"
#include "Communicate.h"
#include "ConnectionMessages.h"
#include "ContactRecords.h"
#include "MultiChatRecords.h"
#include "NoticeRecords.h"
#include "QueuedRequests.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "SessionPaths.h"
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
    window.Accept(kMsgAvatarChanged, [](RecordedMessage& r, WPARAM, LPARAM l) { r.value = l; });
  }
};

}  // namespace

TEST_F(NudgesAndConversations, ShakesAndInvitationsGoBothWays) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());

  // Bob claims to be someone else; alice sees who really shook her window.
  bob.Send(45, BigEndian({1007, kAlice}));
  const auto shake = m_main->window().WaitFor(kMsgWindowShake);
  ASSERT_TRUE(shake);
  const auto record = std::any_cast<WindowShakeRecord>(shake->payload);
  EXPECT_EQ(record.senderId, kBob);
  EXPECT_EQ(record.receiverId, kAlice);

  CCommunicate::SendWindowShake(kAlice, kBob);
  const auto nudge = bob.Receive(45, 10000);
  ASSERT_TRUE(nudge);
  EXPECT_EQ(LoadU32BE(nudge->Body()), kAlice);

  // Alice opens a conversation with bob; bob brings carol in and alice is told.
  const std::uint32_t present[] = {kAlice};
  const std::uint32_t added[] = {kBob};
  CCommunicate::SendMultiChatInvite(kAlice, 5, present, added);
  const auto invite = bob.Receive(21, 10000);
  ASSERT_TRUE(invite);
  EXPECT_EQ(invite->BodySize(), 12u + 24);
  bob.Send(21, BigEndian({kAlice, 5, 2, kAlice, kBob, 1, 1003}));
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
  ASSERT_TRUE(CCommunicate::SendAvatarFile(picture, 39));
  const auto pushed = bob.Receive(38, 10000);
  ASSERT_TRUE(pushed);
  EXPECT_EQ(LoadU32BE(pushed->Body()), kAlice);
  EXPECT_EQ(LoadU32BE(pushed->Body() + 4), 2000u);

  std::vector<std::uint8_t> upload = BigEndian({5});
  upload.insert(upload.end(), {'h', 'e', 'l', 'l', 'o'});
  bob.Send(39, upload);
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
  bob.Send(13, {});  // answered after the uploads were stored
  ASSERT_TRUE(bob.Receive(14));

  m_main->window().AcceptRecord(kMsgContactRows);
  m_main->window().AcceptRecord(kMsgContactUpdate);
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  CCommunicate::RequestContactList(0);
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
