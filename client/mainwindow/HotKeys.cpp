/*
 * Registers the two global hot keys through the backend and acts when one is pressed.
 * RegisterHotKeys comes first: it stores the window and the ids that OnHotKey compares with and
 * UnregisterHotKeys releases. A press then leads either to the newest pending notice or to a
 * screen capture, which may run at once or be handed to the callback for later.
 */
#include "HotKeys.h"

#include <QApplication>

#include <algorithm>

#include "AppPaths.h"
#include "HotKeyBackend.h"
#include "HotKeyText.h"
#include "Log.h"
#include "ProfileIni.h"
#include "ScreenCaptureCalls.h"
#include "SettingsCalls.h"
#include "SkinWindows.h"
#include "TrayIcon.h"
#include "TrayIconMainWindowCalls.h"
#include "UserSetup.h"
#include "Wnd.h"

const QString CHotKeys::kOpenKeyDefault = QStringLiteral("Ctrl+Alt+Y");
const QString CHotKeys::kCaptureKeyDefault = QStringLiteral("Ctrl+Alt+M");

bool CHotKeys::RegisterOneHotKey(const QString& text, int which, int id) {
  // Stored before the attempt, so the id stays known for the release even when registration fails.
  m_ids[which] = id;
  const std::optional<HotKeyCombination> combination = ParseHotKeyText(text);
  if (combination &&
      m_backend.Register(m_window, id, combination->modifiers, combination->virtualKey)) {
    return true;
  }
  // Reached for an unusable text as well as a refused key; a key held earlier under this id is
  // given up too, so the old combination does not stay in force after a failed change.
  m_backend.Unregister(m_window, id);
  LogError(__FILE__, __LINE__, u"%s nHotKey=%d 热键注册失败！\r\n", text, id);
  return false;
}

bool CHotKeys::RegisterConfigured(int which, bool useDefault, const QString& custom) {
  const int id = which == 0 ? kOpenKeyId : kCaptureKeyId;
  if (useDefault)
    return RegisterOneHotKey(which == 0 ? kOpenKeyDefault : kCaptureKeyDefault, which, id);
  if (!custom.isEmpty()) return RegisterOneHotKey(custom, which, id);
  // Not configured: a key registered before under this id no longer holds.
  m_backend.Unregister(m_window, id);
  return true;
}

int CHotKeys::RegisterHotKeys(HWND window, const UserSetup& setup, bool quiet) {
  m_window = window;
  // Both keys are tried before the results are combined, so a failure of the first does not keep
  // the second from being registered.
  const bool first = RegisterConfigured(0, setup.isMainDef != 0, setup.mainKey);
  const bool second = RegisterConfigured(1, setup.isMapDef != 0, setup.mapKey);
  const int warn = ProfileIni::GetInt(AppPaths::DataPath(QStringLiteral("startset.ini")),
                                      QStringLiteral("HotKey"), QStringLiteral("warn"), 0);
  // Bit 0 stands for the first key and bit 1 for the second, so both failing gives 3, which the
  // warning call below receives as 0.
  const int result = (first ? 0 : 1) | (second ? 0 : 2);
  if (result != 0 && warn == 0 && !quiet) {
    // The warning's kinds: 0 both failed, 1 the first, 2 the second.
    SettingsCalls::Current().ShowHotKeyWarning(result == 3 ? 0 : result);
  }
  return result;
}

void CHotKeys::UnregisterHotKeys(const UserSetup& setup) {
  if (setup.useKey != 1) return;
  for (const int id : m_ids)
    if (id != 0) m_backend.Unregister(m_window, id);
}

LRESULT CHotKeys::OnHotKey(WPARAM id, const UserSetup& setup) {
  if (setup.useKey != 1) return 1;
  // The test against 0 keeps a message with id 0 from matching a slot that has not been filled
  // yet.
  if (id == static_cast<WPARAM>(m_ids[0]) && m_ids[0] != 0) {
    OpenNewestNotice();
  } else if (id == static_cast<WPARAM>(m_ids[1]) && m_ids[1] != 0) {
    StartCapture();
  }
  return 1;
}

void CHotKeys::OpenNewestNotice() {
  TrayIconMainWindowCalls& mainWindow = TrayIconMainWindowCalls::Current();
  const std::optional<TrayPendingNotice> first = mainWindow.FirstPendingNotice();
  if (!first) {
    mainWindow.ShowMainWindow();
    return;
  }
  // Four fixed keys name kinds of notices; any other key is treated as that of a window. The two
  // verification lists are opened by messages posted to the registered window, the rest through
  // direct calls.
  if (first->key == u"离线消息管理器") {
    mainWindow.OpenMessageBox(0);
  } else if (first->key == u"好友验证消息") {
    PostMessage(m_window, WM_OPEN_VERIFY_LIST, 21, 0);
  } else if (first->key == u"群验证消息") {
    PostMessage(m_window, WM_OPEN_VERIFY_LIST, 26, 0);
  } else if (first->key == u"绑定提醒") {
    mainWindow.OpenMessageBox(2);
  } else {
    // The message box entry is removed only when a broadcast window was activated, the unread
    // session key whatever the result.
    if (mainWindow.ActivateOpenWindow(first->key) == OpenWindowKind::Broadcast)
      mainWindow.RemoveMessageBoxEntry(3, first->senderId, first->time);
    mainWindow.RemoveUnreadSessionKey(first->key);
  }
}

HWND CHotKeys::ForegroundWindow() const {
  if (m_foreground) return m_foreground();
  // With no active window the cast passes the null pointer on; that case and an active window that
  // is not a CWnd both give an empty handle.
  const auto* active = dynamic_cast<const CWnd*>(QApplication::activeWindow());
  return active ? active->GetSafeHwnd() : HWND{};
}

void CHotKeys::StartCapture() {
  // A press that arrives while RunCaptureWindow has not yet returned is dropped, so a second
  // capture window is not started inside the first.
  if (m_captureRunning) return;
  ScreenCaptureCalls& capture = ScreenCaptureCalls::Current();
  if (capture.StartCaptureInForegroundWindow()) return;
  // The capture is put off only when a front window is known, a callback is set and the window is
  // among the skinned ones; otherwise it runs now.
  const HWND front = ForegroundWindow();
  if (front != HWND{} && m_captureLater &&
      std::find(g_skinWindows.begin(), g_skinWindows.end(), front) != g_skinWindows.end()) {
    m_captureLater();
    return;
  }
  m_captureRunning = true;
  capture.RunCaptureWindow();
  m_captureRunning = false;
}
