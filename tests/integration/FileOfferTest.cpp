// The in-process client (alice) and a raw session (bob) against the stand-in service: a file
// offer and its answer go round both ways, a forged offer does not arrive, a received name
// that tries to leave its folder reaches the window as a plain base name, and offline files
// left for alice while she was away reach her after her next sign-in.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "ByteOrder.h"
#include "ChatRequests.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "TransferRecords.h"
#include "TransferRequests.h"
#include "UserFolderFixture.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kCarol = 1003;

std::vector<std::uint8_t> Offer(std::uint32_t sender, std::uint32_t receiver, std::uint32_t id,
                                const std::string& name) {
  std::vector<std::uint8_t> body(1044, 0);
  const std::uint32_t fields[] = {sender, receiver, id, 0, 2048};
  for (std::size_t i = 0; i < 5; ++i)
    StoreU32BE(body.data() + 4 * i, fields[i]);
  std::copy(name.begin(), name.end(), body.begin() + 20);
  return body;
}

std::vector<std::uint8_t> Ids(std::uint32_t sender, std::uint32_t receiver, std::uint32_t id) {
  std::vector<std::uint8_t> body(12);
  StoreU32BE(body.data(), sender);
  StoreU32BE(body.data() + 4, receiver);
  StoreU32BE(body.data() + 8, id);
  return body;
}

// An offline-file notice (43) from the sender to the receivers of a conversation.
std::vector<std::uint8_t> OfflineNotice(std::uint32_t sender,
                                        std::initializer_list<std::uint32_t> receivers,
                                        std::uint32_t creator, std::uint32_t conversation,
                                        std::uint32_t fileId, const std::string& name) {
  std::vector<std::uint32_t> head = {sender, static_cast<std::uint32_t>(receivers.size())};
  head.insert(head.end(), receivers);
  const auto nameBytes = static_cast<std::uint32_t>(name.size() + 1);
  for (std::uint32_t value :
       {28 + nameBytes, 0u, creator, conversation, fileId, 0u, 4096u, nameBytes})
    head.push_back(value);
  std::vector<std::uint8_t> body(4 * head.size());
  for (std::size_t i = 0; i < head.size(); ++i)
    StoreU32BE(body.data() + 4 * i, head[i]);
  body.insert(body.end(), name.begin(), name.end());
  body.push_back(0);
  return body;
}

class FileOffers : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    for (const Msg<FileOfferRecord>& message :
         {kMsgFileOffer, kMsgFileAccepted, kMsgFileRefused, kMsgOfflineFileOffer}) {
      m_main->window().AcceptRecord(message);
    }
    m_main->window().AcceptRecord(kMsgGroupOfflineFileNotice);
  }
  FileOfferRecord Posted(UINT message) {
    const auto found = m_main->window().WaitFor(message, {}, 10000);
    EXPECT_TRUE(found) << message;
    return found ? std::any_cast<FileOfferRecord>(found->payload) : FileOfferRecord{};
  }
};

}  // namespace

TEST_F(FileOffers, OfferAndAnswerGoRoundBothWays) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());

  // Alice offers a file; bob sees its base name and size, accepts, and alice is told.
  QTemporaryDir folder;
  QFile file(folder.filePath(QStringLiteral("季度报告.pdf")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize(2048));
  file.close();
  ASSERT_TRUE(SendFileRequest(file.fileName(), kAlice, kBob, 41));
  const auto offer = bob.Receive(CMDG_FILE_REQUEST, 10000);
  ASSERT_TRUE(offer);
  EXPECT_EQ(std::vector<std::uint8_t>(offer->Body(), offer->Body() + offer->BodySize()),
            Offer(kAlice, kBob, 41, "季度报告.pdf"));
  bob.Send(CMDG_FILE_ACCEPT, Ids(kAlice, kBob, 41));
  const auto accepted = Posted(kMsgFileAccepted);
  EXPECT_EQ(accepted.senderId, kAlice);
  EXPECT_EQ(accepted.receiverId, kBob);
  EXPECT_EQ(accepted.fileId, 41u);
  EXPECT_EQ(accepted.accepted, 1);

  // A forged offer (bob claims to be carol) never arrives; bob's own offer, whose name tries
  // to leave the receive folder, arrives as a base name and alice refuses it.
  bob.Send(CMDG_FILE_REQUEST, Offer(kCarol, kAlice, 8, "evil.txt"));
  bob.Send(CMDG_FILE_REQUEST, Offer(kBob, kAlice, 9, "../../../.config/autostart/x.desktop"));
  const auto incoming = Posted(kMsgFileOffer);
  EXPECT_EQ(incoming.senderId, kBob);
  EXPECT_EQ(incoming.fileId, 9u);
  EXPECT_EQ(incoming.name, QStringLiteral("x.desktop"));
  EXPECT_EQ(incoming.size, 2048u);
  EXPECT_EQ(m_main->window().Count(kMsgFileOffer), 1u);
  CancelFile(kBob, kAlice, 9);
  const auto refused = bob.Receive(CMDG_FILE_CANCEL, 10000);
  ASSERT_TRUE(refused);
  EXPECT_EQ(std::vector<std::uint8_t>(refused->Body(), refused->Body() + refused->BodySize()),
            Ids(kBob, kAlice, 9));
}

TEST_F(FileOffers, OfflineFilesLeftForAnAbsentReceiverArriveAfterHisSignIn) {
  {
    RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
    ASSERT_TRUE(bob.SignedIn());
    bob.Send(CMDG_OFFLINE_FILE, Offer(kBob, kAlice, 17, "离线报告.doc"));
    bob.Send(CMDG_OFFLINE_FILE_NOTICE, OfflineNotice(kBob, {kAlice}, kBob, 6, 18, "会议纪要.txt"));
    bob.Send(CMDG_SIGNAL_REQUEST, {});
    ASSERT_TRUE(bob.Receive(CMDG_SIGNAL));  // both handled while alice is away
  }
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RequestMessagesSince(0);
  const auto file = m_main->window().WaitFor(kMsgOfflineFileOffer, {}, 10000);
  ASSERT_TRUE(file);
  const auto offer = std::any_cast<FileOfferRecord>(file->payload);
  EXPECT_EQ(offer.senderId, kBob);
  EXPECT_EQ(offer.receiverId, kAlice);
  EXPECT_EQ(offer.fileId, 17u);
  EXPECT_EQ(offer.size, 2048u);
  EXPECT_EQ(offer.name, QStringLiteral("离线报告.doc"));
  const auto notice = m_main->window().WaitFor(kMsgGroupOfflineFileNotice, {}, 10000);
  ASSERT_TRUE(notice);
  const auto record = std::any_cast<FileNoticeRecord>(notice->payload);
  EXPECT_EQ(record.senderId, kBob);
  EXPECT_EQ(record.creatorId, kBob);
  EXPECT_EQ(record.conversationId, 6u);
  EXPECT_EQ(record.fileId, 18u);
  EXPECT_EQ(record.size, 4096u);
  EXPECT_EQ(record.name, QStringLiteral("会议纪要.txt"));

  // Left while she is here, the next one comes at once.
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  m_main->window().Clear();
  bob.Send(CMDG_OFFLINE_FILE, Offer(kBob, kAlice, 19, "b.txt"));
  const auto live = m_main->window().WaitFor(kMsgOfflineFileOffer, {}, 10000);
  ASSERT_TRUE(live);
  EXPECT_EQ(std::any_cast<FileOfferRecord>(live->payload).fileId, 19u);
}
