// A real SIP user agent (baresip) registered at the stand-in service's voice server calls the
// voice engine and is called by it, a tone crossing each way.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include "BaresipPeer.h"
#include "RawSession.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "ToneFiles.h"
#include "VoiceTestSupport.h"

namespace {

constexpr double kEngineTone = 1000.0;
constexpr double kBaresipTone = 600.0;

// The credential is the password's MD5 as 32 lowercase hex digits. The engine's account and
// baresip's auth_pass both get this form, so neither is handed the password itself.
std::string CredentialOf(const char* password) {
  return QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex().toStdString();
}

// Each test starts with both ends registered at the same voice server, the engine as alice and
// baresip as bob. A fatal failure in SetUp keeps the test body from running, so the tests can take
// both registrations for granted.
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
    // The wait ends at any state but 0, so a refused registration is reported at once by the check
    // for 1 below instead of using up the whole wait.
    ASSERT_TRUE(
        WaitForEngine(*m_engine.engine, [&] { return m_engine.engine->regState.load() != 0; }));
    ASSERT_EQ(m_engine.engine->regState.load(), 1);
    // baresip is bob, answering by itself; it records what it hears into out/.
    const std::string failed = m_baresip.Start(
        m_dir.filePath("baresip"), m_dir.filePath("baresip.log"), Server(),
        "SEVO_" + std::to_string(m_bob.UserId()), CredentialOf("demo1234"), kBaresipTone);
    ASSERT_TRUE(failed.empty()) << failed;
  }
  void TearDown() override {
    // baresip goes before the registrar, which it would otherwise wait for.
    m_baresip.Stop();
  }

  std::string Server() const { return "127.0.0.1:" + std::to_string(m_service.VoicePort()); }
  // What baresip heard in the call that just ended; the recording is then removed.
  std::vector<std::int16_t> TakeBaresipRecording() {
    QDir out(m_baresip.out);
    // One call must leave exactly one decoded recording. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value; the empty result then fails the caller's
    // length check.
    const QStringList decoded = out.entryList({"*-dec.wav"}, QDir::Files);
    EXPECT_EQ(decoded.size(), 1) << decoded.join(' ').toStdString();
    if (decoded.isEmpty()) return {};
    const std::vector<std::int16_t> samples = ReadSamples(out.filePath(decoded.front()));
    // Everything in the folder goes, not just the decoded file, so that a later call would again
    // find a single recording.
    for (const QString& file : out.entryList(QDir::Files))
      out.remove(file);
    return samples;
  }
  // Call this only after the call has ended, since it reads finished recordings. Baresip must have
  // heard at least a second of sound with the engine's tone in it, and the engine must have heard
  // baresip's tone. The last check uses the engine's own tone: a share of 0.01 or more would mean
  // that its sound came back to it.
  void ExpectToneEachWay() {
    const std::vector<std::int16_t> baresipHeard = TakeBaresipRecording();
    EXPECT_GE(baresipHeard.size(), std::size_t(kVoiceSampleRate));
    EXPECT_GT(ToneShare(baresipHeard, kEngineTone), 0.3);
    const std::vector<std::int16_t> engineHeard = ReadSamples(m_engine.output);
    EXPECT_GT(ToneShare(engineHeard, kBaresipTone), 0.3);
    EXPECT_LT(ToneShare(engineHeard, kEngineTone), 0.01);
  }

  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse. The service keeps its database in the folder, the sessions need the service's login
  // port, and the engine works with files in the folder, so the folder must come first and go
  // last.
  QTemporaryDir m_dir;
  StandinProcess m_service{m_dir.filePath("directory.db").toStdString()};
  RawSession m_alice{m_service.LoginPort(), "alice@demo.pelquardo"};
  RawSession m_bob{m_service.LoginPort(), "bob@demo.pelquardo"};
  ToneEngine m_engine{m_dir, "engine", kEngineTone};
  BaresipPeer m_baresip;
};

TEST_F(BaresipInterop, EngineCallsBaresipAndEachHearsTheOther) {
  int id = m_engine.engine->MakeCall("0SEVO_" + std::to_string(m_bob.UserId()), 3);
  ASSERT_GE(id, 0);
  ASSERT_TRUE(WaitForEngine(*m_engine.engine, [&] { return OneConfirmedCall(*m_engine.engine); }));
  // Two seconds of played sound leave a margin over the one second that the recording check asks
  // for.
  ASSERT_TRUE(m_engine.audio->WaitForPlayedSamples(2 * kVoiceSampleRate, kWait));
  ASSERT_EQ(m_engine.engine->HangUp(id), 0);
  // The engine's hang-up has to reach baresip before the recordings are read, so the test waits
  // for baresip's own event of the closed call.
  ASSERT_TRUE(m_baresip.control.WaitFor("CALL_CLOSED")) << m_baresip.process->Log();
  ExpectToneEachWay();
}

// The call runs the other way here, and the test itself never answers for the engine; it only
// waits until the engine has one confirmed call.
TEST_F(BaresipInterop, BaresipCallsTheEngineAndEachHearsTheOther) {
  ASSERT_TRUE(m_baresip.control.Command(
      "dial", "sip:0SEVO_" + std::to_string(m_alice.UserId()) + "@" + Server()));
  ASSERT_TRUE(WaitForEngine(*m_engine.engine, [&] { return OneConfirmedCall(*m_engine.engine); }))
      << m_baresip.process->Log();
  // The caller's name comes without the leading 0 that is put before the user when dialing.
  EXPECT_EQ(Calls(*m_engine.engine).front().remoteName, "SEVO_" + std::to_string(m_bob.UserId()));
  ASSERT_TRUE(m_engine.audio->WaitForPlayedSamples(2 * kVoiceSampleRate, kWait));
  ASSERT_TRUE(m_baresip.control.Command("hangup", ""));
  ASSERT_TRUE(m_baresip.control.WaitFor("CALL_CLOSED")) << m_baresip.process->Log();
  // Baresip hung up, so the engine must drop the call on its own, with no HangUp from the test.
  EXPECT_TRUE(WaitForEngine(*m_engine.engine, [&] { return Calls(*m_engine.engine).empty(); }));
  ExpectToneEachWay();
}

}  // namespace
