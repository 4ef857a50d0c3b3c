// Two voice engines registered at the stand-in service's voice server with the WAV-file
// back-end: calls placed, answered, carrying a tone each way, and ended from either side; and
// calls that do not come through the server, refused.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include "FileAudioBackend.h"
#include "MessageRoutes.h"
#include "RawSession.h"
#include "RecordingWindow.h"
#include "SipVoiceEngine.h"
#include "StandinProcess.h"
#include "TestSupport.h"
#include "ToneFiles.h"
#include "VoiceTestSupport.h"

namespace {

constexpr double kTone = 1000.0;

class TwoEngines : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(m_service.Started());
    ASSERT_TRUE(m_alice.SignedIn());
    ASSERT_TRUE(m_bob.SignedIn());
    ASSERT_TRUE(m_carol.SignedIn());
  }
  void Start(double callerTone, double calleeTone) {
    caller = std::make_unique<ToneEngine>(m_dir, "caller", callerTone);
    callee = std::make_unique<ToneEngine>(m_dir, "callee", calleeTone);
    ASSERT_EQ(caller->engine->Init(), 0);
    ASSERT_EQ(callee->engine->Init(), 0);
    ASSERT_NE(callee->engine->LocalPort(), 0);
    Register(*caller->engine, m_alice);
    Register(*callee->engine, m_bob);
  }
  void Register(SipVoiceEngine& engine, const RawSession& user) {
    VoiceAccount account;
    account.user = User(user);
    account.credential =
        QCryptographicHash::hash("demo1234", QCryptographicHash::Md5).toHex().toStdString();
    account.server = Server();
    engine.SetAccount(account);
    ASSERT_EQ(engine.RegisterUser(), 0);
    ASSERT_TRUE(WaitForEngine(engine, [&] { return engine.regState.load() != 0; }));
    ASSERT_EQ(engine.regState.load(), 1);
  }
  std::string Server() const { return "127.0.0.1:" + std::to_string(m_service.VoicePort()); }
  static std::string User(const RawSession& user) {
    return "SEVO_" + std::to_string(user.UserId());
  }
  // Caller dials callee through the server; both sides end with one established call.
  int Dial() {
    const std::string target = "sip:0" + User(m_bob) + "@" + Server();
    const int id = caller->engine->MakeCall(target, 11);
    EXPECT_GE(id, 0);
    EXPECT_TRUE(WaitForEngine(*caller->engine, [&] { return OneConfirmedCall(*caller->engine); }));
    EXPECT_TRUE(WaitForEngine(*callee->engine, [&] { return OneConfirmedCall(*callee->engine); }));
    return id;
  }

  QTemporaryDir m_dir;
  StandinProcess m_service{m_dir.filePath("directory.db").toStdString()};
  RawSession m_alice{m_service.LoginPort(), "alice@demo.pelquardo"};
  RawSession m_bob{m_service.LoginPort(), "bob@demo.pelquardo"};
  RawSession m_carol{m_service.LoginPort(), "carol@demo.pelquardo"};
  std::unique_ptr<ToneEngine> caller;
  std::unique_ptr<ToneEngine> callee;
};

TEST_F(TwoEngines, ListsNameAndOwnerOfEachSidesCall) {
  Start(0, 0);
  const int id = Dial();
  const VoiceCall placed = Calls(*caller->engine).front();
  EXPECT_EQ(placed.id, id);
  EXPECT_EQ(placed.boundOwner, 11u);
  EXPECT_EQ(placed.remoteName, "0" + User(m_bob));
  // The answering side names the call after the caller's user and binds it on request.
  const VoiceCall answered = Calls(*callee->engine).front();
  EXPECT_EQ(answered.boundOwner, 0u);
  EXPECT_EQ(answered.remoteName, User(m_alice));
  callee->engine->SetCallWnd("someone else", 22);
  EXPECT_EQ(Calls(*callee->engine).front().boundOwner, 0u);
  callee->engine->SetCallWnd(User(m_alice), 22);
  EXPECT_EQ(Calls(*callee->engine).front().boundOwner, 22u);
}

// The window thread learns of changes by posted messages: here the call list's.
TEST_F(TwoEngines, PostsCallListChangesToTheNotifyWindow) {
  Start(0, 0);
  ScopedMainWindow main;
  std::vector<WPARAM> posted;
  MessageRouteSet routes;
  routes.On(kMsgVoiceEngineChanged, [&](WPARAM what, LPARAM) { posted.push_back(what); });
  callee->engine->SetNotifyWindow(main.handle());
  int id = Dial();
  EXPECT_TRUE(WaitUntil([&] { return !posted.empty(); }));
  EXPECT_EQ(std::count(posted.begin(), posted.end(), WPARAM(1)), 0);
  posted.clear();
  ASSERT_EQ(caller->engine->HangUp(id), 0);
  EXPECT_TRUE(WaitUntil([&] { return Calls(*callee->engine).empty() && !posted.empty(); }));
  EXPECT_EQ(posted, std::vector<WPARAM>{2});
}

// Each way in turn: the side that plays the tone is heard by the other, and nothing of it
// comes back to itself.
TEST_F(TwoEngines, ToneCrossesEachWay) {
  for (const bool callerTalks : {true, false}) {
    SCOPED_TRACE(callerTalks ? "caller talks" : "callee talks");
    Start(callerTalks ? kTone : 0, callerTalks ? 0 : kTone);
    int id = Dial();
    ToneEngine& talker = callerTalks ? *caller : *callee;
    ToneEngine& listener = callerTalks ? *callee : *caller;
    // Two seconds of what the talker sent.
    ASSERT_TRUE(listener.audio->WaitForPlayedSamples(2 * kVoiceSampleRate, kWait));
    ASSERT_EQ(caller->engine->HangUp(id), 0);
    ASSERT_TRUE(WaitForEngine(*callee->engine, [&] { return Calls(*callee->engine).empty(); }));
    const std::vector<std::int16_t> heard = ReadSamples(listener.output);
    ASSERT_GE(heard.size(), 2 * kVoiceSampleRate);
    EXPECT_GT(ToneShare(heard, kTone), 0.5);
    EXPECT_LT(ToneShare(heard, 1500.0), 0.01);
    EXPECT_LT(ToneShare(ReadSamples(talker.output), kTone), 0.01);
  }
}

// A level of 0 silences the call, the caller's microphone or the callee's speaker; back at 1
// the tone is heard again.
TEST_F(TwoEngines, LevelsSilenceAndRestoreTheCall) {
  for (const bool microphone : {true, false}) {
    SCOPED_TRACE(microphone ? "caller's microphone" : "callee's speaker");
    Start(kTone, 0);
    Dial();
    SipVoiceEngine& side = microphone ? *caller->engine : *callee->engine;
    int id = Calls(side).front().id;
    const auto setLevel = [&](float level) {
      if (microphone)
        side.MuteMicrophoneForCall(id, level);
      else
        side.MuteSoundForCall(id, level);
    };
    // The last of two seconds of what the callee plays after the change.
    const auto lastSecondHeard = [&] {
      const std::uint64_t before = callee->audio->PlayedSamples();
      EXPECT_TRUE(callee->audio->WaitForPlayedSamples(before + 2 * kVoiceSampleRate, kWait));
      const std::vector<std::int16_t> heard = ReadSamples(callee->output);
      if (heard.size() < before + 2 * kVoiceSampleRate) return std::vector<std::int16_t>{};
      return std::vector<std::int16_t>(heard.end() - kVoiceSampleRate, heard.end());
    };
    setLevel(0.0f);
    const std::vector<std::int16_t> muted = lastSecondHeard();
    ASSERT_FALSE(muted.empty());
    EXPECT_LT(ToneShare(muted, kTone), 0.01);
    setLevel(1.0f);
    EXPECT_GT(ToneShare(lastSecondHeard(), kTone), 0.5);
  }
}

TEST_F(TwoEngines, HangUpFromEitherSideEndsBothCalls) {
  for (const bool callerHangsUp : {true, false}) {
    SCOPED_TRACE(callerHangsUp ? "caller hangs up" : "callee hangs up");
    Start(0, 0);
    Dial();
    SipVoiceEngine& ending = callerHangsUp ? *caller->engine : *callee->engine;
    SipVoiceEngine& other = callerHangsUp ? *callee->engine : *caller->engine;
    int id = Calls(ending).front().id;
    ASSERT_EQ(ending.HangUp(id), 0);
    EXPECT_TRUE(Calls(ending).empty());
    EXPECT_TRUE(WaitForEngine(other, [&] { return Calls(other).empty(); }));
    // A call hung up once is gone.
    EXPECT_EQ(ending.HangUp(id), -1);
  }
}

TEST_F(TwoEngines, DestroyEndsThePeersCallAndInitStartsAgain) {
  Start(0, 0);
  Dial();
  caller->engine->Destroy();
  EXPECT_TRUE(Calls(*caller->engine).empty());
  EXPECT_TRUE(WaitForEngine(*callee->engine, [&] { return Calls(*callee->engine).empty(); }));
  ASSERT_EQ(caller->engine->Init(), 0);
  Register(*caller->engine, m_alice);
  Dial();
}

// A call straight to an engine's SIP port, not through the voice server it registered with, is
// refused and never reaches its call list: from an engine that never registered, and from one
// registered at the same server.
TEST_F(TwoEngines, CallsThatDoNotComeThroughTheServerAreRefused) {
  Start(0, 0);
  for (const bool registered : {false, true}) {
    SCOPED_TRACE(registered ? "registered caller" : "caller without a registration");
    ToneEngine stranger(m_dir, "stranger", kTone);
    ASSERT_EQ(stranger.engine->Init(), 0);
    if (registered) Register(*stranger.engine, m_carol);
    const std::uint64_t calleeSeen = callee->engine->ChangeCount();
    const std::string direct =
        "sip:" + User(m_bob) + "@127.0.0.1:" + std::to_string(callee->engine->LocalPort());
    ASSERT_GE(stranger.engine->MakeCall(direct, 3), 0);
    // The refusal ends the stranger's call.
    EXPECT_TRUE(WaitForEngine(*stranger.engine, [&] { return Calls(*stranger.engine).empty(); }));
    EXPECT_TRUE(Calls(*callee->engine).empty());
    EXPECT_EQ(callee->engine->ChangeCount(), calleeSeen);
  }
  // The server's calls are still answered.
  Dial();
}

TEST(SipVoiceEngine, RefusesWhatItCannotDoBeforeInitOrWithoutAServer) {
  SipVoiceEngine engine(std::make_unique<FileAudioBackend>(QString(), QString()),
                        SipEngineOptions{"127.0.0.1", 0, 3600});
  EXPECT_EQ(engine.MakeCall("sip:b@127.0.0.1:5060", 1), -1);
  EXPECT_EQ(engine.RegisterUser(), -1);
  ASSERT_EQ(engine.Init(), 0);
  // A user name needs the account's server; an account without one cannot register.
  EXPECT_EQ(engine.MakeCall("SEVO_7", 1), -1);
  VoiceAccount account;
  account.user = "SEVO_5";
  account.credential = "secret";
  engine.SetAccount(account);
  EXPECT_EQ(engine.RegisterUser(), -1);
  int unknown = 42;
  EXPECT_EQ(engine.HangUp(unknown), -1);
}

}  // namespace
