// The voice call or meeting of a conversation window: its panel, its page and its closing.

#include "ChatVoiceCall.h"

#include "CallPanelFactory.h"

ChatVoiceCall::ChatVoiceCall(QWidget& window, std::function<void()> closePanel)
    : m_window(window), m_closePanel(std::move(closePanel)) {}

ChatVoiceCall::~ChatVoiceCall() = default;

bool ChatVoiceCall::Open(const VoicePanel::Fields& fields, CallPanelHost host) {
  if (m_panel) return false;
  m_panel = CallPanelFactory::Current().CreateVoicePanel(&m_window, std::move(host));
  if (!m_panel) return false;
  m_panel->fields = fields;
  m_panel->StartRequest();
  Attach(m_panel->Widget(), PanelHooks());
  return true;
}

bool ChatVoiceCall::Close() {
  if (!m_panel) return false;
  CallPanelFactory::Current().HangUp(m_panel->Widget());
  Detach();
  m_panel.reset();
  return true;
}

void ChatVoiceCall::Attach(QWidget* page, VoicePageHooks hooks) {
  m_page = page;
  m_hooks = std::move(hooks);
}

void ChatVoiceCall::Detach() {
  m_page = nullptr;
  m_hooks = {};
}

VoicePageHooks::Question ChatVoiceCall::Question() const {
  if (!m_page || !m_hooks.question) return VoicePageHooks::Question::None;
  return m_hooks.question();
}

void ChatVoiceCall::EndOnClose() const {
  if (m_hooks.endOnClose) m_hooks.endOnClose();
}

void ChatVoiceCall::ClosePage() const {
  // The hook may detach the page and so clear the hooks it runs from.
  const std::function<void()> close = m_hooks.closePanel;
  if (close) close();
}

VoicePageHooks ChatVoiceCall::PanelHooks() {
  VoicePageHooks hooks;
  hooks.question = [this] {
    using Question = VoicePageHooks::Question;
    if (!m_panel) return Question::None;
    const VoicePanel::Fields& f = m_panel->fields;
    if (!f.multi) return Question::Call;
    if (!f.connected) return Question::None;
    return f.initiator ? Question::HostedMeeting : Question::JoinedMeeting;
  };
  hooks.endOnClose = [this] {
    if (m_panel) m_panel->EndCall();
  };
  hooks.closePanel = m_closePanel;
  return hooks;
}
