#pragma once
// The voice library's part of the conversation windows' call pieces: the voice panel of a
// call or meeting (CRadioChatDlg), the call manager's hang-up of a panel's call, and the voice
// device settings window. The rest stays as the chat library makes it. The program registers
// one for its run. UI thread.

#include <functional>
#include <memory>

#include "CallPanelFactory.h"

class QWidget;

class VoiceCallPanels : public CallPanelFactory {
 public:
  // settings: makes the device settings window when none is open (null: the program has none).
  explicit VoiceCallPanels(std::function<QWidget*()> settings = {});
  ~VoiceCallPanels() override;

  std::unique_ptr<VoicePanel> CreateVoicePanel(QWidget* parent, CallPanelHost host) override;
  int OpenVoicePanels() override;
  void HangUp(QWidget* panel) override;
  bool VoiceSettingsOpen() override;
  bool ShowVoiceSettings() override;

 private:
  std::function<QWidget*()> m_makeSettings;
};
