/*
 * Ties one helped-side session to its window: the constructor only stores the parts, Start builds
 * the session over them, and its events come back as posted messages.
 */
#include "ServedDesktop.h"

#include "ChatDlgMessages.h"
#include "HelperSession.h"
#include "InputSink.h"
#include "Log.h"
#include "ScreenSource.h"
#include "Wnd.h"

ServedDesktop::ServedDesktop(HWND owner, RemoteEndpoint relay, std::unique_ptr<ScreenSource> source,
                             std::unique_ptr<InputSink> sink)
    : m_owner(owner), m_relay(relay), m_source(std::move(source)), m_sink(std::move(sink)) {}

ServedDesktop::~ServedDesktop() {
  CloseSocket();
}

void ServedDesktop::Start(std::uint64_t sessionId) {
  if (m_session) return;
  HelperSession::Events events;
  const HWND owner = m_owner;
  // Captures the window handle instead of this; posting only queues the message, so the session's
  // caller does not wait for the window.
  events.ended = [owner] { PostMessage(owner, kMsgRemoteAssistBroken); };
  events.incompatible = [owner] { PostMessage(owner, kMsgRemoteAssistVersion); };
  m_session =
      std::make_unique<HelperSession>(m_relay, sessionId, *m_source, *m_sink, std::move(events));
  // The session object is kept after a failed start, so a later Start still returns at once.
  if (!m_session->Start()) {
    LogError(__FILE__, __LINE__, u"remote assistance: the served session did not start\r\n");
    PostMessage(owner, kMsgRemoteAssistBroken);
  }
}

bool ServedDesktop::Stopped() const {
  return !m_session || m_session->Closed();
}

void ServedDesktop::CloseSocket() {
  if (m_session) m_session->Close();
}
