// The default pieces of calls and remote assistance: the minimal panels, no viewer and no
// served session.

#include "AssistPanelPage.h"
#include "CallPanels.h"
#include "CallRecorder.h"
#include "Log.h"
#include "VoicePanelPage.h"

std::unique_ptr<VoicePanel> CallPanelFactory::CreateVoicePanel(QWidget* parent,
                                                               CallPanelHost host) {
  return std::make_unique<VoicePanelPage>(parent, std::move(host));
}

std::unique_ptr<RemoteAssistPanel> CallPanelFactory::CreateAssistPanel(QWidget* parent,
                                                                       CallPanelHost host) {
  return std::make_unique<AssistPanelPage>(parent, std::move(host));
}

std::unique_ptr<RemoteAssistViewer> CallPanelFactory::CreateViewer(QWidget*) {
  LogError(__FILE__, __LINE__, u"远程协助：没有远程桌面查看窗口\r\n");
  return nullptr;
}

std::unique_ptr<RemoteHelperSession> CallPanelFactory::CreateHelperSession(QWidget*) {
  LogError(__FILE__, __LINE__, u"远程协助：没有桌面共享会话\r\n");
  return nullptr;
}

int CallPanelFactory::OpenVoicePanels() {
  return VoicePanelPage::OpenCount();
}

void CallPanelFactory::ShowVoiceSettings() {
  CallRecorder::Record(u"conversation windows", u"show the voice-device settings window");
}
