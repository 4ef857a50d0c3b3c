// The remote assistance of a one-to-one conversation window: its menu, its requests and
// replies, its panel, its sessions, its lock and its time-out.

#include "ChatRemoteAssist.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>

#include "BCMenu.h"
#include "CallPanelFactory.h"
#include "ChatClock.h"
#include "ChatConversation.h"
#include "ChatKind.h"
#include "ChatLogWriter.h"
#include "ChatMenus.h"
#include "ChatPromptDialogs.h"
#include "ChatTimerIds.h"
#include "ContactDirectory.h"
#include "Log.h"
#include "NamedMutex.h"
#include "NoticeLine.h"
#include "RemoteAssistLocks.h"
#include "SignInValues.h"
#include "TransferRequests.h"
#include "Wnd.h"

namespace {

// Compared with LoginResultCode before a request is sent.
constexpr std::int32_t kSendingDisabled = 4;

// Reply codes of 221.
constexpr std::uint32_t kCancel = 0;
constexpr std::uint32_t kAccept = 1;
constexpr std::uint32_t kRefuse = 2;
constexpr std::uint32_t kEnded = 3;
constexpr std::uint32_t kTimedOut = 4;

std::uint32_t U32(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}

}  // namespace

ChatRemoteAssist::ChatRemoteAssist(CWnd& window, ChatConversation& chat, WindowCalls calls)
    : m_window(window), m_chat(chat), m_calls(std::move(calls)) {}

ChatRemoteAssist::~ChatRemoteAssist() = default;

bool ChatRemoteAssist::MakePanel(CallPanelHost host, std::int32_t ownId, std::int32_t peerId,
                                 const QString& peerName) {
  m_panel = CallPanelFactory::Current().CreateAssistPanel(&m_window, std::move(host));
  // On failure m_panel is null, so the other methods behave as if no assistance were shown.
  if (!m_panel) return false;
  m_panel->fields.ownId = ownId;
  m_panel->fields.peerId = peerId;
  m_panel->fields.peerName = peerName;
  return true;
}

// The fields are written first because RegisterStopHotKey and LayoutButtons take no arguments and
// can learn the new state only from the panel. States 4 and 5 are the running ones and take the
// machine-wide lock; a waiting state takes none here.
void ChatRemoteAssist::SetPanelState(int state, bool sessionAvailable) {
  if (!m_panel) return;
  m_panel->fields.state = state;
  m_panel->fields.sessionAvailable = sessionAvailable;
  if (state == 5 && sessionAvailable) m_panel->RegisterStopHotKey();
  m_panel->LayoutButtons();
  if (state == 4 || state == 5) TakeLock();
}

// Clears the deadline, the helper session and the lock even when there was no panel. The result
// tells whether a panel was closed, which CloseRemoteAssistPanel uses to decide about the button
// and tabs. The viewer is not touched; EndViewer ends it.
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
  // A session still running is closed before the new one replaces it.
  if (m_helperSession && !m_helperSession->Stopped()) m_helperSession->CloseSocket();
  m_helperSession = CallPanelFactory::Current().CreateHelperSession(&m_window);
  return m_helperSession != nullptr;
}

// The returned pointer is borrowed: m_viewer keeps ownership, and EndViewer makes the pointer
// invalid.
RemoteAssistViewer* ChatRemoteAssist::MakeViewer() {
  m_viewer = CallPanelFactory::Current().CreateViewer(&m_window);
  return m_viewer.get();
}

// Without a viewer this does nothing, so the ways of ending an assistance can call it on either
// side. The viewer is destroyed last, after its windows and its session have ended.
void ChatRemoteAssist::EndViewer(bool notifyPeer) {
  if (!m_viewer) return;
  m_viewer->CloseSubWindows();
  m_viewer->EndSession(notifyPeer);
  m_viewer.reset();
}

// True means this window holds the lock, including from an earlier call. A lock held elsewhere
// gives a quiet false; the log line is for an acquisition that fails although the name looked
// free.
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

// No value means nothing is waiting, and 0 means the time is up. With a deadline of 60000, a time
// of 45000 leaves 15000 and any time from 60000 on leaves 0. Comparing first keeps the unsigned
// subtraction from wrapping.
std::optional<std::uint64_t> ChatRemoteAssist::TimeoutRest(std::uint64_t nowMs) const {
  if (m_deadline == 0) return std::nullopt;
  return nowMs < m_deadline ? m_deadline - nowMs : 0;
}

// The 64-bit session id travels as its high and low halves: 0x0000000500000007 is sent as 5 and 7.
void ChatRemoteAssist::SendReply(std::uint32_t code) const {
  const std::uint64_t session = m_chat.State().assistSessionId;
  SendRemoteAssistReply(code, U32(m_chat.OwnId()), U32(m_chat.PeerId()),
                        static_cast<std::uint32_t>(session >> 32),
                        static_cast<std::uint32_t>(session));
}

void ChatRemoteAssist::OnRemoteAssistButton() {
  const QRect rect = m_calls.buttonRect();
  const std::unique_ptr<BCMenu> menu = BuildSkinMenu(ChatMenus::RemoteAssistMenu());
  // The icons are assigned before the menu is tracked, as they belong to this one menu object.
  menu->MenuIconMap[40210] = 39;
  menu->MenuIconMap[40211] = 40;
  const QPoint at =
      m_window.mapToGlobal(QPoint(std::max(rect.left() + 3, 0), rect.bottom() + 1 + 2));
  TrackSkinPopupMenuAt(at.x(), at.y(), &m_window, menu.get());
}

void ChatRemoteAssist::RequestRemoteControl() {
  RequestRemoteAssist(0);
}

void ChatRemoteAssist::InviteRemoteAssist() {
  RequestRemoteAssist(1);
}

// Type 0 asks to control the peer's computer, type 1 invites the peer to control this one. The
// first check that fails ends the call before anything is sent, locked or shown.
void ChatRemoteAssist::RequestRemoteAssist(int type) {
  if (LoginResultCode.load() == kSendingDisabled) {
    m_calls.notice(QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！\r\n"));
    return;
  }
  if (!m_calls.signedIn()) {
    m_calls.notice(QStringLiteral("您还未登录！\r\n"));
    return;
  }
  if (m_calls.sendBarred()) return;
  if (IsRemoteAssistRunning()) return;
  ContactInfo peer;
  ContactDirectory::Current().GetContactInfo(m_chat.PeerId(), peer, true);
  // A held sign-in name means the peer's account is signed in on this same computer. An empty
  // account has no name to test, so the check is skipped.
  if (!peer.m_strAccount.isEmpty() &&
      NamedMutex::IsHeld(RemoteAssistLocks::SignedInCheckName(peer.m_strAccount))) {
    ChatPromptDialogs(&m_window).Tell(QStringLiteral("您要进行远程协助的电脑不能是本机。"),
                                      QStringLiteral("提示"));
    return;
  }
  AppendTimedNotice(type == 0 ? QStringLiteral("您发起了一次远程协助请求\r\n")
                              : QStringLiteral("您发起了一次远程协助邀请\r\n"),
                    true);
  SendRemoteAssistRequest(static_cast<std::uint16_t>(type), U32(m_chat.OwnId()),
                          U32(m_chat.PeerId()));
  // Holding the lock while still waiting makes IsRemoteAssistRunning stop a second request from
  // this computer.
  TakeLock();
  ArmTimeout(ChatClock::MonotonicNowMs());
  // The timer only wakes the window; CheckAssistTimeout decides by the monotonic deadline armed
  // just before.
  m_window.SetTimer(ChatTimer::kAssistTimeout, static_cast<UINT>(kTimeoutMs));
  // The server's id of this request comes with its 221 code 10.
  m_chat.State().assistSessionId = 0;
  // The panel state records what waits: 0 for an own request, 2 for an own invitation.
  // StartRemoteAssistSession later derives the side from it.
  ShowRemoteAssistPanel(type == 0 ? 0 : 2);
}

// Besides answering, this tells the user to end the current session first, so callers just return
// on true.
bool ChatRemoteAssist::IsRemoteAssistRunning() {
  if (!NamedMutex::IsHeld(RemoteAssistLocks::kSessionName)) return false;
  ChatPromptDialogs(&m_window).Tell(QStringLiteral("请结束当前远程控制再开始新的远程控制。"),
                                    QStringLiteral("提示"));
  return true;
}

void ChatRemoteAssist::ShowRemoteAssistPanel(int state, bool sessionAvailable) {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) return;
  // An existing panel is reused and only changes state, as when a waiting request turns into a
  // running session.
  if (!m_panel) {
    ContactInfo peer;
    ContactDirectory::Current().GetContactInfo(m_chat.PeerId(), peer, true);
    if (!MakePanel(m_calls.host(), m_chat.OwnId(), m_chat.PeerId(), peer.m_strName)) return;
  }
  SetPanelState(state, sessionAvailable);
  // From here the panel carries the state, so the pending type kept for a window without one is
  // reset.
  m_chat.State().pendingAssistType = -1;
  m_calls.showPage();
  m_calls.enableButton(false);
}

void ChatRemoteAssist::AcceptRemoteAssist() {
  if (!m_chat.State().created) {
    m_calls.showAndActivate();
    m_window.raise();
    m_window.activateWindow();
  }
  // Only an incoming request or invitation is accepted, and never twice.
  const int state = m_panel ? PanelState() : m_chat.State().pendingAssistType;
  if (state != 1 && state != 3) return;
  // The running check passes for the user's own waiting lock: none is taken for an incoming one.
  if (IsRemoteAssistRunning()) return;
  SendReply(kAccept);
  StartRemoteAssistSession();
  AppendTimedNotice(QStringLiteral("您接受了本次远程协助\r\n"), false);
  // The viewer exists only on the controlling side; there the conversation window makes way for
  // it.
  if (m_viewer) m_window.showMinimized();
}

// Sends the refusal code 2, not kCancel, and clears the pending type. It needs no panel;
// RefuseByUser adds the notice and the closing.
void ChatRemoteAssist::SendRemoteAssistCancel() {
  SendReply(kRefuse);
  m_chat.State().pendingAssistType = -1;
}

void ChatRemoteAssist::RefuseByUser() {
  SendRemoteAssistCancel();
  AppendTimedNotice(QStringLiteral("您拒绝了本次远程协助\r\n"), false);
  CloseRemoteAssistPanel();
}

void ChatRemoteAssist::CancelByUser() {
  SendReply(kCancel);
  AppendTimedNotice(QStringLiteral("您取消了本次远程协助\r\n"), false);
  CloseRemoteAssistPanel();
}

// Turns what was waiting into a side. An incoming request (1) or an own invitation (2) gives 5,
// where this computer is controlled through the helper session. An own request (0) or an incoming
// invitation (3) gives 4, where the viewer controls the peer.
void ChatRemoteAssist::StartRemoteAssistSession() {
  m_window.KillTimer(ChatTimer::kAssistTimeout);
  DisarmTimeout();
  const bool created = m_chat.State().created;
  // A created window without a panel falls back to 4, which leads to the viewer side.
  const int before = created ? (m_panel ? PanelState() : 4) : m_chat.State().pendingAssistType;
  const int side = before == 1 || before == 2 ? 5 : 4;
  if (!created) {
    // A window not created yet only remembers its side; no session or viewer is made here.
    m_chat.State().pendingAssistType = side;
    return;
  }
  const std::uint64_t session = m_chat.State().assistSessionId;
  if (side == 5) {
    const bool served = MakeHelperSession();
    // The panel is shown before the session starts, so the stop hot key is registered by then. If
    // no session could be made, the panel still appears, marked as unavailable.
    ShowRemoteAssistPanel(side, served);
    if (served) m_helperSession->Start(session);
    return;
  }
  RemoteAssistViewer* const assistViewer = MakeViewer();
  ShowRemoteAssistPanel(side, assistViewer != nullptr);
  if (!assistViewer) return;
  m_window.raise();
  m_window.activateWindow();
  QWidget* viewer = assistViewer->Widget();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // The viewer takes two thirds of the screen, centred: on 1920 by 1080 it is 1280 by 720,
    // offset by 320 and 180.
    const QSize size(area.width() * 2 / 3, area.height() * 2 / 3);
    viewer->resize(size);
    viewer->move(area.x() + (area.width() - size.width()) / 2,
                 area.y() + (area.height() - size.height()) / 2);
  }
  viewer->show();
  assistViewer->StartClient(session);
}

// The timer stops in every case, but the button and tabs change only if a panel was really closed.
void ChatRemoteAssist::CloseRemoteAssistPanel() {
  m_window.KillTimer(ChatTimer::kAssistTimeout);
  if (ClosePanel()) {
    m_calls.enableButton(true);
    m_calls.updateTabs();
  }
}

void ChatRemoteAssist::EndRemoteAssistByUser() {
  // The peer is told first; then the viewer ends, and closing the panel releases the lock.
  SendReply(kEnded);
  AppendTimedNotice(QStringLiteral("您结束了本次远程协助\r\n"), false);
  EndViewer(true);
  CloseRemoteAssistPanel();
}

void ChatRemoteAssist::OnViewerUserEnded() {
  // The viewer may have gone already, with the end it asked for.
  if (m_viewer) EndRemoteAssistByUser();
}

void ChatRemoteAssist::OnNetworkError() {
  // The notice depends on the panel, so a second error after the closing adds no second line. The
  // viewer and the lock are dealt with outside the test because they can remain without a panel.
  if (m_panel) {
    AppendTimedNotice(QStringLiteral("网络异常，远程协助结束\r\n"), false);
    CloseRemoteAssistPanel();
  }
  EndViewer(true);
  ReleaseLock();
}

void ChatRemoteAssist::OnVersionError() {
  // Unlike the other endings, this one asks the viewer not to notify the peer.
  EndViewer(false);
  AppendTimedNotice(QStringLiteral("版本不兼容，远程协助结束\r\n"), false);
  CloseRemoteAssistPanel();
}

// Closing the window writes no notice and sends no reply of its own; the viewer's end is what
// notifies the peer.
void ChatRemoteAssist::EndOnClose() {
  EndViewer(true);
  CloseRemoteAssistPanel();
}

void ChatRemoteAssist::AppendTimedNotice(const QString& text, bool log) {
  // The clock is read once, so the shown line and the logged entry carry the same time.
  const std::int64_t now = ChatClock::Now();
  const QString line = QStringLiteral("%1 %2").arg(
      QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("HH:mm:ss")), text);
  m_calls.line(line);
  if (log)
    ChatLogWriter::SaveNoticeToSingleLog(m_chat.PeerId(), QString::fromUtf16(kNoticeStyle), line,
                                         now);
}

void ChatRemoteAssist::CheckAssistTimeout() {
  const std::optional<std::uint64_t> rest = TimeoutRest(ChatClock::MonotonicNowMs());
  // The deadline was cleared by a start or a closing, so a tick that still arrives only stops the
  // timer.
  if (!rest) {
    m_window.KillTimer(ChatTimer::kAssistTimeout);
    return;
  }
  if (*rest > 0) {
    // The timer ran early for the clock the time-out is measured on: wait for the rest.
    m_window.SetTimer(ChatTimer::kAssistTimeout, static_cast<UINT>(*rest));
    return;
  }
  // The wording follows what waited, read before the panel goes.
  const int state = PanelState();
  // States 2 and 3 are the invitations, own and incoming; 0 and 1 are the requests.
  const bool invitation = state == 2 || state == 3;
  AppendTimedNotice(
      invitation ? QStringLiteral("远程协助邀请超时\r\n") : QStringLiteral("远程协助请求超时\r\n"),
      false);
  CloseRemoteAssistPanel();
  // The session id is kept in the conversation's state, not in the panel, so the reply can still
  // be sent after the closing.
  SendReply(kTimedOut);
}
