// Remote assistance in a one-to-one conversation window: the button's menu, the user's request
// or invitation and its checks, the panel on the first page of the right panel in each state,
// accepting, refusing and starting the viewer or the served session, the one-session lock of
// the computer's user, the time-out of a request and the breaks the sessions report.

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>

#include "BCMenu.h"
#include "ChatClock.h"
#include "ChatDlg.h"
#include "ChatDlgMessages.h"
#include "ChatElementIds.h"
#include "ChatLogWriter.h"
#include "ChatMenus.h"
#include "ChatPromptDialogs.h"
#include "ChatRemoteAssist.h"
#include "ChatTimerIds.h"
#include "ContactDirectory.h"
#include "NamedMutex.h"
#include "NoticeLine.h"
#include "RemoteAssistLocks.h"
#include "RichEditCtrlEx.h"
#include "SignInValues.h"
#include "TransferRequests.h"

namespace {

// The value of LoginResultCode with which RequestRemoteAssist refuses to send.
constexpr std::int32_t kSendingDisabled = 4;

// Reply codes of 221.
constexpr std::uint32_t kAccept = 1;
// Sent by SendRemoteAssistCancel.
constexpr std::uint32_t kRefuse = 2;
// Sent when the user ends a session, by EndRemoteAssistByUser.
constexpr std::uint32_t kEnded = 3;
// Sent by CheckAssistTimeout once the wait is over.
constexpr std::uint32_t kTimedOut = 4;

// Keeps the bit pattern of a signed id: -1 becomes 4294967295.
std::uint32_t U32(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}

}  // namespace

void CChatDlg::OnRemoteAssistButton() {
  CExControl* button = Element(ChatElement::kRemoteAssist);
  if (!button || !button->m_bEnabled) return;
  const QRect rect = button->ClientRect();
  const std::unique_ptr<BCMenu> menu = BuildSkinMenu(ChatMenus::RemoteAssistMenu());
  menu->MenuIconMap[40210] = 39;
  menu->MenuIconMap[40211] = 40;
  // QRect::bottom() is the last row inside the rectangle, so + 1 reaches the edge and + 2 leaves a
  // gap. A button at (100, 10) sized 40 by 20 has bottom 29, and the menu opens at (103, 32) in
  // window coordinates.
  const QPoint at = mapToGlobal(QPoint(std::max(rect.left() + 3, 0), rect.bottom() + 1 + 2));
  TrackSkinPopupMenuAt(at.x(), at.y(), this, menu.get());
}

void CChatDlg::RequestRemoteControl() {
  RequestRemoteAssist(0);
}

void CChatDlg::InviteRemoteAssist() {
  RequestRemoteAssist(1);
}

// Type 0 asks for assistance as a request, 1 as an invitation. Every check comes before the
// notice, the message and the lock, so a refused attempt leaves no waiting state behind.
void CChatDlg::RequestRemoteAssist(int type) {
  if (LoginResultCode.load() == kSendingDisabled) {
    AppendNotice(QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！\r\n"));
    return;
  }
  if (!SignedIn()) {
    AppendNotice(QStringLiteral("您还未登录！\r\n"));
    return;
  }
  // A true result does not always stop the request: its notice is shown if there is one, but only
  // an empty list of allowed receivers ends the attempt here.
  if (CheckSendRight(false)) {
    if (!m_sendRightNotice.isEmpty())
      AppendHistoryLine(m_sendRightNotice, kNoticeColour, kNoticeHeight);
    if (m_allowedReceivers.empty()) {
      if (m_input) m_input->setFocus();
      return;
    }
  }
  if (IsRemoteAssistRunning()) return;
  ContactInfo peer;
  ContactDirectory::Current().GetContactInfo(m_chat.PeerId(), peer, true);
  // The peer's sign-in lock being held on this computer means that account is signed in here, and
  // a computer cannot assist itself. An empty account gives no lock name to test, so the check is
  // skipped.
  if (!peer.m_strAccount.isEmpty() &&
      NamedMutex::IsHeld(RemoteAssistLocks::SignedInCheckName(peer.m_strAccount))) {
    ChatPromptDialogs(this).Tell(QStringLiteral("您要进行远程协助的电脑不能是本机。"),
                                 QStringLiteral("提示"));
    return;
  }
  AppendTimedNotice(type == 0 ? QStringLiteral("您发起了一次远程协助请求\r\n")
                              : QStringLiteral("您发起了一次远程协助邀请\r\n"),
                    true);
  SendRemoteAssistRequest(static_cast<std::uint16_t>(type), U32(m_chat.OwnId()),
                          U32(m_chat.PeerId()));
  m_remoteAssist->TakeLock();
  m_remoteAssist->ArmTimeout(ChatClock::MonotonicNowMs());
  // The timer only wakes CheckAssistTimeout; whether the time is really up is decided by the
  // monotonic clock armed on the line above.
  SetTimer(ChatTimer::kAssistTimeout, static_cast<UINT>(ChatRemoteAssist::kTimeoutMs));
  // The server's id of this request comes with its 221 code 10.
  m_chat.State().assistSessionId = 0;
  // The waiting states are 0 for a request sent, 1 for a request received, 2 for an invitation
  // sent and 3 for an invitation received.
  ShowRemoteAssistPanel(type == 0 ? 0 : 2);
}

// Not a silent test: when the session lock is held it also tells the user, so callers simply
// return on true.
bool CChatDlg::IsRemoteAssistRunning() {
  if (!NamedMutex::IsHeld(RemoteAssistLocks::kSessionName)) return false;
  ChatPromptDialogs(this).Tell(QStringLiteral("请结束当前远程控制再开始新的远程控制。"),
                               QStringLiteral("提示"));
  return true;
}

// Moves the assistance to the given state on the panel, making the panel on first use and reusing
// it afterwards. If it cannot be made, nothing else changes: the pending state, the tab and the
// button stay as they were.
void CChatDlg::ShowRemoteAssistPanel(int state, bool sessionAvailable) {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) return;
  if (!m_remoteAssist->Panel()) {
    ContactInfo peer;
    ContactDirectory::Current().GetContactInfo(m_chat.PeerId(), peer, true);
    if (!m_remoteAssist->MakePanel(CallHost(), m_chat.OwnId(), m_chat.PeerId(), peer.m_strName))
      return;
  }
  m_remoteAssist->SetPanelState(state, sessionAvailable);
  // From here on the panel holds the state; pendingAssistType serves only while there is no panel.
  m_chat.State().pendingAssistType = -1;
  m_rightTab = 1;
  // The call is a toggle, so it must run only while the right panel is hidden, or it would
  // collapse an open one.
  if (!m_chat.State().rightPanelShown) ToggleRightPanel();
  UpdateRightTabs();
  // The button stays disabled while the panel is up, until CloseRemoteAssistPanel enables it
  // again.
  Element(ChatElement::kRemoteAssist)->m_bEnabled = false;
  Element(ChatElement::kRemoteAssist)->Invalidate();
}

int CChatDlg::RemoteAssistPanelState() const {
  return m_remoteAssist->PanelState();
}

RemoteAssistPanel* CChatDlg::AssistPanel() const {
  return m_remoteAssist->Panel();
}

void CChatDlg::AcceptRemoteAssist() {
  // A request may have arrived before the window was ever shown; it is made first because
  // StartRemoteAssistSession only records a state for a window that is not created.
  if (!m_chat.State().created) {
    ShowAndActivate();
    raise();
    activateWindow();
  }
  // Only an incoming request or invitation is accepted, and never twice.
  const int state = AssistPanel() ? RemoteAssistPanelState() : m_chat.State().pendingAssistType;
  if (state != 1 && state != 3) return;
  // The running check passes for the user's own waiting lock: none is taken for an incoming one.
  if (IsRemoteAssistRunning()) return;
  const std::uint64_t session = m_chat.State().assistSessionId;
  // The 64-bit session id goes out as two halves, high one first: 0x0000000500000007 is sent as 5
  // and 7.
  SendRemoteAssistReply(kAccept, U32(m_chat.OwnId()), U32(m_chat.PeerId()),
                        static_cast<std::uint32_t>(session >> 32),
                        static_cast<std::uint32_t>(session));
  StartRemoteAssistSession();
  AppendTimedNotice(QStringLiteral("您接受了本次远程协助\r\n"), false);
  if (m_remoteAssist->Viewer()) showMinimized();
}

void CChatDlg::SendRemoteAssistCancel() {
  const std::uint64_t session = m_chat.State().assistSessionId;
  SendRemoteAssistReply(kRefuse, U32(m_chat.OwnId()), U32(m_chat.PeerId()),
                        static_cast<std::uint32_t>(session >> 32),
                        static_cast<std::uint32_t>(session));
  m_chat.State().pendingAssistType = -1;
}

// Runs once a request or invitation is accepted. It ends the waiting time, works out from the
// earlier state which side this user takes, and starts that side's session.
void CChatDlg::StartRemoteAssistSession() {
  KillTimer(ChatTimer::kAssistTimeout);
  m_remoteAssist->DisarmTimeout();
  const bool created = m_chat.State().created;
  const int before =
      created ? (AssistPanel() ? RemoteAssistPanelState() : 4) : m_chat.State().pendingAssistType;
  // State 5 is the served side and 4 the viewer's. A request received (1) or an invitation sent
  // (2) means this computer is served; a request sent (0) or an invitation received (3) means the
  // user views the peer's.
  const int side = before == 1 || before == 2 ? 5 : 4;
  if (!created) {
    m_chat.State().pendingAssistType = side;
    return;
  }
  const std::uint64_t session = m_chat.State().assistSessionId;
  if (side == 5) {
    // The panel is shown even when the session could not be made, with served false, and only a
    // session that exists is started.
    const bool served = m_remoteAssist->MakeHelperSession();
    ShowRemoteAssistPanel(side, served);
    if (served) m_remoteAssist->HelperSession()->Start(session);
    return;
  }
  RemoteAssistViewer* const assistViewer = m_remoteAssist->MakeViewer();
  ShowRemoteAssistPanel(side, assistViewer != nullptr);
  if (!assistViewer) return;
  raise();
  activateWindow();
  QWidget* viewer = assistViewer->Widget();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // Two thirds of the primary screen, centred: on 1920 by 1080 the viewer is 1280 by 720 at
    // (320, 180).
    const QSize size(area.width() * 2 / 3, area.height() * 2 / 3);
    viewer->resize(size);
    viewer->move(area.x() + (area.width() - size.width()) / 2,
                 area.y() + (area.height() - size.height()) / 2);
  }
  viewer->show();
  assistViewer->StartClient(session);
}

void CChatDlg::CloseRemoteAssistPanel() {
  KillTimer(ChatTimer::kAssistTimeout);
  // The button and the tabs are touched only if ClosePanel reports true; the timer is stopped
  // either way.
  if (m_remoteAssist->ClosePanel()) {
    Element(ChatElement::kRemoteAssist)->m_bEnabled = true;
    Element(ChatElement::kRemoteAssist)->Invalidate();
    UpdateRightTabs();
  }
}

void CChatDlg::EndRemoteAssistViewer(bool notifyPeer) {
  m_remoteAssist->EndViewer(notifyPeer);
}

void CChatDlg::EndRemoteAssistByUser() {
  const std::uint64_t session = m_chat.State().assistSessionId;
  // The peer is told with the ended code before the viewer and the panel are taken down.
  SendRemoteAssistReply(kEnded, U32(m_chat.OwnId()), U32(m_chat.PeerId()),
                        static_cast<std::uint32_t>(session >> 32),
                        static_cast<std::uint32_t>(session));
  AppendTimedNotice(QStringLiteral("您结束了本次远程协助\r\n"), false);
  EndRemoteAssistViewer(true);
  CloseRemoteAssistPanel();
}

LRESULT CChatDlg::OnRemoteAssistUserEnded(WPARAM, LPARAM) {
  // The viewer may have gone already, with the end it asked for.
  if (m_remoteAssist->Viewer()) EndRemoteAssistByUser();
  return 0;
}

LRESULT CChatDlg::OnRemoteAssistNetworkError(WPARAM, LPARAM) {
  // The notice depends on the panel, so a second break reported after it has closed adds no line.
  // The viewer and the lock are released regardless.
  if (AssistPanel()) {
    AppendTimedNotice(QStringLiteral("网络异常，远程协助结束\r\n"), false);
    CloseRemoteAssistPanel();
  }
  EndRemoteAssistViewer(true);
  m_remoteAssist->ReleaseLock();
  return 0;
}

LRESULT CChatDlg::OnRemoteAssistVersionError(WPARAM, LPARAM) {
  // Unlike the other two ends, this one closes the viewer without notifying the peer.
  EndRemoteAssistViewer(false);
  AppendTimedNotice(QStringLiteral("版本不兼容，远程协助结束\r\n"), false);
  CloseRemoteAssistPanel();
  return 0;
}

void CChatDlg::AppendTimedNotice(const QString& text, bool log) {
  const std::int64_t now = ChatClock::Now();
  // Both values go into one arg() call, which replaces them in a single pass, so a "%1" inside the
  // text would stay as it is. The same clock reading stamps the line and its log entry.
  const QString line = QStringLiteral("%1 %2").arg(
      QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("HH:mm:ss")), text);
  AppendHistoryLine(line, kNoticeColour, kNoticeHeight);
  if (log)
    ChatLogWriter::SaveNoticeToSingleLog(m_chat.PeerId(), QString::fromUtf16(kNoticeStyle), line,
                                         now);
}

void CChatDlg::CheckAssistTimeout() {
  const std::optional<std::uint64_t> rest =
      m_remoteAssist->TimeoutRest(ChatClock::MonotonicNowMs());
  // No value means nothing is being waited for, as after DisarmTimeout, so a late tick only stops
  // the timer.
  if (!rest) {
    KillTimer(ChatTimer::kAssistTimeout);
    return;
  }
  if (*rest > 0) {
    // The timer ran early for the clock the time-out is measured on: wait for the rest.
    SetTimer(ChatTimer::kAssistTimeout, static_cast<UINT>(*rest));
    return;
  }
  // The wording follows what waited, read before the panel goes.
  const int state = RemoteAssistPanelState();
  // States 2 and 3 are the invitations, sent and received; anything else is worded as a request.
  const bool invitation = state == 2 || state == 3;
  AppendTimedNotice(
      invitation ? QStringLiteral("远程协助邀请超时\r\n") : QStringLiteral("远程协助请求超时\r\n"),
      false);
  CloseRemoteAssistPanel();
  // If the server's id has not arrived since the request was sent, this is still the 0 set by
  // RequestRemoteAssist, and both halves go out as 0.
  const std::uint64_t session = m_chat.State().assistSessionId;
  SendRemoteAssistReply(kTimedOut, U32(m_chat.OwnId()), U32(m_chat.PeerId()),
                        static_cast<std::uint32_t>(session >> 32),
                        static_cast<std::uint32_t>(session));
}
