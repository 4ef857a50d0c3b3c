// The default pieces of calls and remote assistance: the minimal panels, the viewer and the
// served session of the remote-assistance library, and no voice-device settings window.

#include "CallPanelFactory.h"

#include "AssistPanelPage.h"
#include "RemoteAssistSessions.h"
#include "VoicePanelPage.h"

std::unique_ptr<VoicePanel> CallPanelFactory::CreateVoicePanel(QWidget* parent,
                                                               CallPanelHost host) {
  return std::make_unique<VoicePanelPage>(parent, std::move(host));
}

std::unique_ptr<RemoteAssistPanel> CallPanelFactory::CreateAssistPanel(QWidget* parent,
                                                                       CallPanelHost host) {
  return std::make_unique<AssistPanelPage>(parent, std::move(host));
}

// None while the remote-assistance library has registered nothing: the conversation window's
// panel then says that remote assistance is not available.
std::unique_ptr<RemoteAssistViewer> CallPanelFactory::CreateViewer(QWidget* owner) {
  return RemoteAssistSessions::Current().CreateViewer(owner);
}

std::unique_ptr<RemoteHelperSession> CallPanelFactory::CreateHelperSession(QWidget* owner) {
  return RemoteAssistSessions::Current().CreateHelperSession(owner);
}

int CallPanelFactory::OpenVoicePanels() {
  return VoicePanelPage::OpenCount();
}
