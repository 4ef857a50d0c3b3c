// SIPp's scenarios (tests/voice/sipp) against the voice engine and against the stand-in
// service's voice server: REGISTER with a digest challenge, an INVITE answered, CANCEL, BYE
// from each side and malformed requests; INVITEs and RTP from anywhere but the voice server
// and the agreed media address, refused or not heard.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <re.h>
#include <rem.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <thread>

#include "PeerProcess.h"
#include "RawSession.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "ToneFiles.h"
#include "VoiceTestSupport.h"

namespace {

constexpr auto kSippBound = std::chrono::seconds(30);

std::string CredentialOf(const char* password) {
  return QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex().toStdString();
}

class Sipp {
 public:
  explicit Sipp(const QTemporaryDir& dir) : m_dir(dir) {}

  // The scenario copied into the test's folder with the texts replaced.
  QString Scenario(const QString& name,
                   const std::vector<std::pair<QByteArray, QByteArray>>& replacements = {}) {
    QByteArray text = ReadFileBytes(SourcePath("tests/voice/sipp/" + name));
    EXPECT_FALSE(text.isEmpty()) << name.toStdString();
    for (const auto& [from, to] : replacements)
      text.replace(from, to);
    const QString path = m_dir.filePath(QString::number(++m_count) + "-" + name);
    EXPECT_TRUE(WriteFileBytes(path, text));
    return path;
  }

  // Starts one call of the scenario from 127.0.0.1:localPort toward the target (empty: SIPp
  // waits as a server).
  std::unique_ptr<PeerProcess> Start(const QString& scenario, std::uint16_t localPort,
                                     const std::string& target,
                                     const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {"/usr/bin/sipp"};
    if (!target.empty()) arguments.push_back(target);
    // The media ports (the port and the one two above) clear of the signalling port.
    std::uint16_t mediaPort = 0;
    do {
      mediaPort = FreeUdpPort(1);
    } while (mediaPort == localPort || mediaPort + 2 == localPort);
    for (const std::string& argument :
         {std::string("-sf"), scenario.toStdString(), std::string("-i"), std::string("127.0.0.1"),
          std::string("-p"), std::to_string(localPort), std::string("-mp"),
          std::to_string(mediaPort), std::string("-m"), std::string("1"), std::string("-nostdin"),
          std::string("-timeout"), std::string("20"), std::string("-timeout_error")})
      arguments.push_back(argument);
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    auto process = std::make_unique<PeerProcess>(
        arguments, m_dir.filePath("sipp-" + QString::number(++m_count) + ".log"));
    EXPECT_TRUE(process->Started());
    return process;
  }

  // Runs one call to its end: true when SIPp counted it successful.
  bool Run(const QString& scenario, std::uint16_t localPort, const std::string& target,
           const std::vector<std::string>& extra = {}) {
    const std::unique_ptr<PeerProcess> process = Start(scenario, localPort, target, extra);
    return Passed(*process);
  }

  static bool Passed(PeerProcess& process) {
    const std::optional<int> code = process.WaitForExit(kSippBound);
    if (code == 0) return true;
    ADD_FAILURE() << "SIPp ended with " << (code ? std::to_string(*code) : "no exit") << ":\n"
                  << process.Log();
    return false;
  }

 private:
  const QTemporaryDir& m_dir;
  int m_count = 0;
};

const std::pair<QByteArray, QByteArray> kCallerEnds{"<!--CALLER_ENDS-->", "<nop next=\"bye\"/>"};

// A UDP socket of 127.0.0.1 on a port of its own.
class UdpSocket {
 public:
  UdpSocket() : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      m_port = ntohs(address.sin_port);
  }
  ~UdpSocket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  std::uint16_t Port() const { return m_port; }
  // The port of the first datagram's sender within kWait; 0 when none came.
  std::uint16_t SenderOfNext() const {
    pollfd ready{m_fd, POLLIN, 0};
    if (::poll(&ready, 1, int(std::chrono::milliseconds(kWait).count())) != 1) return 0;
    std::array<char, 2048> buffer{};
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    if (::recvfrom(m_fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender),
                   &length) < 0)
      return 0;
    return ntohs(sender.sin_port);
  }
  // Sends frames of 20 ms of a tone as PCMU RTP packets to the port, one every 20 ms as a
  // talking peer does (the receiver's jitter buffer holds a few frames, not a burst).
  bool SendTone(std::uint16_t port, double frequency, int frames) const {
    const sockaddr_in to = Loopback(port);
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame) {
      std::this_thread::sleep_until(start + frame * std::chrono::milliseconds(20));
      std::array<std::uint8_t, 12 + kVoiceFrameSamples> packet{};
      const std::uint32_t timestamp = std::uint32_t(frame) * kVoiceFrameSamples;
      packet[0] = 0x80;
      packet[1] = frame == 0 ? 0x80 : 0x00;  // the marker on the first, payload type 0
      packet[2] = std::uint8_t(frame >> 8);
      packet[3] = std::uint8_t(frame);
      for (int i = 0; i < 4; ++i)
        packet[4 + i] = std::uint8_t(timestamp >> (24 - 8 * i));
      packet[8 + 3] = std::uint8_t(m_port);  // the source's own SSRC
      for (std::size_t i = 0; i < kVoiceFrameSamples; ++i) {
        const double t = double(timestamp + i) / kVoiceSampleRate;
        packet[12 + i] = g711_pcm2ulaw(std::int16_t(8000.0 * std::sin(2.0 * M_PI * frequency * t)));
      }
      if (::sendto(m_fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to) != ssize_t(packet.size()))
        return false;
    }
    return true;
  }

 private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

const std::vector<std::string> kCallB = {"-s", "b", "-key", "user", "sipp"};

class SippAgainstEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_EQ(m_engine.engine->Init(), 0);
    // The worker's first reading of the devices is a change of its own: it is over before the
    // tests count changes.
    ASSERT_TRUE(
        WaitForEngine(*m_engine.engine, [&] { return m_engine.engine->DeviceReads() > 0; }));
  }
  std::string Target() const { return "127.0.0.1:" + std::to_string(m_engine.engine->LocalPort()); }
  // SIPp plays the voice server on the port: the engine registers there as alice with the
  // credential; the registration state reached.
  int RegisterAt(std::uint16_t port, const std::string& credential) {
    const auto registrar = m_sipp.Start(m_sipp.Scenario("registrar.xml"), port, "",
                                        {"-key", "user", "alice", "-key", "secret", "secret"});
    VoiceAccount account;
    account.user = "alice";
    account.credential = credential;
    account.server = "127.0.0.1:" + std::to_string(port);
    m_engine.engine->SetAccount(account);
    // SIPp binds its port when it starts; the engine's REGISTER is resent until it is there.
    EXPECT_EQ(m_engine.engine->RegisterUser(), 0);
    EXPECT_TRUE(
        WaitForEngine(*m_engine.engine, [&] { return m_engine.engine->regState.load() != 0; }));
    EXPECT_TRUE(Sipp::Passed(*registrar));
    return m_engine.engine->regState.load();
  }
  // The port of the server the engine registered at, from which the calls then come.
  std::uint16_t Registered() {
    const std::uint16_t port = FreeUdpPort();
    EXPECT_EQ(RegisterAt(port, "secret"), 1);
    return port;
  }

  QTemporaryDir m_dir;
  ToneEngine m_engine{m_dir, "engine", 1000.0};
  Sipp m_sipp{m_dir};
};

TEST_F(SippAgainstEngine, InviteIsAnsweredAndTheCallersByeEndsIt) {
  const std::uint16_t server = Registered();
  EXPECT_TRUE(m_sipp.Run(m_sipp.Scenario("call.xml", {kCallerEnds}), server, Target(), kCallB));
  EXPECT_TRUE(WaitForEngine(*m_engine.engine, [&] { return Calls(*m_engine.engine).empty(); }));
}

TEST_F(SippAgainstEngine, EnginesByeEndsTheCall) {
  const std::uint16_t server = Registered();
  const auto sipp = m_sipp.Start(m_sipp.Scenario("call.xml"), server, Target(), kCallB);
  ASSERT_TRUE(WaitForEngine(*m_engine.engine, [&] { return OneConfirmedCall(*m_engine.engine); }))
      << sipp->Log();
  EXPECT_EQ(Calls(*m_engine.engine).front().remoteName, "sipp");
  int id = Calls(*m_engine.engine).front().id;
  ASSERT_EQ(m_engine.engine->HangUp(id), 0);
  EXPECT_TRUE(Sipp::Passed(*sipp));
}

// An INVITE from anywhere but the voice server the engine registered with (its address and
// port) is refused with 403 and never listed: before any registration, and from another port
// once registered. From the server's port the same call is answered.
TEST_F(SippAgainstEngine, InvitesFromAnywhereButTheRegistrarAreRefused) {
  const QString refused = m_sipp.Scenario("refused.xml");
  std::uint64_t seen = m_engine.engine->ChangeCount();
  EXPECT_TRUE(m_sipp.Run(refused, FreeUdpPort(), Target(), kCallB));
  EXPECT_TRUE(Calls(*m_engine.engine).empty());
  EXPECT_EQ(m_engine.engine->ChangeCount(), seen);

  const std::uint16_t server = Registered();
  std::uint16_t other = 0;
  do {
    other = FreeUdpPort();
  } while (other == server);
  seen = m_engine.engine->ChangeCount();
  EXPECT_TRUE(m_sipp.Run(refused, other, Target(), kCallB));
  EXPECT_TRUE(Calls(*m_engine.engine).empty());
  EXPECT_EQ(m_engine.engine->ChangeCount(), seen);

  EXPECT_TRUE(m_sipp.Run(m_sipp.Scenario("call.xml", {kCallerEnds}), server, Target(), kCallB));
}

// The session names a socket of the test as the peer's media; a second socket sends a tone of
// its own to the same RTP port first. Only the agreed socket's tone is played.
TEST_F(SippAgainstEngine, RtpIsHeardOnlyFromTheAddressTheSessionAgreed) {
  constexpr double kAgreedTone = 1000.0;
  constexpr double kForeignTone = 600.0;
  constexpr int kFrames = 50;
  const std::uint16_t server = Registered();
  const UdpSocket agreed;
  const UdpSocket foreign;
  ASSERT_NE(agreed.Port(), 0);
  ASSERT_NE(foreign.Port(), 0);
  const auto sipp = m_sipp.Start(
      m_sipp.Scenario("call.xml", {{"[media_port]", QByteArray::number(agreed.Port())}}), server,
      Target(), kCallB);
  ASSERT_TRUE(WaitForEngine(*m_engine.engine, [&] { return OneConfirmedCall(*m_engine.engine); }))
      << sipp->Log();
  // The engine's own frames come from its RTP port.
  const std::uint16_t engineRtp = agreed.SenderOfNext();
  ASSERT_NE(engineRtp, 0);
  ASSERT_TRUE(foreign.SendTone(engineRtp, kForeignTone, kFrames));
  ASSERT_TRUE(agreed.SendTone(engineRtp, kAgreedTone, kFrames));
  // Loopback keeps the order of the two senders: once the agreed frames are played, the
  // foreign ones would have been.
  ASSERT_TRUE(m_engine.audio->WaitForPlayedSamples(kFrames * kVoiceFrameSamples, kWait));
  int id = Calls(*m_engine.engine).front().id;
  ASSERT_EQ(m_engine.engine->HangUp(id), 0);
  EXPECT_TRUE(Sipp::Passed(*sipp));
  const std::vector<std::int16_t> heard = ReadSamples(m_engine.output);
  EXPECT_EQ(heard.size(), std::size_t(kFrames) * kVoiceFrameSamples);
  EXPECT_GT(ToneShare(heard, kAgreedTone), 0.5);
  EXPECT_LT(ToneShare(heard, kForeignTone), 0.01);
}

TEST_F(SippAgainstEngine, RegistrationAnswersTheDigestChallenge) {
  const struct {
    const char* credential;
    int state;
  } cases[] = {{"secret", 1}, {"not the secret", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.credential);
    EXPECT_EQ(RegisterAt(FreeUdpPort(), c.credential), c.state);
    m_engine.engine->Unregister();
  }
}

TEST_F(SippAgainstEngine, MalformedRequestsLeaveTheEngineAnswering) {
  const std::uint16_t server = Registered();
  EXPECT_TRUE(m_sipp.Run(m_sipp.Scenario("malformed.xml"), FreeUdpPort(), Target()));
  EXPECT_TRUE(Calls(*m_engine.engine).empty());
  EXPECT_TRUE(m_sipp.Run(m_sipp.Scenario("call.xml", {kCallerEnds}), server, Target(), kCallB));
}

class SippAgainstService : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(m_service.Started());
    for (RawSession* session : {&m_alice, &m_bob, &m_carol})
      ASSERT_TRUE(session->SignedIn());
  }
  std::string Target() const { return "127.0.0.1:" + std::to_string(m_service.VoicePort()); }
  static std::string User(const RawSession& session) {
    return "SEVO_" + std::to_string(session.UserId());
  }
  // SIPp registers the user from the port; true when the server answered as expected.
  bool Register(const RawSession& session, std::uint16_t port, const char* expect = "200",
                const std::string& credential = CredentialOf("demo1234")) {
    return m_sipp.Run(m_sipp.Scenario("register.xml", {{"EXPECT", expect}}), port, Target(),
                      {"-key", "user", User(session), "-au", User(session), "-ap", credential});
  }
  // Bob's engine, registered.
  void RegisterBob() {
    ASSERT_EQ(m_bob_engine.engine->Init(), 0);
    VoiceAccount account;
    account.user = User(m_bob);
    account.credential = CredentialOf("demo1234");
    account.server = Target();
    m_bob_engine.engine->SetAccount(account);
    ASSERT_EQ(m_bob_engine.engine->RegisterUser(), 0);
    ASSERT_TRUE(WaitForEngine(*m_bob_engine.engine,
                              [&] { return m_bob_engine.engine->regState.load() != 0; }));
    ASSERT_EQ(m_bob_engine.engine->regState.load(), 1);
  }

  QTemporaryDir m_dir;
  StandinProcess m_service{m_dir.filePath("directory.db").toStdString()};
  RawSession m_alice{m_service.LoginPort(), "alice@demo.pelquardo"};
  RawSession m_bob{m_service.LoginPort(), "bob@demo.pelquardo"};
  RawSession m_carol{m_service.LoginPort(), "carol@demo.pelquardo"};
  ToneEngine m_bob_engine{m_dir, "bob", 1000.0};
  Sipp m_sipp{m_dir};
};

TEST_F(SippAgainstService, RegisterIsChallengedAndTheDigestChecked) {
  EXPECT_TRUE(Register(m_alice, FreeUdpPort(), "200"));
  EXPECT_TRUE(Register(m_alice, FreeUdpPort(), "403", CredentialOf("wrong")));
}

TEST_F(SippAgainstService, CallIsRoutedToTheCalleeAndEitherSidesByeEndsIt) {
  RegisterBob();
  const std::uint16_t port = FreeUdpPort();
  ASSERT_TRUE(Register(m_alice, port));
  const std::string callee = "0" + User(m_bob);
  // The caller ends the call.
  EXPECT_TRUE(m_sipp.Run(m_sipp.Scenario("call.xml", {kCallerEnds}), port, Target(),
                         {"-s", callee, "-key", "user", User(m_alice)}));
  EXPECT_TRUE(
      WaitForEngine(*m_bob_engine.engine, [&] { return Calls(*m_bob_engine.engine).empty(); }));
  // The callee ends the call.
  const auto sipp = m_sipp.Start(m_sipp.Scenario("call.xml"), port, Target(),
                                 {"-s", callee, "-key", "user", User(m_alice)});
  ASSERT_TRUE(WaitForEngine(*m_bob_engine.engine, [&] {
    return OneConfirmedCall(*m_bob_engine.engine);
  })) << sipp->Log();
  EXPECT_EQ(Calls(*m_bob_engine.engine).front().remoteName, User(m_alice));
  int id = Calls(*m_bob_engine.engine).front().id;
  ASSERT_EQ(m_bob_engine.engine->HangUp(id), 0);
  EXPECT_TRUE(Sipp::Passed(*sipp));
}

TEST_F(SippAgainstService, CancelReachesTheRingingCallee) {
  const std::uint16_t calleePort = FreeUdpPort();
  const std::uint16_t callerPort = FreeUdpPort();
  ASSERT_TRUE(Register(m_carol, calleePort));
  ASSERT_TRUE(Register(m_alice, callerPort));
  const auto callee = m_sipp.Start(m_sipp.Scenario("ringing.xml"), calleePort, "");
  EXPECT_TRUE(m_sipp.Run(m_sipp.Scenario("cancel.xml"), callerPort, Target(),
                         {"-s", "0" + User(m_carol), "-key", "user", User(m_alice)}));
  EXPECT_TRUE(Sipp::Passed(*callee));
}

TEST_F(SippAgainstService, MalformedRequestsLeaveTheServerAnswering) {
  EXPECT_TRUE(m_sipp.Run(m_sipp.Scenario("malformed.xml"), FreeUdpPort(), Target()));
  EXPECT_TRUE(Register(m_alice, FreeUdpPort()));
}

}  // namespace
