// A real SIP user agent (baresip) registered at the stand-in service's voice server calls the
// voice engine and is called by it, a tone crossing each way.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "PeerProcess.h"
#include "RawSession.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "ToneFiles.h"
#include "VoiceTestSupport.h"

namespace {

constexpr double kEngineTone = 1000.0;
constexpr double kBaresipTone = 600.0;
constexpr int kEventWaitMs = 15000;

std::string CredentialOf(const char* password) {
  return QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex().toStdString();
}

// Whether a TCP port of 127.0.0.1 was free a moment ago.
bool TcpFree(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool free =
      fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  return free;
}

// baresip's control connection (ctrl_tcp): netstrings of JSON both ways.
class BaresipControl {
 public:
  ~BaresipControl() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // Connects once baresip listens, within the time.
  bool Connect(std::uint16_t port, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(port);
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
      ::close(m_fd);
      m_fd = -1;
      // The program is still starting: wait for it to exist a little longer.
      ::poll(nullptr, 0, 20);
    }
    return false;
  }
  bool Command(const std::string& command, const std::string& params) {
    const std::string json =
        R"({"command":")" + command + R"(","params":")" + params + R"(","token":"t"})";
    const std::string packet = std::to_string(json.size()) + ":" + json + ",";
    return ::send(m_fd, packet.data(), packet.size(), MSG_NOSIGNAL) == ssize_t(packet.size());
  }
  // Reads events until one holds the text; false when the time ran out first.
  bool WaitFor(const std::string& text, int timeoutMs = kEventWaitMs) {
    return Next(text, timeoutMs).has_value();
  }
  // Asks for the registrations until the account is registered (the event of it may have come
  // before the connection).
  bool WaitForRegistration() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!Command("reginfo", "")) return false;
      const std::optional<std::string> answer = Next("\"response\"", kEventWaitMs);
      if (!answer) return false;
      // A registered account is listed with a green "OK".
      if (answer->find("mOK") != std::string::npos) return true;
      // Not yet: the next answer comes after the next exchange with the registrar.
      if (!WaitFor("REGISTER_OK", 500) && std::chrono::steady_clock::now() >= deadline) break;
    }
    return false;
  }
  // The next message that holds the text.
  std::optional<std::string> Next(const std::string& text, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
      for (std::size_t colon; (colon = m_input.find(':')) != std::string::npos;) {
        const std::size_t length = std::stoul(m_input.substr(0, colon));
        if (m_input.size() < colon + 1 + length + 1) break;
        const std::string message = m_input.substr(colon + 1, length);
        m_input.erase(0, colon + 1 + length + 1);
        if (message.find(text) != std::string::npos) return message;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd readable{m_fd, POLLIN, 0};
      if (::poll(&readable, 1, int(left.count())) != 1) return std::nullopt;
      char buffer[4096];
      const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (got <= 0) return std::nullopt;
      m_input.append(buffer, std::size_t(got));
    }
  }

 private:
  int m_fd = -1;
  std::string m_input;
};

class BaresipInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(m_service.Started());
    ASSERT_TRUE(m_alice.SignedIn() && m_bob.SignedIn());
    // The engine is alice.
    ASSERT_EQ(m_engine.engine->Init(), 0);
    VoiceAccount account;
    account.user = "SEVO_" + std::to_string(m_alice.UserId());
    account.credential = CredentialOf("demo1234");
    account.server = Server();
    m_engine.engine->SetAccount(account);
    ASSERT_EQ(m_engine.engine->RegisterUser(), 0);
    ASSERT_TRUE(
        WaitForEngine(*m_engine.engine, [&] { return m_engine.engine->regState.load() != 0; }));
    ASSERT_EQ(m_engine.engine->regState.load(), 1);
    // baresip is bob, answering by itself; it records what it hears into out/.
    const QString folder = m_dir.filePath("baresip");
    ASSERT_TRUE(QDir().mkpath(folder + "/out"));
    ASSERT_TRUE(WriteToneFile(folder + "/in.wav", kBaresipTone, 30.0));
    // baresip takes UDP and TCP on its SIP port and TCP (TLS) on the port above.
    std::uint16_t sipPort = 0;
    do {
      sipPort = FreeUdpPort();
    } while (!TcpFree(sipPort) || !TcpFree(std::uint16_t(sipPort + 1)));
    std::uint16_t controlPort = 0;
    do {
      controlPort = FreePort();
    } while (controlPort == sipPort || controlPort == sipPort + 1);
    const QByteArray config = QString(R"(poll_method epoll
sip_listen 127.0.0.1:%1
net_interface 127.0.0.1
audio_source aufile,%2/in.wav
audio_player aubridge,sink
audio_alert aubridge,sink
audio_buffer 20-160
jitter_buffer_delay 1-3
rtp_ports 20000-40000
rtcp_mux no
module_path /usr/lib/baresip/modules
module g711.so
module aufile.so
module aubridge.so
module sndfile.so
module ctrl_tcp.so
module_tmp account.so
module_app menu.so
ctrl_tcp_listen 127.0.0.1:%3
snd_path %2/out
)")
                                  .arg(sipPort)
                                  .arg(folder)
                                  .arg(controlPort)
                                  .toUtf8();
    ASSERT_TRUE(WriteFileBytes(folder + "/config", config));
    const std::string accounts = "<sip:SEVO_" + std::to_string(m_bob.UserId()) + "@" + Server() +
                                 ">;auth_pass=" + CredentialOf("demo1234") +
                                 ";regint=60;answermode=auto;audio_codecs=pcmu\n";
    ASSERT_TRUE(WriteFileBytes(folder + "/accounts", QByteArray::fromStdString(accounts)));
    m_out = folder + "/out";
    m_baresip = std::make_unique<PeerProcess>(
        std::vector<std::string>{"/usr/bin/baresip", "-4", "-f", folder.toStdString()},
        m_dir.filePath("baresip.log"));
    ASSERT_TRUE(m_baresip->Started());
    ASSERT_TRUE(m_control.Connect(controlPort, kEventWaitMs)) << m_baresip->Log();
    ASSERT_TRUE(m_control.WaitForRegistration()) << m_baresip->Log();
  }
  void TearDown() override {
    // baresip goes before the registrar, which it would otherwise wait for.
    m_baresip.reset();
  }

  std::string Server() const { return "127.0.0.1:" + std::to_string(m_service.VoicePort()); }
  // What baresip heard in the call that just ended; the recording is then removed.
  std::vector<std::int16_t> TakeBaresipRecording() {
    QDir out(m_out);
    const QStringList decoded = out.entryList({"*-dec.wav"}, QDir::Files);
    EXPECT_EQ(decoded.size(), 1) << decoded.join(' ').toStdString();
    if (decoded.isEmpty()) return {};
    const std::vector<std::int16_t> samples = ReadSamples(out.filePath(decoded.front()));
    for (const QString& file : out.entryList(QDir::Files))
      out.remove(file);
    return samples;
  }
  void ExpectToneEachWay() {
    const std::vector<std::int16_t> baresipHeard = TakeBaresipRecording();
    EXPECT_GE(baresipHeard.size(), std::size_t(kVoiceSampleRate));
    EXPECT_GT(ToneShare(baresipHeard, kEngineTone), 0.3);
    const std::vector<std::int16_t> engineHeard = ReadSamples(m_engine.output);
    EXPECT_GT(ToneShare(engineHeard, kBaresipTone), 0.3);
    EXPECT_LT(ToneShare(engineHeard, kEngineTone), 0.01);
  }

  QTemporaryDir m_dir;
  StandinProcess m_service{m_dir.filePath("directory.db").toStdString()};
  RawSession m_alice{m_service.LoginPort(), "alice@demo.pelquardo"};
  RawSession m_bob{m_service.LoginPort(), "bob@demo.pelquardo"};
  ToneEngine m_engine{m_dir, "engine", kEngineTone};
  std::unique_ptr<PeerProcess> m_baresip;
  BaresipControl m_control;
  QString m_out;
};

TEST_F(BaresipInterop, EngineCallsBaresipAndEachHearsTheOther) {
  int id = m_engine.engine->MakeCall("0SEVO_" + std::to_string(m_bob.UserId()), 3);
  ASSERT_GE(id, 0);
  ASSERT_TRUE(WaitForEngine(*m_engine.engine, [&] { return OneConfirmedCall(*m_engine.engine); }));
  ASSERT_TRUE(m_engine.audio->WaitForPlayedSamples(2 * kVoiceSampleRate, kWait));
  ASSERT_EQ(m_engine.engine->HangUp(id), 0);
  ASSERT_TRUE(m_control.WaitFor("CALL_CLOSED")) << m_baresip->Log();
  ExpectToneEachWay();
}

TEST_F(BaresipInterop, BaresipCallsTheEngineAndEachHearsTheOther) {
  ASSERT_TRUE(
      m_control.Command("dial", "sip:0SEVO_" + std::to_string(m_alice.UserId()) + "@" + Server()));
  ASSERT_TRUE(WaitForEngine(*m_engine.engine, [&] { return OneConfirmedCall(*m_engine.engine); }))
      << m_baresip->Log();
  EXPECT_EQ(Calls(*m_engine.engine).front().remoteName, "SEVO_" + std::to_string(m_bob.UserId()));
  ASSERT_TRUE(m_engine.audio->WaitForPlayedSamples(2 * kVoiceSampleRate, kWait));
  ASSERT_TRUE(m_control.Command("hangup", ""));
  ASSERT_TRUE(m_control.WaitFor("CALL_CLOSED")) << m_baresip->Log();
  EXPECT_TRUE(WaitForEngine(*m_engine.engine, [&] { return Calls(*m_engine.engine).empty(); }));
  ExpectToneEachWay();
}

}  // namespace
