// SIPp's scenarios (tests/voice/sipp) against the voice engine and against the stand-in
// service's voice server: REGISTER with a digest challenge, an INVITE answered, CANCEL, BYE
// from each side and malformed requests.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <thread>

#include "PeerProcess.h"
#include "RawSession.h"
#include "StandinProcess.h"
#include "TestSupport.h"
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

class SippAgainstEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_EQ(m_engine.engine->Init(), 0);
  }
  std::string Target() const { return "127.0.0.1:" + std::to_string(m_engine.engine->LocalPort()); }

  QTemporaryDir m_dir;
  ToneEngine m_engine{m_dir, "engine", 1000.0};
  Sipp m_sipp{m_dir};
};

TEST_F(SippAgainstEngine, InviteIsAnsweredAndTheCallersByeEndsIt) {
  EXPECT_TRUE(m_sipp.Run(m_sipp.Scenario("call.xml", {kCallerEnds}), FreeUdpPort(), Target(),
                         {"-s", "b", "-key", "user", "sipp"}));
  EXPECT_TRUE(WaitForEngine(*m_engine.engine, [&] { return Calls(*m_engine.engine).empty(); }));
}

TEST_F(SippAgainstEngine, EnginesByeEndsTheCall) {
  const auto sipp = m_sipp.Start(m_sipp.Scenario("call.xml"), FreeUdpPort(), Target(),
                                 {"-s", "b", "-key", "user", "sipp"});
  ASSERT_TRUE(WaitForEngine(*m_engine.engine, [&] { return OneConfirmedCall(*m_engine.engine); }))
      << sipp->Log();
  EXPECT_EQ(Calls(*m_engine.engine).front().remoteName, "sipp");
  int id = Calls(*m_engine.engine).front().id;
  ASSERT_EQ(m_engine.engine->HangUp(id), 0);
  EXPECT_TRUE(Sipp::Passed(*sipp));
}

TEST_F(SippAgainstEngine, RegistrationAnswersTheDigestChallenge) {
  const struct {
    const char* credential;
    int state;
  } cases[] = {{"secret", 1}, {"not the secret", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.credential);
    const std::uint16_t port = FreeUdpPort();
    const auto registrar = m_sipp.Start(m_sipp.Scenario("registrar.xml"), port, "",
                                        {"-key", "user", "alice", "-key", "secret", "secret"});
    VoiceAccount account;
    account.user = "alice";
    account.credential = c.credential;
    account.server = "127.0.0.1:" + std::to_string(port);
    m_engine.engine->SetAccount(account);
    // SIPp binds its port when it starts; the engine's REGISTER is resent until it is there.
    ASSERT_EQ(m_engine.engine->RegisterUser(), 0);
    EXPECT_TRUE(
        WaitForEngine(*m_engine.engine, [&] { return m_engine.engine->regState.load() != 0; }));
    EXPECT_EQ(m_engine.engine->regState.load(), c.state);
    EXPECT_TRUE(Sipp::Passed(*registrar));
    m_engine.engine->Unregister();
  }
}

TEST_F(SippAgainstEngine, MalformedRequestsLeaveTheEngineAnswering) {
  EXPECT_TRUE(m_sipp.Run(m_sipp.Scenario("malformed.xml"), FreeUdpPort(), Target()));
  EXPECT_TRUE(Calls(*m_engine.engine).empty());
  EXPECT_TRUE(m_sipp.Run(m_sipp.Scenario("call.xml", {kCallerEnds}), FreeUdpPort(), Target(),
                         {"-s", "b", "-key", "user", "sipp"}));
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
