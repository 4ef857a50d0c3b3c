// Voice engines registered at the stand-in service's voice server: the digest check against
// the secrets of signed-in users, calls routed between users with the media relayed, and a
// meeting whose members hear the others.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include "FileAudioBackend.h"
#include "RawSession.h"
#include "SipVoiceEngine.h"
#include "StandinProcess.h"
#include "ToneFiles.h"
#include "VoiceTestSupport.h"

namespace {

// In hertz. A 20 ms frame holds 12 whole cycles of the one and 20 of the other, so over whole
// frames neither tone leaks into the other's share.
constexpr double kLow = 600.0;
constexpr double kHigh = 1000.0;

// The account's credential is this hex hash of the password, not the password itself.
std::string CredentialOf(const char* password) {
  return QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex().toStdString();
}

class VoiceServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(m_service.Started());
    // The voice server checks digests against signed-in users, so the sessions come before any
    // registration.
    for (RawSession* session : {&m_alice, &m_bob, &m_carol})
      ASSERT_TRUE(session->SignedIn());
  }

  // An engine with its WAV files, registered (or not) as the user with the credential.
  std::unique_ptr<ToneEngine> Engine(const QString& name, double tone) {
    // Only built here: the test calls Init on the engine before it registers or calls.
    return std::make_unique<ToneEngine>(m_dir, name, tone);
  }
  VoiceAccount Account(std::uint32_t userId, const std::string& credential) const {
    VoiceAccount account;
    account.user = "SEVO_" + std::to_string(userId);
    account.credential = credential;
    account.server = "127.0.0.1:" + std::to_string(m_service.VoicePort());
    return account;
  }
  // Registers and waits for the state to leave 0; the state reached.
  int Register(ToneEngine& side, std::uint32_t userId, const std::string& credential) {
    // The account has to be set first, since RegisterUser takes no arguments.
    side.engine->SetAccount(Account(userId, credential));
    EXPECT_EQ(side.engine->RegisterUser(), 0);
    // A zero from RegisterUser is not yet the server's answer. That arrives later in regState: 1
    // for accepted, 2 for refused. On a timeout the state is still 0, which fails the caller's
    // comparison too.
    EXPECT_TRUE(WaitForEngine(*side.engine, [&] { return side.engine->regState.load() != 0; }));
    return side.engine->regState.load();
  }

  // The order of these members matters: the service needs the folder for its database, and the
  // sessions need the service's login port. Destruction runs the other way, so the sessions go
  // before the service and the folder last.
  QTemporaryDir m_dir;
  StandinProcess m_service{m_dir.filePath("directory.db").toStdString()};
  RawSession m_alice{m_service.LoginPort(), "alice@demo.pelquardo"};
  RawSession m_bob{m_service.LoginPort(), "bob@demo.pelquardo"};
  RawSession m_carol{m_service.LoginPort(), "carol@demo.pelquardo"};
  const std::string m_right = CredentialOf("demo1234");
};

TEST_F(VoiceServerTest, RegistrationNeedsTheSignedInUsersCredential) {
  const struct {
    const char* what;
    std::uint32_t userId;
    std::string credential;
    int state;
  } cases[] = {
      {"right credential", m_alice.UserId(), m_right, 1},
      {"wrong credential", m_bob.UserId(), CredentialOf("demo12345"), 2},
      {"user without a session", 1005, m_right, 2},
  };
  // A new engine for each case, so that no earlier answer is left in regState for Register to
  // return at once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto side = Engine(c.what, 0);
    ASSERT_EQ(side->engine->Init(), 0);
    EXPECT_EQ(Register(*side, c.userId, c.credential), c.state);
    // The account id follows the state: 0 once registered, -1 after a refusal.
    EXPECT_EQ(side->engine->accountId.load(), c.state == 1 ? 0 : -1);
  }
}

// A registration that the server refuses at its refresh (the user signed out) is lost: state 2.
TEST_F(VoiceServerTest, RegistrationIsLostWhenTheUserSignsOut) {
  ToneEngine side(m_dir, "leaving", 0);
  // Replaces the engine before Init, to run this test with options of its own.
  side.engine =
      std::make_unique<SipVoiceEngine>(std::make_unique<FileAudioBackend>(QString(), QString()),
                                       SipEngineOptions{"127.0.0.1", 0, 2});
  ASSERT_EQ(side.engine->Init(), 0);
  ASSERT_EQ(Register(side, m_carol.UserId(), m_right), 1);
  m_carol.Logoff();
  // The state is already 1 here, so waiting for it to leave 0, as Register does, would end at
  // once.
  EXPECT_TRUE(WaitForEngine(*side.engine, [&] { return side.engine->regState.load() == 2; }));
  EXPECT_EQ(side.engine->accountId.load(), -1);
}

// Each user plays a tone of its own; each hears the other's and not its own.
TEST_F(VoiceServerTest, CallThroughTheServerCarriesEachSidesTone) {
  // Both forms of the number, with and without the leading 0, have to reach Bob.
  for (const char* target : {"0SEVO_", "SEVO_"}) {
    SCOPED_TRACE(target);
    auto alice = Engine("alice", kLow);
    auto bob = Engine("bob", kHigh);
    ASSERT_EQ(alice->engine->Init(), 0);
    ASSERT_EQ(bob->engine->Init(), 0);
    ASSERT_EQ(Register(*alice, m_alice.UserId(), m_right), 1);
    ASSERT_EQ(Register(*bob, m_bob.UserId(), m_right), 1);
    int id = alice->engine->MakeCall(target + std::to_string(m_bob.UserId()), 5);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(WaitForEngine(*alice->engine, [&] { return OneConfirmedCall(*alice->engine); }));
    // Each side confirms on its own, so both are awaited before Bob's list is read and the audio
    // counted.
    ASSERT_TRUE(WaitForEngine(*bob->engine, [&] { return OneConfirmedCall(*bob->engine); }));
    EXPECT_EQ(Calls(*bob->engine).front().remoteName, "SEVO_" + std::to_string(m_alice.UserId()));
    // Two seconds of sound, 16000 samples, on each side before the hang-up.
    ASSERT_TRUE(alice->audio->WaitForPlayedSamples(2 * kVoiceSampleRate, kWait));
    ASSERT_TRUE(bob->audio->WaitForPlayedSamples(2 * kVoiceSampleRate, kWait));
    ASSERT_EQ(alice->engine->HangUp(id), 0);
    ASSERT_TRUE(WaitForEngine(*bob->engine, [&] { return Calls(*bob->engine).empty(); }));
    const std::vector<std::int16_t> aliceHeard = ReadSamples(alice->output);
    const std::vector<std::int16_t> bobHeard = ReadSamples(bob->output);
    // Silence around the tone lowers the share: a tone filling 8000 of 16000 samples scores about
    // 0.5, not 1. The bound of 0.4 leaves room for the start of the call.
    EXPECT_GT(ToneShare(aliceHeard, kHigh), 0.4);
    EXPECT_LT(ToneShare(aliceHeard, kLow), 0.01);
    EXPECT_GT(ToneShare(bobHeard, kLow), 0.4);
    EXPECT_LT(ToneShare(bobHeard, kHigh), 0.01);
  }
}

TEST_F(VoiceServerTest, EitherSidesHangUpEndsTheCallOnBoth) {
  for (const bool callerEnds : {true, false}) {
    SCOPED_TRACE(callerEnds ? "caller ends" : "callee ends");
    auto alice = Engine("alice", 0);
    auto bob = Engine("bob", 0);
    ASSERT_EQ(alice->engine->Init(), 0);
    ASSERT_EQ(bob->engine->Init(), 0);
    ASSERT_EQ(Register(*alice, m_alice.UserId(), m_right), 1);
    ASSERT_EQ(Register(*bob, m_bob.UserId(), m_right), 1);
    ASSERT_GE(alice->engine->MakeCall("0SEVO_" + std::to_string(m_bob.UserId()), 5), 0);
    ASSERT_TRUE(WaitForEngine(*alice->engine, [&] { return OneConfirmedCall(*alice->engine); }));
    ASSERT_TRUE(WaitForEngine(*bob->engine, [&] { return OneConfirmedCall(*bob->engine); }));
    SipVoiceEngine& ending = callerEnds ? *alice->engine : *bob->engine;
    SipVoiceEngine& other = callerEnds ? *bob->engine : *alice->engine;
    // The id comes from the ending engine's own list, because MakeCall gave one to the caller
    // only.
    int id = Calls(ending).front().id;
    ASSERT_EQ(ending.HangUp(id), 0);
    EXPECT_TRUE(WaitForEngine(other, [&] { return Calls(other).empty(); }));
  }
}

TEST_F(VoiceServerTest, CallsToAbsentOrUnregisteredUsersEnd) {
  auto alice = Engine("alice", 0);
  ASSERT_EQ(alice->engine->Init(), 0);
  ASSERT_EQ(Register(*alice, m_alice.UserId(), m_right), 1);
  // Bob is signed in but not registered.
  ASSERT_GE(alice->engine->MakeCall("0SEVO_" + std::to_string(m_bob.UserId()), 5), 0);
  // MakeCall succeeds although the call cannot be completed; the failure shows later, when the
  // call leaves the list.
  EXPECT_TRUE(WaitForEngine(*alice->engine, [&] { return Calls(*alice->engine).empty(); }));
  // A caller that never registered is refused.
  auto stranger = Engine("stranger", 0);
  ASSERT_EQ(stranger->engine->Init(), 0);
  // The credential is Carol's right one, and she is signed in. Only RegisterUser is left out, so
  // the missing registration is what the server refuses.
  stranger->engine->SetAccount(Account(m_carol.UserId(), m_right));
  ASSERT_GE(stranger->engine->MakeCall("0SEVO_" + std::to_string(m_alice.UserId()), 5), 0);
  EXPECT_TRUE(WaitForEngine(*stranger->engine, [&] { return Calls(*stranger->engine).empty(); }));
  // Alice is registered and could have been rung, so her empty list shows that the stranger's call
  // did not stay with her.
  EXPECT_TRUE(Calls(*alice->engine).empty());
}

// The host plays a tone: both members hear it, the host hears nothing of it back.
TEST_F(VoiceServerTest, MeetingMembersHearTheHostAndTheHostNotItself) {
  auto host = Engine("host", kHigh);
  auto bob = Engine("bob", 0);
  auto carol = Engine("carol", 0);
  const std::pair<ToneEngine*, std::uint32_t> members[] = {
      {host.get(), m_alice.UserId()}, {bob.get(), m_bob.UserId()}, {carol.get(), m_carol.UserId()}};
  // The members join one after another, each confirmed before the next one calls the same meeting
  // number.
  for (const auto& [side, userId] : members) {
    ASSERT_EQ(side->engine->Init(), 0);
    ASSERT_EQ(Register(*side, userId, m_right), 1);
    ASSERT_GE(side->engine->MakeCall("00SEVO_77", 9), 0);
    ASSERT_TRUE(WaitForEngine(*side->engine, [&] { return OneConfirmedCall(*side->engine); }));
  }
  for (ToneEngine* member : {bob.get(), carol.get()})
    ASSERT_TRUE(member->audio->WaitForPlayedSamples(2 * kVoiceSampleRate, kWait));
  // The host's recording needs its two seconds as well, or the check that it lacks the tone would
  // say little.
  ASSERT_TRUE(host->audio->WaitForPlayedSamples(2 * kVoiceSampleRate, kWait));
  // The engines are shut down before their recordings are read.
  for (const auto& [side, userId] : members)
    side->engine->Destroy();
  EXPECT_GT(ToneShare(ReadSamples(bob->output), kHigh), 0.4);
  EXPECT_GT(ToneShare(ReadSamples(carol->output), kHigh), 0.4);
  // Bob and Carol were given no tone, so any of this frequency here would be the host's own coming
  // back.
  EXPECT_LT(ToneShare(ReadSamples(host->output), kHigh), 0.01);
}

}  // namespace
