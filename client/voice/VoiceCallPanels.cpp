/*
 * Connects the conversation windows to the radio chat panel, the call manager and one shared
 * device settings window. The window is made on the first ShowVoiceSettings and reused until it is
 * destroyed.
 */
#include "VoiceCallPanels.h"

#include <QPointer>
#include <QWidget>

#include "PjsuaCallManager.h"
#include "RadioChatDlg.h"

namespace {

// The one device settings window of the process while it is open.
QPointer<QWidget>& SettingsWindow() {
  // QPointer turns null when the widget is destroyed elsewhere, so the next ShowVoiceSettings
  // makes a new one.
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

VoiceCallPanels::VoiceCallPanels(std::function<QWidget*()> settings)
    : m_makeSettings(std::move(settings)) {}

VoiceCallPanels::~VoiceCallPanels() {
  // deleteLater leaves the deletion to the event loop.
  if (SettingsWindow()) SettingsWindow()->deleteLater();
}

std::unique_ptr<VoicePanel> VoiceCallPanels::CreateVoicePanel(QWidget* parent, CallPanelHost host) {
  return std::make_unique<CRadioChatDlg>(parent, std::move(host));
}

int VoiceCallPanels::OpenVoicePanels() {
  return CRadioChatDlg::OpenCount();
}

void VoiceCallPanels::HangUp(QWidget* panel) {
  // A widget of another class casts to null, and the hang-up is then skipped.
  auto* radio = dynamic_cast<CRadioChatDlg*>(panel);
  PjsuaCallManager* manager = PjsuaCallManager::Existing();
  if (radio && manager) manager->HangUp(radio->GetSafeHwnd());
}

bool VoiceCallPanels::VoiceSettingsOpen() {
  return !SettingsWindow().isNull() && SettingsWindow()->isVisible();
}

bool VoiceCallPanels::ShowVoiceSettings() {
  if (!SettingsWindow()) {
    if (!m_makeSettings) return false;
    SettingsWindow() = m_makeSettings();
    if (!SettingsWindow()) return false;
  }
  SettingsWindow()->show();
  SettingsWindow()->raise();
  SettingsWindow()->activateWindow();
  return true;
}
