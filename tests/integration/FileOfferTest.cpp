// The in-process client (alice) and a raw session (bob) against the stand-in service: a file
// offer and its answer go round both ways, a forged offer does not arrive, and a received
// name that tries to leave its folder reaches the window as a plain base name.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "ByteOrder.h"
#include "Communicate.h"
#include "ConnectionMessages.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "ServiceFixture.h"
#include "TransferRecords.h"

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

class FileOffers : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    for (const Msg<FileOfferRecord>& message : {kMsgFileOffer, kMsgFileAccepted, kMsgFileRefused})
      m_main->window().AcceptRecord(message);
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
  ASSERT_TRUE(CCommunicate::SendFileRequest(file.fileName(), kAlice, kBob, 41));
  const auto offer = bob.Receive(25, 10000);
  ASSERT_TRUE(offer);
  EXPECT_EQ(std::vector<std::uint8_t>(offer->Body(), offer->Body() + offer->BodySize()),
            Offer(kAlice, kBob, 41, "季度报告.pdf"));
  bob.Send(29, Ids(kAlice, kBob, 41));
  const auto accepted = Posted(kMsgFileAccepted);
  EXPECT_EQ(accepted.senderId, kAlice);
  EXPECT_EQ(accepted.receiverId, kBob);
  EXPECT_EQ(accepted.fileId, 41u);
  EXPECT_EQ(accepted.accepted, 1);

  // A forged offer (bob claims to be carol) never arrives; bob's own offer, whose name tries
  // to leave the receive folder, arrives as a base name and alice refuses it.
  bob.Send(25, Offer(kCarol, kAlice, 8, "evil.txt"));
  bob.Send(25, Offer(kBob, kAlice, 9, "../../../.config/autostart/x.desktop"));
  const auto incoming = Posted(kMsgFileOffer);
  EXPECT_EQ(incoming.senderId, kBob);
  EXPECT_EQ(incoming.fileId, 9u);
  EXPECT_EQ(incoming.name, QStringLiteral("x.desktop"));
  EXPECT_EQ(incoming.size, 2048u);
  EXPECT_EQ(m_main->window().Count(kMsgFileOffer), 1u);
  CCommunicate::CancelFile(kBob, kAlice, 9);
  const auto refused = bob.Receive(27, 10000);
  ASSERT_TRUE(refused);
  EXPECT_EQ(std::vector<std::uint8_t>(refused->Body(), refused->Body() + refused->BodySize()),
            Ids(kBob, kAlice, 9));
}
