// The voice library's call pieces of the conversation windows: its panels, counted while they
// live, the manager's hang-up of a panel's call, and the one device settings window.

#include <gtest/gtest.h>

#include <QApplication>

#include <optional>

#include "PjsuaCallManager.h"
#include "RadioChatDlg.h"
#include "RecordingWindow.h"
#include "ScriptedVoiceLibrary.h"
#include "TestSupport.h"
#include "VoiceCallPanels.h"
#include "VoiceCallsForSignIn.h"
#include "VoiceEngineCalls.h"

namespace {

class VoicePieces : public ::testing::Test {
 protected:
  void SetUp() override {
    PjsuaCallManager::InstallMaker([this] {
      return std::make_unique<PjsuaCallManager>(std::make_unique<ScriptedLibrary>(script),
                                                PjsuaCallManager::Options{});
    });
  }
  void TearDown() override {
    PjsuaCallManager::Release();
    PjsuaCallManager::InstallMaker({});
  }

  ScopedMainWindow m_main;
  Script script;
  QWidget m_window;
  int m_made = 0;
  VoiceCallPanels m_pieces{[this]() -> QWidget* {
    ++m_made;
    return new QWidget();
  }};
};

TEST_F(VoicePieces, PanelsAreCountedAndTheirCallsHungUpThroughTheManager) {
  std::unique_ptr<VoicePanel> first = m_pieces.CreateVoicePanel(&m_window, CallPanelHost{});
  std::unique_ptr<VoicePanel> second = m_pieces.CreateVoicePanel(&m_window, CallPanelHost{});
  ASSERT_NE(dynamic_cast<CRadioChatDlg*>(first.get()), nullptr);
  EXPECT_EQ(m_pieces.OpenVoicePanels(), 2);
  second.reset();
  EXPECT_EQ(m_pieces.OpenVoicePanels(), 1);

  PjsuaCallManager* manager = PjsuaCallManager::Instance();
  ASSERT_NE(manager, nullptr);
  std::optional<int> registered;
  manager->Register("SEVO_1", "digest", "127.0.0.1", [&](int r) { registered = r; });
  ASSERT_TRUE(WaitUntil([&] { return registered.has_value(); }));
  auto* panel = static_cast<CRadioChatDlg*>(first.get());
  ASSERT_NE(manager->MakeCall("0SEVO_2", panel->GetSafeHwnd()), -1);
  m_pieces.HangUp(panel);
  EXPECT_EQ(script.hungUp.size(), 1u);
  EXPECT_TRUE(manager->Records().empty());
}

// One settings window at a time: a second opening shows the one there is.
TEST_F(VoicePieces, OpensOneDeviceSettingsWindow) {
  EXPECT_FALSE(m_pieces.VoiceSettingsOpen());
  ASSERT_TRUE(m_pieces.ShowVoiceSettings());
  EXPECT_TRUE(m_pieces.VoiceSettingsOpen());
  ASSERT_TRUE(m_pieces.ShowVoiceSettings());
  EXPECT_EQ(m_made, 1);
  QWidget* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w != &m_window) shown = w;
  ASSERT_NE(shown, nullptr);
  shown->close();
  EXPECT_FALSE(m_pieces.VoiceSettingsOpen());
  delete shown;
  // Closed and gone: the next opening makes a new one.
  ASSERT_TRUE(m_pieces.ShowVoiceSettings());
  EXPECT_EQ(m_made, 2);
}

}  // namespace

// The sign-in's voice pieces register the conversation windows' call pieces and the main
// window's engine tick; going, they take back only their own registrations, so pieces
// registered after them (another sign-in's, a test's) stay.
TEST(VoiceCallsForSignInTest, GoingLeavesALaterRegistrationInPlace) {
  struct LaterPieces final : CallPanelFactory {};
  struct LaterEngine final : VoiceEngineCalls {};
  LaterPieces pieces;
  LaterEngine engine;
  {
    VoiceCallsForSignIn voice;
    EXPECT_NE(dynamic_cast<VoiceCallPanels*>(&CallPanelFactory::Current()), nullptr);
    CallPanelFactory::Register(&pieces);
    VoiceEngineCalls::Register(&engine);
  }
  EXPECT_EQ(&CallPanelFactory::Current(), &pieces);
  EXPECT_EQ(&VoiceEngineCalls::Current(), &engine);
  CallPanelFactory::Unregister(&pieces);
  VoiceEngineCalls::Unregister(&engine);
  EXPECT_FALSE(CallPanelFactory::Registered());
  EXPECT_FALSE(VoiceEngineCalls::Registered());
  // Alone, they leave nothing registered behind.
  { VoiceCallsForSignIn voice; }
  EXPECT_FALSE(CallPanelFactory::Registered());
  EXPECT_FALSE(VoiceEngineCalls::Registered());
}
