// QR-code sign-in against a route server and a QR-code server played by the test on loopback,
// on a connection clock that the test moves: the text and checksum of the code, its expiry,
// and a confirmation that arrives twice.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>

#include "AppPaths.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "Communicate.h"
#include "ConnectionMessages.h"
#include "FakeClock.h"
#include "MessagePacket.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "QRcodeLoginThread.h"
#include "RecordingWindow.h"
#include "TestSupport.h"
#include "UdpPeer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Packet(std::uint16_t command, std::uint32_t seq, std::uint32_t userId, std::size_t length) {
  Bytes bytes(length, 0);
  StoreU16BE(bytes.data(), static_cast<std::uint16_t>(length));
  StoreU16BE(bytes.data() + 2, command);
  StoreU32BE(bytes.data() + 4, seq);
  StoreU32BE(bytes.data() + 8, userId);
  return bytes;
}

class QrSignIn : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(AppPaths::DataPath(QStringLiteral("conf")));
    GetProxySettings() = ProxySettings{};
    ProfileIni::WriteString(ServerSettingsFile(), QStringLiteral("kiv"), QStringLiteral("Host0"),
                            QStringLiteral("127.0.0.1"));
    ProfileIni::WriteString(ServerSettingsFile(), QStringLiteral("kiv"), QStringLiteral("Port0"),
                            QString::number(route.port()));
    thread.SetWindow(main.handle());
  }
  void TearDown() override { thread.SendRequest(0); }

  // Starts the thread and answers its locator query with the QR server's address (both fields
  // little-endian) and its code request with a code.
  void ShowCode(const char* code) {
    thread.Start();
    const auto query = route.Receive();
    ASSERT_TRUE(query);
    ASSERT_EQ(query->size(), 12u);
    EXPECT_EQ(LoadU16BE(query->data() + 2), CMDG_QR_LOCATE);
    Bytes locator(kQrLocatorAnswerSize, 0);
    const std::uint32_t address = INADDR_LOOPBACK;
    for (int i = 0; i < 4; ++i)
      locator[8 + i] = static_cast<std::uint8_t>(address >> (8 * i));
    locator[48] = static_cast<std::uint8_t>(qr.port());
    locator[49] = static_cast<std::uint8_t>(qr.port() >> 8);
    route.SendTo(locator, route.lastSender());

    const auto request = Next(CMDG_QR_CODE_REQUEST);
    ASSERT_TRUE(request);
    ASSERT_EQ(request->size(), 16u);
    EXPECT_EQ(LoadU16BE(request->data() + 12), 13);
    client = qr.lastSender();
    const std::size_t length = 16 + std::strlen(code) + 1;
    Bytes answer = Packet(CMDG_QR_CODE, ++serverSeq, kCodeId, length);
    std::memcpy(answer.data() + 16, code, std::strlen(code));
    qr.SendTo(answer, client);
    const auto ack = Next(CMDG_ACK);
    ASSERT_TRUE(ack);
    EXPECT_EQ(*ack, Packet(CMDG_ACK, serverSeq, kCodeId, 12));
  }
  // The next packet of that command from the client (heartbeats and the like are skipped).
  std::optional<Bytes> Next(std::uint16_t command) {
    for (int i = 0; i < 20; ++i) {
      auto packet = qr.Receive();
      if (!packet) return std::nullopt;
      if (packet->size() >= 12 && LoadU16BE(packet->data() + 2) == command) return packet;
    }
    return std::nullopt;
  }
  // Lets the thread finish one whole pass of its loop after now: it reads the clock once a
  // pass, and an ignored datagram (an acknowledgement) wakes it.
  void FinishPass() {
    for (int i = 0; i < 2; ++i) {
      const int readings = clock.Readings();
      Poke();
      ASSERT_TRUE(WaitUntil([&] { return clock.Readings() > readings; }));
    }
  }
  void Poke() { qr.SendTo(Packet(CMDG_ACK, 0, 0, 12), client); }
  std::size_t Posted(WPARAM state) {
    std::size_t count = 0;
    for (const RecordedMessage& message : main.window().Messages())
      count += message.message == kMsgQrCodeState && message.wParam == state ? 1 : 0;
    return count;
  }

  static constexpr std::uint32_t kCodeId = 777;
  ScopedDataFolder data;
  CFakeClock clock;
  ScopedMainWindow main;
  UdpPeer route;
  UdpPeer qr;
  sockaddr_in client{};
  std::uint32_t serverSeq = 0;
  CQRcodeLoginThread thread;
};

}  // namespace

TEST_F(QrSignIn, TheCodeTextCarriesTheServerAndAChecksumOverItWithTheSalt) {
  const QString salt = QStringLiteral("0123456789abcdefXYZ");
  ProfileIni::WriteString(ServerSettingsFile(), QStringLiteral("QRCode"),
                          QStringLiteral("ChecksumSalt"), salt);
  ASSERT_NO_FATAL_FAILURE(ShowCode("c0de-42"));
  const auto shown = main.window().WaitFor(kMsgQrCodeState, kQrCodeText);
  ASSERT_TRUE(shown);
  const QString address = QStringLiteral("2130706433");  // 127·2^24 + 1
  const QString port = QString::number(qr.port());
  const QByteArray checksum =
      QCryptographicHash::hash((u"c0de-42"_qs + address + port + salt).toUtf8(),
                               QCryptographicHash::Md5)
          .toHex();
  EXPECT_EQ(shown->text, u"VantorixQLogin_c0de-42_"_qs + address + u'_' + port + u'_' +
                             QString::fromLatin1(checksum));
  // A different salt, a different checksum: the service recognises only its own.
  EXPECT_NE(BuildQrText(u"c0de-42"_qs, INADDR_LOOPBACK, qr.port(), u"x"_qs), shown->text);
}

TEST_F(QrSignIn, AnUnscannedCodeExpiresOnceAfter120001Milliseconds) {
  ASSERT_NO_FATAL_FAILURE(ShowCode("abc"));
  ASSERT_TRUE(main.window().WaitFor(kMsgQrCodeState, kQrCodeText));
  clock.Advance(120000);
  FinishPass();
  EXPECT_EQ(Posted(kQrCodeExpired), 0u);
  clock.Advance(1);
  Poke();
  ASSERT_TRUE(main.window().WaitFor(kMsgQrCodeState, kQrCodeExpired));
  clock.Advance(200000);
  FinishPass();
  // A scan afterwards is still reported, and the expiry was posted once.
  qr.SendTo(Packet(CMDG_QR_SCANNED, ++serverSeq, kCodeId, 16), client);
  ASSERT_TRUE(main.window().WaitFor(kMsgQrCodeState, kQrCodeScanned));
  EXPECT_EQ(Posted(kQrCodeExpired), 1u);
}

TEST_F(QrSignIn, ASecondConfirmationIsAcknowledgedButPostsNothing) {
  ASSERT_NO_FATAL_FAILURE(ShowCode("abc"));
  Bytes confirmed = Packet(CMDG_QR_CONFIRMED, ++serverSeq, kCodeId, kQrConfirmSize);
  std::memcpy(confirmed.data() + 23, "alice@example.org", 17);
  std::memcpy(confirmed.data() + 283, "0123456789abcdef0123456789abcdef", 32);
  qr.SendTo(confirmed, client);
  auto ack = Next(CMDG_ACK);
  ASSERT_TRUE(ack);
  EXPECT_EQ(*ack, Packet(CMDG_ACK, serverSeq, kCodeId, 12));
  const auto posted = main.window().WaitFor(kMsgQrCodeConfirmed);
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->bytes.size(), kQrConfirmSize);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(posted->bytes.data() + 23)),
            QByteArray("alice@example.org"));

  StoreU32BE(confirmed.data() + 4, ++serverSeq);
  qr.SendTo(confirmed, client);
  ack = Next(CMDG_ACK);
  ASSERT_TRUE(ack);
  EXPECT_EQ(*ack, Packet(CMDG_ACK, serverSeq, kCodeId, 12));
  FinishPass();
  EXPECT_EQ(main.window().Count(kMsgQrCodeConfirmed), 1u);
}
