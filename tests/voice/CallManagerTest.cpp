// The call manager over a scripted voice library: the library started and registered without
// the window thread waiting, the call list bound to the panels' records and watched (codes 1,
// 4 and 5 on an injected clock), hang-up, levels, devices and their settings.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <optional>

#include "PjsuaCallManager.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "RecordingWindow.h"
#include "ScriptedVoiceLibrary.h"
#include "SipVoiceEngine.h"
#include "TestSupport.h"

namespace {

class CallManager : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    panel.Accept(kMsgVoiceCallState, [](RecordedMessage&, WPARAM, LPARAM) {});
    other.Accept(kMsgVoiceCallState, [](RecordedMessage&, WPARAM, LPARAM) {});
  }
  void Make() {
    PjsuaCallManager::Options options;
    options.now = [this] { return now; };
    options.settingsFile = [this] { return Settings(); };
    manager = std::make_unique<PjsuaCallManager>(std::make_unique<ScriptedLibrary>(script),
                                                 std::move(options));
  }
  QString Settings() const { return m_dir.filePath("setup.ini"); }
  // Registers and waits for the outcome; the result given to the caller.
  int Register() {
    std::optional<int> result;
    manager->Register("SEVO_1001", "digest", "127.0.0.1:5060", [&](int r) { result = r; });
    EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }));
    return result.value_or(-2);
  }
  // The codes the window got since the last look.
  std::vector<WPARAM> Codes(CRecordingWindow& window) {
    EXPECT_TRUE(DrainPostQueue());
    QCoreApplication::processEvents();
    std::vector<WPARAM> codes;
    for (const RecordedMessage& m : window.Messages())
      if (m.message == kMsgVoiceCallState) codes.push_back(m.wParam);
    window.Clear();
    return codes;
  }
  HWND Panel() const { return panel.GetSafeHwnd(); }
  VoiceCall& Call(std::size_t i) { return *std::next(script.calls.begin(), static_cast<long>(i)); }

  QTemporaryDir m_dir;
  ScopedMainWindow m_main;
  CRecordingWindow panel;
  CRecordingWindow other;
  Script script;
  std::int64_t now = 1'700'000'000;
  std::unique_ptr<PjsuaCallManager> manager;
};

// The window thread goes on while the library starts: the registration is asked for at once
// and answered once the starting thread reported.
TEST_F(CallManager, StartsAndRegistersWithoutTheWindowThreadWaiting) {
  script.holdInit = true;
  Make();
  std::optional<int> result;
  manager->Register("SEVO_1001", "digest", "127.0.0.1:5060", [&](int r) { result = r; });
  EXPECT_FALSE(result.has_value());
  EXPECT_FALSE(manager->Initialised());
  {
    std::lock_guard guard(script.lock);
    script.holdInit = false;
  }
  script.opened.notify_all();
  ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, 0);
  EXPECT_TRUE(manager->IsRegistered());
  EXPECT_EQ(script.account.user, "SEVO_1001");
  EXPECT_EQ(script.account.credential, "digest");
  EXPECT_EQ(script.account.server, "127.0.0.1:5060");
  EXPECT_EQ(script.account.number1, 8);
  // Registered and the state still 1: the account id at once, no second registration.
  std::optional<int> again;
  manager->Register("SEVO_1001", "digest", "127.0.0.1:5060", [&](int r) { again = r; });
  EXPECT_EQ(again, 0);
  EXPECT_EQ(script.registers, 1);
}

// Refused (2), started but never answered within the wait, and a library that fails to start
// once before it starts: the caller hears -1, -1 and then the registration.
TEST_F(CallManager, ReportsRegistrationOutcomes) {
  struct Case {
    const char* name;
    std::int32_t outcome;
    int initFailures;
    int result;
  };
  for (const Case& c : {Case{"refused", 2, 0, -1}, Case{"never answered", 0, 0, -1},
                        Case{"start retried", 1, 1, 0}}) {
    SCOPED_TRACE(c.name);
    script.outcome = c.outcome;
    script.initFailures = c.initFailures;
    script.inits = 0;
    Make();
    EXPECT_EQ(Register(), c.result);
    EXPECT_EQ(manager->IsRegistered(), c.result == 0);
    EXPECT_EQ(script.inits.load(), c.initFailures + 1);
    manager.reset();
  }
}

// A registration found lost at the next Register is redone from the library's start.
TEST_F(CallManager, RedoesALostRegistrationFromTheStart) {
  Make();
  ASSERT_EQ(Register(), 0);
  script.state = 2;
  EXPECT_EQ(Register(), 0);
  EXPECT_EQ(script.unregisters, 1);
  EXPECT_EQ(script.destroys, 1);
  EXPECT_EQ(script.inits.load(), 2);
  EXPECT_EQ(script.registers, 2);

  // While the library starts again on its thread, the watch and the levels leave it alone.
  manager->AddExpectedCall(Panel(), "7");
  script.calls = {{3, 0, "SEVO_7", true}};
  manager->PollCalls();
  ASSERT_EQ(manager->Records()[0].callId, 3);
  const int reads = script.listReads;
  script.state = 2;
  script.holdInit = true;
  std::optional<int> result;
  manager->Register("SEVO_1001", "digest", "127.0.0.1:5060", [&](int r) { result = r; });
  manager->PollCalls();
  EXPECT_FALSE(manager->SetMicLevel(Panel(), 50));
  EXPECT_EQ(script.listReads, reads);
  EXPECT_TRUE(script.mic.empty());
  {
    std::lock_guard guard(script.lock);
    script.holdInit = false;
  }
  script.opened.notify_all();
  ASSERT_TRUE(WaitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, 0);
}

TEST_F(CallManager, DialsOnlyWhenRegistered) {
  Make();
  ASSERT_TRUE(WaitUntil([&] { return manager->Initialised(); }));
  EXPECT_EQ(manager->MakeCall("0SEVO_7", Panel()), -1);
  EXPECT_TRUE(manager->Records().empty());
  EXPECT_EQ(manager->HangUp(Panel()), -1);
  ASSERT_EQ(Register(), 0);
  EXPECT_EQ(manager->MakeCall("0SEVO_7", Panel()), 40);
  ASSERT_EQ(manager->Records().size(), 1u);
  EXPECT_EQ(manager->Records()[0].created, now);
  EXPECT_EQ(manager->HangUp(other.GetSafeHwnd()), 0);
  EXPECT_EQ(manager->HangUp(Panel()), 0);
  EXPECT_EQ(script.hungUp, std::vector<int>{40});
  EXPECT_TRUE(manager->Records().empty());
}

TEST_F(CallManager, PollingWithoutRecordsAsksTheLibraryNothing) {
  Make();
  ASSERT_EQ(Register(), 0);
  manager->PollCalls();
  EXPECT_EQ(script.listReads, 0);
}

// A record dialled as 0SEVO_7 is watched under every name the library may give its call, and
// its established call yields code 1 once.
TEST_F(CallManager, WatchesTheDialledCallUnderEachFormOfItsName) {
  Make();
  ASSERT_EQ(Register(), 0);
  for (const char* remote : {"SEVO_7", "0SEVO_7", "7", "00SEVO_7"}) {
    SCOPED_TRACE(remote);
    ASSERT_NE(manager->MakeCall("0SEVO_7", Panel()), -1);
    Call(0).remoteName = remote;
    Call(0).confirmed = true;
    manager->PollCalls();
    manager->PollCalls();
    now += 100;  // a confirmed call does not age
    manager->PollCalls();
    EXPECT_EQ(Codes(panel), std::vector<WPARAM>{1});
    manager->HangUp(Panel());
    script.calls.clear();
  }
  // A name that only shares the digits' tail is another call.
  ASSERT_NE(manager->MakeCall("0SEVO_7", Panel()), -1);
  Call(0).remoteName = "SEVO_17";
  Call(0).confirmed = true;
  manager->PollCalls();
  EXPECT_TRUE(Codes(panel).empty());
}

// The answering side's record (the caller's id) is bound to the arriving call, which the
// engine names by the caller's SIP user; the record then knows the call, so its hang-up and
// its levels reach it.
TEST_F(CallManager, BindsTheArrivingCallToTheRecordThatExpectsItsCaller) {
  Make();
  ASSERT_EQ(Register(), 0);
  for (const char* remote : {"SEVO_7", "07", "7"}) {
    SCOPED_TRACE(remote);
    script.bound.clear();
    script.hungUp.clear();
    manager->AddExpectedCall(Panel(), "7");
    script.calls = {{12, 0, "SEVO_9", true}, {13, 0, remote, true}};
    manager->PollCalls();
    ASSERT_EQ(script.bound.size(), 1u);
    EXPECT_EQ(script.bound[0].first, remote);
    EXPECT_EQ(script.bound[0].second, static_cast<std::uintptr_t>(Panel()));
    EXPECT_EQ(Codes(panel), std::vector<WPARAM>{1});
    EXPECT_TRUE(manager->SetSpeakerLevel(Panel(), 50));
    EXPECT_EQ(manager->HangUp(Panel()), 0);
    EXPECT_EQ(script.hungUp, std::vector<int>{13});
  }
}

// A record whose call is not established: nothing for 30 s, code 4 at every poll up to 60 s,
// code 5 afterwards; a clock set back counts as young. The same without any call in the list.
TEST_F(CallManager, AgesAnUnestablishedCall) {
  Make();
  ASSERT_EQ(Register(), 0);
  const std::int64_t start = now;
  struct Step {
    std::int64_t age;
    std::vector<WPARAM> codes;
  };
  const std::vector<Step> steps = {{0, {}},   {30, {}},   {31, {4}}, {60, {4}},
                                   {61, {5}}, {600, {5}}, {-5, {}}};
  for (bool listed : {true, false}) {
    SCOPED_TRACE(listed ? "listed" : "not listed");
    now = start;
    manager->MakeCall("0SEVO_7", Panel());
    if (!listed) script.calls.clear();
    for (const Step& step : steps) {
      SCOPED_TRACE(step.age);
      now = start + step.age;
      manager->PollCalls();
      EXPECT_EQ(Codes(panel), step.codes);
    }
    manager->HangUp(Panel());
    script.calls.clear();
  }
}

TEST_F(CallManager, AnEstablishedCallThatVanishesIsReportedLost) {
  Make();
  ASSERT_EQ(Register(), 0);
  manager->MakeCall("0SEVO_7", Panel());
  Call(0).confirmed = true;
  manager->PollCalls();
  EXPECT_EQ(Codes(panel), std::vector<WPARAM>{1});
  now += 600;
  script.calls.clear();
  manager->PollCalls();
  EXPECT_EQ(Codes(panel), std::vector<WPARAM>{5});
}

// Level 0 silences the call and keeps the remembered and saved level; a call not yet known
// takes no level.
TEST_F(CallManager, LevelsReachTheCallAndZeroKeepsTheRememberedOne) {
  Make();
  ASSERT_EQ(Register(), 0);
  manager->AddExpectedCall(other.GetSafeHwnd(), "9");
  EXPECT_FALSE(manager->SetMicLevel(other.GetSafeHwnd(), 30));
  EXPECT_TRUE(script.mic.empty());
  EXPECT_EQ(manager->MicLevel(), 80);

  const int id = manager->MakeCall("0SEVO_7", Panel());
  EXPECT_TRUE(manager->SetSpeakerLevel(Panel(), 60));
  EXPECT_TRUE(manager->SetSpeakerLevel(Panel(), 0));
  EXPECT_EQ(manager->SpeakerLevel(), 60);
  EXPECT_EQ(ProfileIni::GetInt(Settings(), "RadioSound", "output", -1), 60);
  ASSERT_EQ(script.sound.size(), 2u);
  EXPECT_EQ(script.sound[0], std::make_pair(id, 0.6F));
  EXPECT_EQ(script.sound[1], std::make_pair(id, 0.0F));
  EXPECT_TRUE(manager->SetMicLevel(Panel(), 25));
  EXPECT_EQ(ProfileIni::GetInt(Settings(), "RadioSound", "input", -1), 25);
}

// The n-th device of a kind counts only the devices with channels of that kind; the name is
// kept in the settings, and applied by name at the first registration of a later run.
TEST_F(CallManager, SelectsDevicesByKindAndAppliesTheSavedOnesOnce) {
  script.devices = {Device("A", 1, 0), Device("B", 0, 2), Device("C", 2, 2)};
  Make();
  ASSERT_TRUE(WaitUntil([&] { return manager->Initialised(); }));
  manager->SelectSoundDevice(1);
  EXPECT_EQ(script.soundDevice, 2);
  manager->SelectMicDevice(1);
  EXPECT_EQ(script.micDevice, 2);
  manager->SelectMicDevice(2);  // beyond the list: nothing
  EXPECT_EQ(script.micDevice, 2);
  manager->SelectMicDevice(0);
  EXPECT_EQ(script.micDevice, 0);
  EXPECT_EQ(ProfileIni::GetString(Settings(), "RadioDevice", "input", "?"), "A");
  EXPECT_EQ(ProfileIni::GetString(Settings(), "RadioDevice", "output", "?"), "C");
  manager.reset();

  script.micDevice = script.soundDevice = -1;
  Make();
  ASSERT_EQ(Register(), 0);
  EXPECT_EQ(script.micDevice, 0);
  EXPECT_EQ(script.soundDevice, 2);
  script.micDevice = -1;
  script.state = 2;  // lost: registered again from the start, devices not applied again
  ASSERT_EQ(Register(), 0);
  EXPECT_EQ(script.micDevice, -1);
}

TEST_F(CallManager, ReleasesTheLibraryOnlyWhenNoRecordIsLeft) {
  Make();
  ASSERT_EQ(Register(), 0);
  manager->AddExpectedCall(Panel(), "7");
  manager->ReleaseIfIdle();
  EXPECT_TRUE(manager->IsRegistered());
  EXPECT_EQ(script.destroys, 0);
  manager->HangUp(Panel());
  manager->ReleaseIfIdle();
  EXPECT_FALSE(manager->IsRegistered());
  EXPECT_FALSE(manager->Initialised());
  EXPECT_EQ(script.unregisters, 1);
  EXPECT_EQ(script.destroys, 1);
}

TEST_F(CallManager, FindsAnInputDeviceOnlyWithANameAndChannels) {
  struct Case {
    std::vector<AudioDeviceEntry> devices;
    bool found;
  };
  for (const Case& c : {Case{{}, false}, Case{{Device("out", 0, 2)}, false},
                        Case{{Device("", 1, 0)}, false}, Case{{Device("mic", 1, 0)}, true}}) {
    script.devices = c.devices;
    Make();
    ASSERT_TRUE(WaitUntil([&] { return manager->Initialised(); }));
    EXPECT_EQ(manager->HasInputDevice(), c.found);
    manager.reset();
  }
}

// The process-wide manager is made once, on first use, and its making is told (the program's
// idle tick wakes on it); none is made without a maker.
TEST_F(CallManager, TheProcessWideManagerIsMadeOnceOnFirstUse) {
  int made = 0;
  PjsuaCallManager::SetMadeHook([&] { ++made; });
  EXPECT_EQ(PjsuaCallManager::Instance(), nullptr);
  PjsuaCallManager::InstallMaker([this] {
    return std::make_unique<PjsuaCallManager>(std::make_unique<ScriptedLibrary>(script),
                                              PjsuaCallManager::Options{});
  });
  EXPECT_EQ(PjsuaCallManager::Existing(), nullptr);
  PjsuaCallManager* first = PjsuaCallManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(PjsuaCallManager::Instance(), first);
  EXPECT_EQ(PjsuaCallManager::Existing(), first);
  EXPECT_EQ(made, 1);
  PjsuaCallManager::Release();
  EXPECT_EQ(PjsuaCallManager::Existing(), nullptr);
  PjsuaCallManager::InstallMaker({});
  PjsuaCallManager::SetMadeHook({});
}

}  // namespace
