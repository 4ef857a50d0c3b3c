// The remote assistance of a one-to-one conversation window: its panel, its sessions, its lock
// and its time-out.

#include "ChatRemoteAssist.h"

#include "CallPanelFactory.h"
#include "Log.h"
#include "NamedMutex.h"
#include "RemoteAssistLocks.h"

ChatRemoteAssist::ChatRemoteAssist(QWidget& window) : m_window(window) {}

ChatRemoteAssist::~ChatRemoteAssist() = default;

bool ChatRemoteAssist::MakePanel(CallPanelHost host, std::int32_t ownId, std::int32_t peerId,
                                 const QString& peerName) {
  m_panel = CallPanelFactory::Current().CreateAssistPanel(&m_window, std::move(host));
  if (!m_panel) return false;
  m_panel->fields.ownId = ownId;
  m_panel->fields.peerId = peerId;
  m_panel->fields.peerName = peerName;
  return true;
}

void ChatRemoteAssist::SetPanelState(int state, bool sessionAvailable) {
  if (!m_panel) return;
  m_panel->fields.state = state;
  m_panel->fields.sessionAvailable = sessionAvailable;
  if (state == 5 && sessionAvailable) m_panel->RegisterStopHotKey();
  m_panel->LayoutButtons();
  if (state == 4 || state == 5) TakeLock();
}

bool ChatRemoteAssist::ClosePanel() {
  m_deadline = 0;
  const bool shown = m_panel != nullptr;
  if (m_panel) {
    if (!m_panel->fields.stopKeyUnregistered) m_panel->UnregisterStopHotKey();
    m_panel.reset();
  }
  if (m_helperSession && !m_helperSession->Stopped()) m_helperSession->CloseSocket();
  m_helperSession.reset();
  ReleaseLock();
  return shown;
}

bool ChatRemoteAssist::MakeHelperSession() {
  if (m_helperSession && !m_helperSession->Stopped()) m_helperSession->CloseSocket();
  m_helperSession = CallPanelFactory::Current().CreateHelperSession(&m_window);
  return m_helperSession != nullptr;
}

RemoteAssistViewer* ChatRemoteAssist::MakeViewer() {
  m_viewer = CallPanelFactory::Current().CreateViewer(&m_window);
  return m_viewer.get();
}

void ChatRemoteAssist::EndViewer(bool notifyPeer) {
  if (!m_viewer) return;
  m_viewer->CloseSubWindows();
  m_viewer->EndSession(notifyPeer);
  m_viewer.reset();
}

bool ChatRemoteAssist::TakeLock() {
  if (m_lock) return true;
  if (NamedMutex::IsHeld(RemoteAssistLocks::kSessionName)) return false;
  m_lock = NamedMutex::TryAcquire(RemoteAssistLocks::kSessionName);
  if (!m_lock) LogError(__FILE__, __LINE__, u"远程协助：无法取得本机的远程协助锁\r\n");
  return m_lock != nullptr;
}

void ChatRemoteAssist::ReleaseLock() {
  m_lock.reset();
}

std::optional<std::uint64_t> ChatRemoteAssist::TimeoutRest(std::uint64_t nowMs) const {
  if (m_deadline == 0) return std::nullopt;
  return nowMs < m_deadline ? m_deadline - nowMs : 0;
}
