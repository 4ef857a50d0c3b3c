/*
 * Keeps one record for the notification area and hands it whole to the backend whenever the
 * picture or the tip changes. Load the icon table before adding the icon: the add takes its
 * picture from the table, and the index and tip setters return 0 until the icon is added. Mouse
 * reports arrive through the owner window and become calls on the registered main window or
 * messages posted to the icon's window. Blinking and the reconnect toggle each keep their own
 * phase, so one call advances one step.
 */
#include "TrayIcon.h"

#include <QCursor>

#include "BCMenu.h"
#include "SkinFiles.h"
#include "TrayIconMainWindowCalls.h"
#include "Wnd.h"

CTrayIcon::CTrayIcon(TrayBackend& backend) : m_backend(backend) {}

void CTrayIcon::LoadIcons(const QString& iconIndexPath, const QString& iconDataPath,
                          int trayStyle) {
  for (int slot = 0; slot < kTrayIconCount; ++slot) {
    const QString name = TrayIconName(slot, trayStyle);
    // The sender slot has no name and is skipped, so a picture already put there survives a
    // reload.
    if (!name.isEmpty())
      icons[static_cast<std::size_t>(slot)] =
          ExtractIconFromPack(name, iconIndexPath, iconDataPath);
  }
  // Until this is set the count is 0 and SetIconIndex turns down every index.
  iconCount = kTrayIconCount;
}

void CTrayIcon::Add(CWnd* owner) {
  m_owner = owner;
  notifyData.window = owner ? owner->GetSafeHwnd() : HWND{};
  notifyData.uID = kTrayIconId;
  notifyData.callbackMessage = WM_TRAY_NOTIFY;
  notifyData.icon = icons[kTrayOffline];
  notifyData.tip = QStringLiteral("sdsd");
  addResult = m_backend.Add(notifyData) ? 1 : 0;
  added = true;
}

// Each call replaces the remembered state, so the return is reported to one caller only: readings
// of true, false, false, true give false, false, false, true.
bool CTrayIcon::AreaCameBack() {
  const bool available = m_backend.AreaAvailable();
  const bool cameBack = available && !m_areaSeen;
  m_areaSeen = available;
  return cameBack;
}

void CTrayIcon::Delete() {
  if (!added) return;
  m_backend.Delete(notifyData);
  added = false;
}

// Indexes the table unchecked, so callers pass a slot constant or a value they have range-checked.
int CTrayIcon::Show(int index) {
  notifyData.icon = icons[static_cast<std::size_t>(index)];
  return m_backend.Modify(notifyData) ? 1 : 0;
}

int CTrayIcon::SetIconIndex(int index) {
  if (!added || index < 0 || index >= iconCount) return 0;
  return Show(index);
}

int CTrayIcon::SetTip(const QString& text) {
  if (!added) return 0;
  notifyData.tip = CutTrayTip(text);
  return m_backend.Modify(notifyData) ? 1 : 0;
}

void CTrayIcon::Blink() {
  if (!blinking) return;
  if (blinkPhase == 0) {
    Show(kTrayBlank);
    blinkPhase = 1;
  } else {
    // blinkMode is a public field and may hold anything; a value such as 8 shows the blank icon in
    // both phases.
    Show(blinkMode >= 0 && blinkMode < kTrayIconCount ? blinkMode : kTrayBlank);
    blinkPhase = 0;
  }
}

void CTrayIcon::ToggleConnecting() {
  if (toggleState) {
    Show(kTrayOnline);
    toggleState = false;
  } else {
    Show(kTrayOffline);
    toggleState = true;
  }
}

int CTrayIcon::OnTrayNotify(UINT uID, UINT mouseMessage) {
  if (uID != kTrayIconId) return 1;
  TrayIconMainWindowCalls& mainWindow = TrayIconMainWindowCalls::Current();
  // Only the low 16 bits are compared, so bits in the upper half do not prevent a match.
  switch (mouseMessage & 0xFFFF) {
    case WM_MOUSEMOVE:
      if (mainWindow.HasMessageBoxTrayTip()) mainWindow.SetTrayCursorPos(QCursor::pos());
      break;
    case WM_LBUTTONDOWN:
      OnClick();
      break;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick();
      break;
    case WM_RBUTTONDOWN:
      OnRightButton();
      break;
    default:
      break;
  }
  return 0;
}

void CTrayIcon::OnClick() {
  TrayIconMainWindowCalls& mainWindow = TrayIconMainWindowCalls::Current();
  if (!mainWindow.FirstPendingNotice() || !mainWindow.HasMessageBoxTrayTip()) {
    mainWindow.ShowMainWindow();
    return;
  }
  // Desktops whose tray reports no pointer movement: the click stands for the pointer resting
  // on the icon, so the pop-up opens and stays while the pointer stays here or on it.
  mainWindow.SetTrayCursorPos(QCursor::pos());
  mainWindow.ShowMessageBoxTip();
}

void CTrayIcon::OnDoubleClick() {
  TrayIconMainWindowCalls& mainWindow = TrayIconMainWindowCalls::Current();
  // Held by value, so the key, sender and time stay usable while the lists are cleared below.
  const std::optional<TrayPendingNotice> first = mainWindow.FirstPendingNotice();
  if (!first) {
    mainWindow.ShowMainWindow();
    return;
  }
  // The three named notices return early and so skip the unread clean-up, which works on session
  // keys.
  if (first->key == u"好友验证消息") {
    PostMessage(notifyData.window, WM_OPEN_VERIFY_LIST, 21, 0);
    return;
  }
  if (first->key == u"群验证消息") {
    PostMessage(notifyData.window, WM_OPEN_VERIFY_LIST, 26, 0);
    return;
  }
  if (first->key == u"绑定提醒") {
    mainWindow.OpenMessageBox(2);
    return;
  }
  // The clean-up below runs whichever window was found, even none; only a broadcast also loses its
  // message box entry.
  if (mainWindow.ActivateOpenWindow(first->key) == OpenWindowKind::Broadcast)
    mainWindow.RemoveMessageBoxEntry(3, first->senderId, first->time);
  mainWindow.RemoveUnreadSessionKey(first->key);
  mainWindow.HideMessageBoxTip();
  mainWindow.HideFileTipOf(first->key);
}

void CTrayIcon::BuildStatusMenu(BCMenu& menu) {
  for (const TrayMenuLine& line : TrayMenuLines()) {
    menu.AppendODMenu(line.text, 0, line.command);
    // Separators carry cell -1, so their shared command 0 gets no entry in the map.
    if (line.iconCell >= 0) menu.MenuIconMap[line.command] = line.iconCell;
  }
}

void CTrayIcon::OnRightButton() {
  BCMenu menu;
  BuildStatusMenu(menu);
  const QPoint cursor = QCursor::pos();
  // The owner in front, so that the menu closes when the user clicks elsewhere.
  if (m_owner) {
    m_owner->raise();
    m_owner->activateWindow();
  }
  TrackSkinPopupMenu(cursor.x(), cursor.y(), m_owner.data(), &menu);
}
