/*
 * Builds the voice call and the remote assistance of a window and gives both the same way to
 * obtain the callbacks for their panels. A panel's button calls a function of its CallPanelHost,
 * which leads back through this object to the part that carries it out.
 */
#include "ChatCalls.h"

#include "Wnd.h"

ChatCalls::ChatCalls(CWnd& window, ChatConversation& chat, ChatVoiceCall::WindowCalls voice,
                     ChatRemoteAssist::WindowCalls assist) {
  // These can be set before either part exists: Host only captures this, and the members are
  // looked up when a panel calls back. None of the callbacks may run before both parts are made.
  voice.host = [this] { return Host(); };
  assist.host = [this] { return Host(); };
  m_voiceCall = std::make_unique<ChatVoiceCall>(window, chat, std::move(voice));
  m_remoteAssist = std::make_unique<ChatRemoteAssist>(window, chat, std::move(assist));
}

ChatCalls::~ChatCalls() = default;

QString ChatCalls::CloseQuestion() const {
  // A remote assistance's question takes the place of the call's.
  if (m_remoteAssist->AssistPanel())
    return QStringLiteral("关闭窗口将会结束远程协助。是否关闭窗口？");
  return VoicePageHooks::QuestionText(m_voiceCall->Question(), VoicePageHooks::Closing::Window);
}

void ChatCalls::EndOnClose() {
  m_voiceCall->EndOnClose();
  m_voiceCall->CloseVoicePanel();
  m_remoteAssist->EndOnClose();
}

CallPanelHost ChatCalls::Host() {
  CallPanelHost host;
  host.closeVoicePanel = [this] { m_voiceCall->CloseVoicePanel(); };
  host.showLine = [this](const QString& line, bool keep) { m_voiceCall->ShowLine(line, keep); };
  host.checkMeetingPassword = [this](const QString& password) {
    return m_voiceCall->CheckMeetingPassword(password);
  };
  host.acceptAssist = [this] { m_remoteAssist->AcceptRemoteAssist(); };
  host.refuseAssist = [this] { m_remoteAssist->RefuseByUser(); };
  host.cancelAssist = [this] { m_remoteAssist->CancelByUser(); };
  host.stopAssist = [this] { m_remoteAssist->EndRemoteAssistByUser(); };
  return host;
}
