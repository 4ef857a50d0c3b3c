#pragma once
// The remote assistance of a one-to-one conversation window: its panel on the first page of
// the right panel, the viewer of the peer's desktop or the session that serves the user's, the
// computer's one-session lock while the window holds it, and the time-out of a request. Owned
// by the window (std::unique_ptr), which writes the notices, sends the replies and keeps its
// button and tabs in step. UI thread.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "CallPanelHost.h"
#include "RemoteAssistPanel.h"
#include "RemoteAssistViewer.h"
#include "RemoteHelperSession.h"

class NamedMutex;
class QWidget;

class ChatRemoteAssist {
 public:
  static constexpr std::uint64_t kTimeoutMs = 180000;

  // window: the parent of the panel and the owner of the viewer and the served session.
  explicit ChatRemoteAssist(QWidget& window);
  ~ChatRemoteAssist();

  // Makes the panel for the two people; false when the program makes none.
  bool MakePanel(CallPanelHost host, std::int32_t ownId, std::int32_t peerId,
                 const QString& peerName);
  // Shows the panel in a state (0 to 5): Shift+Esc stops a session that serves the user's
  // desktop (state 5), and a running session (states 4 and 5) takes the lock.
  void SetPanelState(int state, bool sessionAvailable);
  RemoteAssistPanel* Panel() const { return m_panel.get(); }
  QWidget* Page() const { return m_panel ? m_panel->Widget() : nullptr; }
  // The panel's state, -1 while there is none.
  int PanelState() const { return m_panel ? m_panel->fields.state : -1; }
  // The panel goes with its stop key, the served session's connection closes, the lock is
  // let go and no time-out waits any more; false when no panel was shown.
  bool ClosePanel();

  // The served session, a running one's connection closed first; false when none is made.
  bool MakeHelperSession();
  RemoteHelperSession* HelperSession() const { return m_helperSession.get(); }
  // The viewer of the peer's desktop, null when none is made.
  RemoteAssistViewer* MakeViewer();
  RemoteAssistViewer* Viewer() const { return m_viewer.get(); }
  // Ends the viewer's session once (notifyPeer: the peer is sent the end command).
  void EndViewer(bool notifyPeer);

  // The computer's one-session lock: taken unless another holds it; false when not held.
  bool TakeLock();
  void ReleaseLock();
  bool HoldsLock() const { return m_lock != nullptr; }

  // The time-out of a request, nowMs on the monotonic clock.
  void ArmTimeout(std::uint64_t nowMs) { m_deadline = nowMs + kTimeoutMs; }
  void DisarmTimeout() { m_deadline = 0; }
  // What is left to wait at nowMs: nothing while none is armed, 0 when it is due.
  std::optional<std::uint64_t> TimeoutRest(std::uint64_t nowMs) const;

 private:
  QWidget& m_window;
  std::unique_ptr<RemoteAssistPanel> m_panel;
  std::unique_ptr<RemoteAssistViewer> m_viewer;
  std::unique_ptr<RemoteHelperSession> m_helperSession;
  std::unique_ptr<NamedMutex> m_lock;
  std::uint64_t m_deadline = 0;  // monotonic ms of the time-out, 0 none
};
