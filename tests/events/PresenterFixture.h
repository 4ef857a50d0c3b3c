#pragma once
// The fixture of the presenters of broadcasts, system and OA messages, member notices and
// window shakes: a signed-in account over the generated skin, the message box store and its
// host, the presenter host with its conversation windows, the program's conversation windows,
// a recording sound player and attention requests, a clock at kNow and version 1.2.3.4, and
// the user's settings put back afterwards.

#include <gtest/gtest.h>

#include "CallRecorder.h"
#include "ChatWindows.h"
#include "ChatWindowsForMainWindow.h"
#include "FakeWindowAttention.h"
#include "GeneratedSkin.h"
#include "IncomingMessages.h"
#include "MessageBoxStore.h"
#include "ReceivedMessage.h"
#include "RecordingBoxHost.h"
#include "RecordingIncomingHost.h"
#include "RecordingSoundPlayer.h"
#include "ScopedRuntimeFolder.h"
#include "SignedInAccount.h"
#include "UserSetup.h"

// The program's conversation windows, counting the received shakes handed to them and writing
// the call and remote-assistance calls the handlers make to the call record before the windows
// carry them out.
class ShakeCountingChatWindows : public ChatWindowsForMainWindow {
 public:
  void OnShakeReceived(HWND window) override {
    ++shakesReceived;
    ChatWindowsForMainWindow::OnShakeReceived(window);
  }
  void OnVoiceCallState(HWND window, int code, bool answeredElsewhere) override {
    Record(QStringLiteral("apply the call code %1%2").arg(code).arg(answeredElsewhere ? u" answered elsewhere" : u""));
    ChatWindowsForMainWindow::OnVoiceCallState(window, code, answeredElsewhere);
  }
  void StartRemoteAssistSession(HWND window) override {
    Record(u"start the remote-assistance session");
    ChatWindowsForMainWindow::StartRemoteAssistSession(window);
  }
  void CloseRemoteAssistPanel(HWND window) override {
    Record(u"close the remote-assistance panel");
    ChatWindowsForMainWindow::CloseRemoteAssistPanel(window);
  }
  void AppendTimedNotice(HWND window, const QString& text, bool store) override {
    Record(QStringLiteral("write the timed notice %1%2").arg(text.trimmed(), store ? u" (logged)" : u""));
    ChatWindowsForMainWindow::AppendTimedNotice(window, text, store);
  }
  int shakesReceived = 0;

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"chat windows", what); }
};

class PresenterFixture : public ::testing::Test {
 protected:
  static constexpr std::int32_t kAlice = 1000;  // RecordingBoxHost's own id
  static constexpr std::int32_t kBob = 1002;
  static constexpr std::int32_t kCarol = 1003;
  static constexpr std::int64_t kNow = 1700000000;
  static constexpr std::uint32_t kVersion = 0x01020304;

  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    UserSetup& setup = UserSetup::Instance();
    m_savedSetup = setup;
    setup.voiceOn = 1;
    setup.msgOpen = 1;
    setup.msgPath = QStringLiteral("/sounds/msg.wav");
    setup.pop = 0;
    setup.shake = 1;
    setup.replayTate = 0;
    CallRecorder::Clear();
  }
  void TearDown() override { UserSetup::Instance() = m_savedSetup; }

  std::int64_t MainRows(const char* sql) {
    return SignedInAccount::QueryInt(UserFolders::MainDbPath(), QString::fromUtf8(sql));
  }
  std::int64_t BoxRows(const char* sql) {
    return SignedInAccount::QueryInt(UserFolders::MsgboxDbPath(), QString::fromUtf8(sql));
  }
  int Recorded(QStringView what) {
    return static_cast<int>(CallRecorder::Lines().filter(what).size());
  }
  // A window made on screen for the peer and listed.
  HWND ShownWindowOf(std::int32_t peer) {
    ChatDlgSetup setup;
    setup.peerId = peer;
    setup.ownId = kAlice;
    const HWND window = m_chat.CreateChatDlg(setup);
    m_host.windows.Register(0, window);
    return window;
  }

  // Lock files of the windows' remote assistance in a folder of the test's own.
  ScopedRuntimeFolder m_runtime;
  SignedInAccount m_account;
  GeneratedSkin m_skin;
  UserSetup m_savedSetup;
  RecordingBoxHost m_box;
  RecordingIncomingHost m_host{m_box.pending, kAlice};
  CMessageBoxStore m_store{m_box};
  std::optional<std::uint32_t> m_programVersion = kVersion;
  CIncomingMessages m_messages{
      m_box, m_host, m_store,
      CNoticeMessages::Environment{[] { return kNow; }, [this] { return m_programVersion; }}};
  ShakeCountingChatWindows m_chat;
  RecordingSoundPlayer m_sound;
  FakeWindowAttention m_attention;
};
