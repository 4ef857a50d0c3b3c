/*
 * Answers the requests that the connection code and the window timers make of the main window.
 * Nearly every method forwards at once: to the window's own elements and dialog through m_window,
 * to its parts such as the desktop, the logins and the pending notices, or to subsystem objects
 * reached through Current(). The class keeps no state besides the window reference, so answers are
 * read afresh at each call. What logic there is translates between the two sides: rectangle edges,
 * argument order and flags of opposite sense.
 */
#include "MainWindowStateHost.h"

#include "ActiveModalScope.h"
#include "CallRecorder.h"
#include "ChatWindows.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "FileIdCounter.h"
#include "IncomingEventCalls.h"
#include "LastLoginDlg.h"
#include "Log.h"
#include "LoginManageDlg.h"
#include "MainPanelElements.h"
#include "MainWindowDesktop.h"
#include "MainWindowLogins.h"
#include "MainWindowOpeners.h"
#include "MainWindowParts.h"
#include "MessageBoxEntryCalls.h"
#include "MessageBoxTipCalls.h"
#include "MsgBoxDlg.h"
#include "OwnPresence.h"
#include "PendingNotices.h"
#include "RecentStatements.h"
#include "ScreenCaptureCalls.h"
#include "SenderTrayPicture.h"
#include "ShowMsgBox.h"
#include "SignInValues.h"
#include "StatementSupport.h"
#include "TenSileDialog.h"
#include "UpdaterHandOver.h"
#include "UserSetup.h"
#include "VisitorOperations.h"
#include "VoiceEngineCalls.h"
#include "WeatherTipCalls.h"
#include "WindowOrder.h"

namespace {

constexpr int kStatusButton = 18;
const QString kSignOffCaption = QStringLiteral("下线通知");
constexpr int kLoginCountElements[] = {28, 29};

void Record(QStringView what) {
  CallRecorder::Record(u"main window", what);
}

}  // namespace

// The presence lives in the account's own contact record, so a value written by SetOwnPresence is
// what the next call here returns. The timers treat 0 as already offline and start the automatic
// away only from 2.
int MainWindowStateHost::OwnPresence() {
  return ContactModelCalls::Current().OwnRecord().m_nState;
}

// Writes the field and nothing else: showing the status (ShowOwnStatus) and posting it
// (AnnounceOwnPresence) are separate steps for the caller.
void MainWindowStateHost::SetOwnPresence(int presence) {
  ContactModelCalls::Current().OwnRecord().m_nState = presence;
}

void MainWindowStateHost::ShowOwnStatus(int column, const QString& text) {
  m_window.Element(kStatusButton).SetImageFrame(column);
  m_window.SetStatusText(text);
}

void MainWindowStateHost::UpdateOwnAvatar() {
  m_window.Desktop().OwnPresence().UpdateOwnAvatar();
}

void MainWindowStateHost::SetStatusOnline() {
  m_window.Desktop().OwnPresence().SetStatusOnline();
}

void MainWindowStateHost::SetStatusOffline() {
  m_window.Desktop().OwnPresence().SetStatusOffline();
}

void MainWindowStateHost::SetStatusAway() {
  m_window.Desktop().OwnPresence().SetStatusAway();
}

// The leading :: is needed: the plain name would find this one-argument member first, and the call
// with two arguments would not compile.
void MainWindowStateHost::StartUpdater(const QString& parameter) {
  // The service refused an outdated client (513): the updater's window comes forward. The
  // check after the start (528) runs behind the user's back.
  ::StartUpdater(parameter,
                 parameter == u"513" ? UpdaterWindow::BringForward : UpdaterWindow::Leave);
}

// Derived from FirstPendingNotice, so the connection code and the tray flashing judge by the same
// queue.
bool MainWindowStateHost::PendingNoticesEmpty() {
  return !FirstPendingNotice().has_value();
}

void MainWindowStateHost::AnnounceOwnPresence(int presence) {
  m_window.Desktop().OwnPresence().PostPresence(presence);
}

void MainWindowStateHost::ForgetPendingTransfers() {
  m_window.Visitors().ForgetPendingTransfers();
}

void MainWindowStateHost::HideLoginCountElements() {
  for (const int id : kLoginCountElements)
    m_window.Element(id).SetVisible(false);
}

void MainWindowStateHost::EnableLoginManagerRows(bool enable) {
  // With no login manager the pointer is null and the request is dropped; this class does not
  // remember it for a manager opened later.
  if (CLoginManageDlg* manager = m_window.Logins().LoginManager())
    manager->SetRowButtonsEnabled(enable);
}

void MainWindowStateHost::RefillLoginManager() {
  if (CLoginManageDlg* manager = m_window.Logins().LoginManager()) manager->FillLogins();
}

void MainWindowStateHost::HideLoginPlaceRow() {
  Record(u"hide the other-terminal row of the login display");
}

void MainWindowStateHost::ReloadReceivedIds() {
  LoadReceivedSids(MainDatabasePath());
}

SyncSince MainWindowStateHost::CollectSyncSince() {
  GetShowDepartment();
  return ReadSyncSince();
}

void MainWindowStateHost::RefreshVisitorsAfterRelogin() {
  m_window.Visitors().RefreshAfterRelogin();
}

void MainWindowStateHost::SendVisitorSessionList() {
  IncomingEventCalls::Current().SendVisitorSessionList();
}

void MainWindowStateHost::ShowLastLoginNoticeAfterRelogin() {
  // The flag holds back only this path. The timer's ShowLastLoginNotice below asks for the notice
  // without looking at it.
  if (!LastLoginNoticeShown) m_window.Logins().ShowLastLoginNotice();
}

void MainWindowStateHost::RefreshPublicGroupItems() {
  ContactPaneCalls::Current().RefreshPublicGroupList();
}

void MainWindowStateHost::ClearServerOfflineNotice() {
  Record(u"clear the mark of a server notice that took the account offline");
}

int MainWindowStateHost::ShowMessageBox(const QString& text, const QString& caption, int icon,
                                        int buttons, int layout) {
  // The order changes here: ShowMsgBox takes the icon before the caption, while the interface
  // passes the caption first.
  return ShowMsgBox(&m_window.Dialog(), text, icon, caption, 1, buttons, layout);
}

// Gives the caller two answers: the box's result as the return value and the re-login choice
// through reloginChosen. The box is built here, not through ShowMsgBox, because a field has to be
// set before it runs and another read after it.
int MainWindowStateHost::ShowSignOffNotice(const QString& text, bool withRelogin,
                                           bool& reloginChosen) {
  CMsgBoxDlg box(NoticeParent(&m_window.Dialog()), text, kSignOffCaption, 0, true);
  // The fields are set before DoModal, which returns only once the box has closed.
  box.m_nLayout = 2;
  box.m_nIcon = 0;
  box.m_nOfflineNotice = 1;
  box.m_bRelogin = withRelogin;
  const int result = static_cast<int>(box.DoModal());
  // The box is a local object, so the choice is copied out before it is destroyed. The caller's
  // variable is overwritten whatever it held before.
  reloginChosen = box.m_bReloginChosen;
  return result;
}

void MainWindowStateHost::ShowSignOffMessage(const QString& text) {
  // Same parent choice, caption and layout value 2 as ShowSignOffNotice, but the result is
  // dropped: the caller does not learn how the box was closed.
  ShowMsgBox(NoticeParent(&m_window.Dialog()), text, 0, kSignOffCaption, 1, 0, 2);
}

void MainWindowStateHost::RestartProgram(const QString& parameter) {
  m_window.RestartProgram(parameter);
}

void MainWindowStateHost::QuitApplication() {
  m_window.Desktop().QuitApplication();
}

void MainWindowStateHost::MarkQuitting() {
  // Raises the flag only; nothing is closed here. Ending the program is the separate call
  // QuitApplication.
  ProgramExitingFlag = true;
}

// The timers compare this handle with the foreground window and the window under the pointer, and
// post queued incoming records to it.
HWND MainWindowStateHost::MainWindow() {
  return m_window.Dialog().GetSafeHwnd();
}

bool MainWindowStateHost::Initialised() {
  return m_window.IsInitialised();
}

DockRect MainWindowStateHost::WindowRect() {
  const QRect frame = m_window.Dialog().frameGeometry();
  // Right and bottom lie one past the last pixel, unlike QRect::right() and bottom(). A frame at
  // left 100 with width 300 gives right 400, where QRect::right() would say 399.
  return DockRect{frame.left(), frame.top(), frame.left() + frame.width(),
                  frame.top() + frame.height()};
}

bool MainWindowStateHost::WindowVisible() {
  return m_window.Dialog().isVisible();
}

void MainWindowStateHost::MoveWindow(const DockRect& rect) {
  m_window.Dialog().move(rect.left, rect.top);
  // With edges one past the end, the plain difference is the size: 400 - 100 gives back 300.
  // Adding 1 would make the window grow at each docking move.
  m_window.Dialog().resize(rect.right - rect.left, rect.bottom - rect.top);
  // repaint() draws before it returns, where update() would wait for the event loop.
  m_window.Dialog().repaint();
}

void MainWindowStateHost::SetTopmost(bool topmost) {
  // A refusal is logged and not reported to the caller, so the docking step carries on as if the
  // order had been set.
  if (!SetWindowTopmost(&m_window.Dialog(), topmost))
    LogError(__FILE__, __LINE__, u"the desktop keeps no window in front: %s\r\n",
             topmost ? QStringLiteral("topmost") : QStringLiteral("not topmost"));
}

bool MainWindowStateHost::PopupInFront() {
  return m_window.Openers().PopupInFront();
}

CWnd* MainWindowStateHost::TrayOwner() {
  return &m_window.Dialog();
}

QString MainWindowStateHost::TrayTip() {
  return m_window.Desktop().TrayTip();
}

void MainWindowStateHost::ReAddTrayIcon() {
  m_window.Desktop().ReAddTrayIcon();
}

// Looks at the head of the queue without removing it. An empty queue gives nullopt, which ends the
// tray flashing and hides the message-box pop-up; the test must come first, as front() on an empty
// deque is undefined.
std::optional<PendingHead> MainWindowStateHost::FirstPendingNotice() {
  const std::deque<PendingNotice>& notices = m_window.Pending().Notices();
  if (notices.empty()) return std::nullopt;
  const PendingNotice& first = notices.front();
  return PendingHead{first.key, first.kind, first.avatarIndex, first.senderId};
}

// A null icon is an acceptable answer: FlashTray then keeps its default blink mode. It asks only
// for heads whose avatarIndex is neither -1 nor -2.
QIcon MainWindowStateHost::SenderTrayIcon(const PendingHead& head) {
  ContactInfo sender;
  ContactDirectory::Current().GetContactInfo(head.senderId, sender, true);
  return SenderTrayPicture(sender, head.senderId, head.avatarIndex);
}

std::uint64_t MainWindowStateHost::FileIdCounter() {
  return ::FileIdCounter::Value();
}

void MainWindowStateHost::SaveFileIdCounter(std::uint64_t value) {
  // Kept as decimal text, which holds the full 64-bit range (up to 20 digits). OnTrayHealth calls
  // this only when the counter differs from the value it last saved.
  UserSetup::Instance().WriteString(QStringLiteral("FileId"), QStringLiteral("StartId"),
                                    QString::number(value));
}

void MainWindowStateHost::RegisterHotKeys(bool warn) {
  // The desktop's flag has the opposite sense: the hot-key timer's warn = true arrives there as
  // false.
  m_window.Desktop().RegisterHotKeys(!warn);
}

void MainWindowStateHost::CheckPersonalFolderSize() {
  IncomingEventCalls::Current().CheckPersonalFolderSize();
}

void MainWindowStateHost::ShowLastLoginNotice() {
  m_window.Logins().ShowLastLoginNotice();
}

void MainWindowStateHost::RunScreenCapture() {
  ScreenCaptureCalls::Current().RunCaptureWindow();
}

bool MainWindowStateHost::VoiceEngineReady() {
  return VoiceEngineCalls::Current().Ready();
}

void MainWindowStateHost::PollVoiceEngine(bool release) {
  VoiceEngineCalls::Current().Poll(release);
}

bool MainWindowStateHost::WeatherTipUnderCursor(const QPoint& cursor) {
  return WeatherTipCalls::Current().Contains(cursor);
}

void MainWindowStateHost::HideWeatherTip() {
  WeatherTipCalls::Current().Hide();
}

void MainWindowStateHost::ShowWeatherTip() {
  WeatherTipCalls::Current().Show();
}

bool MainWindowStateHost::MessageBoxTipExists() {
  return MessageBoxTipCalls::Current().Exists();
}

bool MainWindowStateHost::MessageBoxTipShown() {
  return MessageBoxTipCalls::Current().Shown();
}

bool MainWindowStateHost::MessageBoxTipContains(const QPoint& cursor) {
  return MessageBoxTipCalls::Current().Contains(cursor);
}

void MainWindowStateHost::HideMessageBoxTip() {
  MessageBoxTipCalls::Current().Hide();
}

void MainWindowStateHost::UpdateAndPlaceMessageBoxTip(bool show) {
  // Turned round as well: OnMessageBoxTip passes true to open the pop-up, which arrives as false,
  // and false while a shown one follows the notices, which arrives as true.
  MessageBoxTipCalls::Current().UpdateAndPlace(!show);
}

bool MainWindowStateHost::CursorOnTray(const QPoint& cursor) {
  return m_window.Desktop().CursorOnTray(cursor);
}

bool MainWindowStateHost::TrayPlaceKnown() {
  // Only whether a place is known matters here. While it is not, and the pop-up is not shown,
  // OnMessageBoxTip puts its timer to sleep.
  return m_window.Desktop().TrayPoint().has_value();
}

bool MainWindowStateHost::MessageBoxHasEntries() {
  return MessageBoxEntryCalls::Current().HasEntries();
}

void MainWindowStateHost::SetMessageBoxButtonFrame(int frame) {
  m_window.Element(MainElement::kMessageBox).SetImageFrame(frame);
}

HWND MainWindowStateHost::FeatureShowWindow() {
  // The null handle tells OnFeatureShow that there is no window, so its first tick kills the timer
  // and asks for neither the rectangle nor the pause.
  return HWND{};
}

DockRect MainWindowStateHost::FeatureShowRect() {
  return {};
}

void MainWindowStateHost::SetFeatureSlidesPaused(bool paused) {
  Record(paused ? u"pause the new-feature slides" : u"run the new-feature slides");
}
