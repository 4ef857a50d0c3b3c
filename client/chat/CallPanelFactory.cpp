// The default pieces of calls and remote assistance: the minimal panels, no viewer and no
// served session.

#include "AssistPanelPage.h"
#include "CallPanels.h"
#include "CallRecorder.h"
#include "VoicePanelPage.h"

std::unique_ptr<VoicePanel> CallPanelFactory::CreateVoicePanel(QWidget* parent,
                                                               CallPanelHost host) {
  return std::make_unique<VoicePanelPage>(parent, std::move(host));
}

std::unique_ptr<RemoteAssistPanel> CallPanelFactory::CreateAssistPanel(QWidget* parent,
                                                                       CallPanelHost host) {
  return std::make_unique<AssistPanelPage>(parent, std::move(host));
}

// The conversation window's panel says that remote assistance is not available.
std::unique_ptr<RemoteAssistViewer> CallPanelFactory::CreateViewer(QWidget*) {
  return nullptr;
}

std::unique_ptr<RemoteHelperSession> CallPanelFactory::CreateHelperSession(QWidget*) {
  return nullptr;
}

int CallPanelFactory::OpenVoicePanels() {
  return VoicePanelPage::OpenCount();
}

void CallPanelFactory::ShowVoiceSettings() {
  CallRecorder::Record(u"conversation windows", u"show the voice-device settings window");
}
