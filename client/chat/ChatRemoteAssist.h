#pragma once
// The remote assistance of a one-to-one conversation window: the button's menu, the user's
// request or invitation and its checks, its panel on the first page of the right panel in each
// state, accepting, refusing, starting and ending the viewer of the peer's desktop or the
// session that serves the user's, the computer's one-session lock while the window holds it,
// the time-out of a request and the breaks the sessions report. Owned by the window
// (std::unique_ptr), which lends it its notice lines, its tabs and its button. UI thread.

#include <QString>

#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "CallPanelHost.h"
#include "RemoteAssistPanel.h"
#include "RemoteAssistViewer.h"
#include "RemoteHelperSession.h"

class ChatConversation;
class CWnd;
class NamedMutex;

class ChatRemoteAssist {
 public:
  static constexpr std::uint64_t kTimeoutMs = 180000;

  // What the assistance asks of its window.
  struct WindowCalls {
    // A refusal as a notice line, the input focused.
    std::function<void(const QString& text)> notice;
    // A notice line at the end of the message view.
    std::function<void(const QString& line)> line;
    // Whether the service bars sending to the peer; the window tells what it must.
    std::function<bool()> sendBarred;
    std::function<bool()> signedIn;
    std::function<void()> showAndActivate;
    // The first tab chosen, the right panel expanded and its tabs laid out again.
    std::function<void()> showPage;
    // The right panel's tabs laid out again.
    std::function<void()> updateTabs;
    // The remote-assistance button (element 34): its place, and it turned on or off.
    std::function<QRect()> buttonRect;
    std::function<void(bool enabled)> enableButton;
    // What the panels ask of the window.
    std::function<CallPanelHost()> host;
  };
  // window: the parent of the panel, its questions and its menu, the owner of the viewer, the
  // served session and the time-out's timer; chat: the window's conversation.
  ChatRemoteAssist(CWnd& window, ChatConversation& chat, WindowCalls calls);
  ~ChatRemoteAssist();

  // The remote-assistance button opens its menu (request control, invite).
  void OnRemoteAssistButton();
  // The user's request to control the peer's desktop, or invitation to control the user's.
  void RequestRemoteControl();
  void InviteRemoteAssist();
  // True, after telling the user, while a remote assistance of this computer is in progress.
  bool IsRemoteAssistRunning();
  // The panel in the state (0 to 5) on the first page; an accepted session without its viewer
  // or served desktop here shows that remote assistance is not available.
  void ShowRemoteAssistPanel(int state, bool sessionAvailable = true);
  void AcceptRemoteAssist();
  // The peer is sent the refusal of the request or invitation.
  void SendRemoteAssistCancel();
  // The panel's refusal and cancel buttons: the peer is told, the notice written, the panel
  // closed.
  void RefuseByUser();
  void CancelByUser();
  // The accepted session starts here: the served session or the viewer (a window never shown
  // keeps which one for its showing).
  void StartRemoteAssistSession();
  void CloseRemoteAssistPanel();
  // The viewer window closes (notifyPeer: the peer is sent the end command).
  void EndRemoteAssistViewer(bool notifyPeer) { EndViewer(notifyPeer); }
  // The user ends the session (the panel's end button, the stop key, the viewer's hang-up or
  // close): the peer is told, the viewer's session sends its end and the panel goes.
  void EndRemoteAssistByUser();
  // The sessions' breaks: the network failed, the versions differ, the viewer's user ended.
  void OnNetworkError();
  void OnVersionError();
  void OnViewerUserEnded();
  // The window closes: the viewer ends with the peer told, and the panel goes.
  void EndOnClose();
  // A notice line that begins with the time ("%H:%M:%S"), logged when log is set.
  void AppendTimedNotice(const QString& text, bool log);
  // The window's timer 6: the request or invitation times out 180,000 ms after it was made.
  void CheckAssistTimeout();
  // The panel's state, or -1 without a panel.
  int RemoteAssistPanelState() const { return PanelState(); }
  RemoteAssistPanel* AssistPanel() const { return Panel(); }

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
  // Request (type 0) or invitation (1).
  void RequestRemoteAssist(int type);
  // The reply of the code (221) to the peer for the conversation's session.
  void SendReply(std::uint32_t code) const;

  CWnd& m_window;
  ChatConversation& m_chat;
  WindowCalls m_calls;
  std::unique_ptr<RemoteAssistPanel> m_panel;
  std::unique_ptr<RemoteAssistViewer> m_viewer;
  std::unique_ptr<RemoteHelperSession> m_helperSession;
  std::unique_ptr<NamedMutex> m_lock;
  std::uint64_t m_deadline = 0;  // monotonic ms of the time-out, 0 none
};
