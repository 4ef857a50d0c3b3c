/*
 * Joins the main window to the tray, the global hot keys, other processes and the quit operation,
 * and answers questions the tray icon and the own presence ask back. The constructor builds the
 * objects on the given backends; Start then registers this object for the tray's calls, shows the
 * icon and listens for requests for the account. Parts of the window that may not exist yet are
 * fetched through functions at each call, and a missing one leads to a null, false or empty
 * answer. The rest is passed on to the contact model and the message-box interfaces.
 */
#include "MainWindowDesktop.h"

#include "CallRecorder.h"
#include "ChatWindows.h"
#include "ContactModelCalls.h"
#include "HotKeys.h"
#include "IncomingEventCalls.h"
#include "InstanceRequests.h"
#include "MainTray.h"
#include "MessageBoxEntryCalls.h"
#include "MessageBoxTipCalls.h"
#include "OwnConnection.h"
#include "OwnPresence.h"
#include "PendingNotices.h"
#include "QuitSequence.h"
#include "SignInValues.h"
#include "SystemProcessExit.h"
#include "SystemTrayBackend.h"
#include "UserSetup.h"
#include "Wnd.h"
#include "XcbHotKeyBackend.h"

CMainWindowDesktop::Backends CMainWindowDesktop::DesktopBackends() {
  return {std::make_unique<XcbHotKeyBackend>(), std::make_unique<SystemTrayBackend>(),
          std::make_unique<SystemProcessExit>()};
}

// The members are built in the order the class declares them, and that order matters: the hot
// keys, the own presence and the quit operation take references to the backends and the tray icon
// made before them. Destruction runs in reverse, so the users go before what they refer to.
CMainWindowDesktop::CMainWindowDesktop(CWnd& window, Backends backends, WindowParts parts)
    : m_window(window),
      m_parts(std::move(parts)),
      m_hotKeyBackend(std::move(backends.hotKeys)),
      m_exit(std::move(backends.exit)),
      m_tray(std::make_unique<CMainTray>(std::move(backends.tray))),
      m_hotKeys(std::make_unique<CHotKeys>(*m_hotKeyBackend)),
      m_ownPresence(std::make_unique<COwnPresence>(*this, m_tray->Icon(), UserSetup::Instance())),
      m_quit(std::make_unique<CQuitSequence>(*m_exit, *m_hotKeys, m_tray->Icon())) {
  HotKeyBackend::SetProgram(m_hotKeyBackend.get());
}

// Each registration is withdrawn only if it still points here; a newer object that has registered
// itself meanwhile keeps its place.
CMainWindowDesktop::~CMainWindowDesktop() {
  if (&HotKeyBackend::Program() == m_hotKeyBackend.get()) HotKeyBackend::SetProgram(nullptr);
  if (&TrayIconMainWindowCalls::Current() == this) TrayIconMainWindowCalls::Register(nullptr);
}

void CMainWindowDesktop::Start(const QString& account) {
  // Registered before the icon appears, so that a click on it already finds this window to answer.
  TrayIconMainWindowCalls::Register(this);
  m_tray->Start(&m_window, m_ownPresence->TrayStyle());
  // The tray starts with the offline icon, so the current presence and the tip are set right after
  // it.
  m_tray->Icon().SetIconIndex(m_ownPresence->Presence());
  m_tray->Icon().SetTip(TrayTip());
  m_instanceRequests = std::make_unique<CInstanceRequests>(m_window.GetSafeHwnd());
  m_instanceRequests->Listen(account);
}

void CMainWindowDesktop::QuitApplication() {
  m_quit->Run(m_ownPresence->Presence(), UserSetup::Instance());
}

int CMainWindowDesktop::RegisterHotKeys(bool quiet) {
  return m_hotKeys->RegisterHotKeys(m_window.GetSafeHwnd(), UserSetup::Instance(), quiet);
}

// Only raises the flag. Nothing in this class lowers it again.
void CMainWindowDesktop::FlashTrayWhilePending() {
  m_tray->Icon().blinking = 1;
}

QString CMainWindowDesktop::TrayTip() {
  return CMainTray::TipText(OwnRecord(), AccountIsMailAddress.load(),
                            SignInValues::EnteredAccount());
}

void CMainWindowDesktop::ReAddTrayIcon() {
  m_tray->ReAdd(&m_window, m_ownPresence->Presence(), TrayTip());
}

LRESULT CMainWindowDesktop::OnActivateRequest(WPARAM contactId) {
  // The own id is compared as its 32-bit pattern: -5 becomes 4294967291 instead of being
  // sign-extended to a wider WPARAM. A request for another id is ignored, and the result is 0
  // either way.
  if (contactId == static_cast<std::uint32_t>(OwnRecord().m_nId)) ShowMainWindow();
  return 0;
}

ContactInfo& CMainWindowDesktop::OwnRecord() {
  return ContactModelCalls::Current().OwnRecord();
}

bool CMainWindowDesktop::LoadOwnRow(std::int32_t ownId) {
  return ContactModelCalls::Current().LoadOwnContact(ownId);
}

// Calling an empty std::function throws, so a function that was not given is tested for and
// answered with null.
COwnConnection* CMainWindowDesktop::Connection() const {
  return m_parts.connection ? m_parts.connection() : nullptr;
}

ChatWindows* CMainWindowDesktop::OpenChatWindows() const {
  return m_parts.chatWindows ? m_parts.chatWindows() : nullptr;
}

// False also when there is no connection yet, so the caller can tell that no sign-in was started.
bool CMainWindowDesktop::StartRelogin() {
  COwnConnection* connection = Connection();
  return connection && connection->SignInAgain(2);
}

void CMainWindowDesktop::StopRelogin() {
  if (COwnConnection* connection = Connection()) connection->StopReloginAnimation();
}

void CMainWindowDesktop::MarkEverybodyOffline() {
  ContactModelCalls::Current().MarkAllOffline();
}

void CMainWindowDesktop::OwnRecordChanged() {
  ContactModelCalls::Current().OwnContactChanged();
}

void CMainWindowDesktop::OwnHeaderChanged() {
  m_window.update();
}

// Three cases give no notice: no function was given, the window has no notice list yet, or the
// list is empty. The last test must precede front(), which is undefined on an empty deque.
std::optional<TrayPendingNotice> CMainWindowDesktop::FirstPendingNotice() {
  const PendingNotices* pending = m_parts.pending ? m_parts.pending() : nullptr;
  if (!pending) return std::nullopt;
  const std::deque<PendingNotice>& notices = pending->Notices();
  if (notices.empty()) return std::nullopt;
  const PendingNotice& first = notices.front();
  return TrayPendingNotice{first.key, first.senderId, first.time};
}

void CMainWindowDesktop::OpenMessageBox(int mode) {
  IncomingEventCalls::Current().OpenMessageBox(mode);
}

OpenWindowKind CMainWindowDesktop::ActivateOpenWindow(const QString& key) {
  ChatWindows* windows = OpenChatWindows();
  return windows ? windows->ActivateWindowOf(key) : OpenWindowKind::None;
}

// The mode is not used; the entry is identified by sender and time alone.
void CMainWindowDesktop::RemoveMessageBoxEntry(int, std::int32_t senderId, std::int64_t time) {
  MessageBoxEntryCalls::Current().RemoveEntry(senderId, time);
}

void CMainWindowDesktop::RemoveUnreadSessionKey(const QString& key) {
  if (ChatWindows* windows = OpenChatWindows())
    windows->RemoveUnreadSessionKey(key, true, true, true, false);
}

void CMainWindowDesktop::HideMessageBoxTip() {
  MessageBoxTipCalls::Current().Hide();
}

bool CMainWindowDesktop::HasMessageBoxTrayTip() {
  return MessageBoxTipCalls::Current().Exists();
}

void CMainWindowDesktop::ShowMessageBoxTip() {
  MessageBoxTipCalls::Current().UpdateAndPlace(false);
}

// The reported area wins over the pointer. For a 24 x 24 icon at (1800, 0) the centre is (1811,
// 11), as QRect halves 1800 + 1823 and 0 + 23 downwards. The pointer (-1, -1) means no report yet
// and yields none.
std::optional<QPoint> CMainWindowDesktop::TrayPoint() const {
  const QRect area = m_tray->Backend().Geometry();
  if (!area.isEmpty()) return area.center();
  if (m_trayCursor != QPoint(-1, -1)) return m_trayCursor;
  return std::nullopt;
}

// The exact match with the last reported point comes first, since it also works on desktops that
// report no area.
bool CMainWindowDesktop::CursorOnTray(const QPoint& cursor) const {
  if (cursor == m_trayCursor) return true;
  const QRect area = m_tray->Backend().Geometry();
  return !area.isEmpty() && area.contains(cursor);
}

void CMainWindowDesktop::HideFileTipOf(const QString&) {
  CallRecorder::Record(u"tips", u"hide the incoming-file tip of the opened conversation");
}

// showNormal brings the window back from hidden or minimised, raise puts it above its siblings,
// and activateWindow asks for the keyboard focus.
void CMainWindowDesktop::ShowMainWindow() {
  m_window.showNormal();
  m_window.raise();
  m_window.activateWindow();
}
