/*
 * Answers questions about the main window and carries out operations on it for callers that know
 * only the call interface. Most methods pass straight on to the window, to one of its parts such
 * as the desktop side or the pending notices, or to another subsystem's current object. Hardly
 * anything is kept here: presence, notices and counters are read from their owners at each call,
 * so an answer holds only for that moment. Some calls are handed to CallRecorder under the name of
 * the main window.
 */
#include "MainWindowStateCalls.h"

#include "ActiveModalScope.h"
#include "CallRecorder.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "FileIdCounter.h"
#include "KivDlg.h"
#include "LastLoginDlg.h"
#include "Log.h"
#include "LoginManageDlg.h"
#include "MainWindowDesktop.h"
#include "MsgBoxDlg.h"
#include "OwnPresence.h"
#include "RecentStatements.h"
#include "ScreenCaptureCalls.h"
#include "SenderTrayPicture.h"
#include "ShowMsgBox.h"
#include "SignInValues.h"
#include "StatementSupport.h"
#include "UpdaterHandOver.h"
#include "UserSetup.h"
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

// The own contact record is the one place where the presence is kept; this getter and the setter
// below both go to it.
int MainWindowStateCalls::OwnPresence() {
  return ContactModelCalls::Current().OwnRecord().m_nState;
}

void MainWindowStateCalls::SetOwnPresence(int presence) {
  // Changes the record only. The picture and text the user sees are changed separately, by
  // ShowOwnStatus.
  ContactModelCalls::Current().OwnRecord().m_nState = presence;
}

void MainWindowStateCalls::ShowOwnStatus(int column, const QString& text) {
  // The column picks the picture of the status button, and the text is set next to it; a caller
  // has to pass a matching pair, as nothing here compares them.
  m_window.Element(kStatusButton).SetImageFrame(column);
  m_window.SetStatusText(text);
}

void MainWindowStateCalls::UpdateOwnAvatar() {
  m_window.Desktop().OwnPresence().UpdateOwnAvatar();
}

void MainWindowStateCalls::SetStatusOnline() {
  m_window.Desktop().OwnPresence().SetStatusOnline();
}

void MainWindowStateCalls::SetStatusOffline() {
  m_window.Desktop().OwnPresence().SetStatusOffline();
}

void MainWindowStateCalls::SetStatusAway() {
  m_window.Desktop().OwnPresence().SetStatusAway();
}

void MainWindowStateCalls::StartUpdater(const QString& parameter) {
  // The service refused an outdated client (513): the updater's window comes forward. The
  // check after the start (528) runs behind the user's back.
  ::StartUpdater(parameter,
                 parameter == u"513" ? UpdaterWindow::BringForward : UpdaterWindow::Leave);
}

bool MainWindowStateCalls::PendingNoticesEmpty() {
  // Derived from FirstPendingNotice, so the two answers cannot disagree about an empty queue.
  return !FirstPendingNotice().has_value();
}

void MainWindowStateCalls::UpdateChatWindowsForOwnId() {
  Record(u"show the own record in the open chat windows");
}

void MainWindowStateCalls::HideLoginCountElements() {
  for (const int id : kLoginCountElements)
    m_window.Element(id).SetVisible(false);
}

void MainWindowStateCalls::EnableLoginManagerRows(bool enable) {
  // The login manager may not exist; the request then has no effect, and nothing is remembered for
  // a later one.
  if (CLoginManageDlg* manager = m_window.LoginManager()) manager->SetRowButtonsEnabled(enable);
}

void MainWindowStateCalls::RefillLoginManager() {
  if (CLoginManageDlg* manager = m_window.LoginManager()) manager->FillLogins();
}

void MainWindowStateCalls::HideLoginPlaceRow() {
  Record(u"hide the other-terminal row of the login display");
}

void MainWindowStateCalls::ReloadReceivedIds() {
  LoadReceivedSids(MainDatabasePath());
}

SyncSince MainWindowStateCalls::CollectSyncSince() {
  // Called before the times are read, for its effect alone: its result is not used.
  GetShowDepartment();
  return ReadSyncSince();
}

void MainWindowStateCalls::RefreshVisitorsAfterRelogin() {
  m_window.Visitors().RefreshAfterRelogin();
}

void MainWindowStateCalls::SendVisitorSessionList() {
  Record(u"send the visitor session list");
}

void MainWindowStateCalls::ShowLastLoginNoticeAfterRelogin() {
  // The flag keeps a relogin from showing the notice a second time. ShowLastLoginNotice further
  // down does not look at it.
  if (!LastLoginNoticeShown) m_window.ShowLastLoginNotice();
}

void MainWindowStateCalls::RefreshPublicGroupItems() {
  ContactPaneCalls::Current().RefreshPublicGroupList();
}

void MainWindowStateCalls::ClearServerOfflineNotice() {
  Record(u"clear the mark of a server notice that took the account offline");
}

int MainWindowStateCalls::ShowMessageBox(const QString& text, const QString& caption, int icon,
                                         int buttons, int layout) {
  // The icon goes before the caption here, unlike in this method's own parameters; mind the order
  // when changing either.
  return ShowMsgBox(&m_window, text, icon, caption, 1, buttons, layout);
}

int MainWindowStateCalls::ShowSignOffNotice(const QString& text, bool withRelogin,
                                            bool& reloginChosen) {
  CMsgBoxDlg box(NoticeParent(&m_window), text, kSignOffCaption, 0, true);
  // The fields have to be set before DoModal, which returns only when the box is closed. The
  // choice is read afterwards, while the box on the stack still exists.
  box.m_nLayout = 2;
  box.m_nIcon = 0;
  box.m_nOfflineNotice = 1;
  box.m_bRelogin = withRelogin;
  const int result = static_cast<int>(box.DoModal());
  // Written on every return, so the caller need not give the variable a value first.
  reloginChosen = box.m_bReloginChosen;
  return result;
}

void MainWindowStateCalls::ShowSignOffMessage(const QString& text) {
  // The plain form of the notice: same caption, icon 0 and layout 2 as the box above, but without
  // the relogin choice, and the result is dropped.
  ShowMsgBox(NoticeParent(&m_window), text, 0, kSignOffCaption, 1, 0, 2);
}

void MainWindowStateCalls::RestartProgram(const QString& parameter) {
  m_window.RestartProgram(parameter);
}

void MainWindowStateCalls::QuitApplication() {
  m_window.QuitApplication();
}

void MainWindowStateCalls::MarkQuitting() {
  // Only raises the flag for code that asks whether the program is ending; QuitApplication is what
  // ends it.
  ProgramExitingFlag = true;
}

HWND MainWindowStateCalls::MainWindow() {
  return m_window.GetSafeHwnd();
}

bool MainWindowStateCalls::Initialised() {
  return m_window.IsInitialised();
}

DockRect MainWindowStateCalls::WindowRect() {
  const QRect frame = m_window.frameGeometry();
  // DockRect's right and bottom lie one past the last pixel, whereas QRect::right() is the last
  // pixel itself. A frame at x 100 that is 300 wide gives right 400, not 399, so right minus left
  // is the width.
  return DockRect{frame.left(), frame.top(), frame.left() + frame.width(),
                  frame.top() + frame.height()};
}

bool MainWindowStateCalls::WindowVisible() {
  return m_window.isVisible();
}

void MainWindowStateCalls::MoveWindow(const DockRect& rect) {
  m_window.move(rect.left, rect.top);
  // Undoes the sum made in WindowRect: left 100 and right 400 give a width of 300.
  m_window.resize(rect.right - rect.left, rect.bottom - rect.top);
  // Paints at once instead of queueing an update, so the window is drawn at its new place before
  // the caller goes on.
  m_window.repaint();
}

void MainWindowStateCalls::SetTopmost(bool topmost) {
  // A refusal by the desktop is only logged; the caller is not told and goes on as before.
  if (!SetWindowTopmost(&m_window, topmost))
    LogError(__FILE__, __LINE__, u"the desktop keeps no window in front: %s\r\n",
             topmost ? QStringLiteral("topmost") : QStringLiteral("not topmost"));
}

bool MainWindowStateCalls::PopupInFront() {
  return m_window.PopupInFront();
}

CWnd* MainWindowStateCalls::TrayOwner() {
  // A plain pointer to the window without ownership; the caller must not delete it.
  return &m_window;
}

QString MainWindowStateCalls::TrayTip() {
  return m_window.Desktop().TrayTip();
}

void MainWindowStateCalls::ReAddTrayIcon() {
  m_window.Desktop().ReAddTrayIcon();
}

std::optional<PendingHead> MainWindowStateCalls::FirstPendingNotice() {
  const std::deque<PendingNotice>& notices = m_window.Pending().Notices();
  // Tested first because front() of an empty deque is undefined.
  if (notices.empty()) return std::nullopt;
  const PendingNotice& first = notices.front();
  // Copies what the tray needs instead of handing out the notice, so the result stays usable when
  // the queue changes.
  return PendingHead{first.key, first.kind, first.avatarIndex, first.senderId};
}

QIcon MainWindowStateCalls::SenderTrayIcon(const PendingHead& head) {
  ContactInfo sender;
  // Looks the sender up by the id in the copied head; the notice itself need no longer be in the
  // queue.
  ContactDirectory::Current().GetContactInfo(head.senderId, sender, true);
  return SenderTrayPicture(sender, head.senderId, head.avatarIndex);
}

std::uint64_t MainWindowStateCalls::FileIdCounter() {
  // The leading colons name the global FileIdCounter; inside this class the bare name is the
  // method itself.
  return ::FileIdCounter::Value();
}

void MainWindowStateCalls::SaveFileIdCounter(std::uint64_t value) {
  // Stored as decimal text, which keeps all 64 bits of the counter.
  UserSetup::Instance().WriteString(QStringLiteral("FileId"), QStringLiteral("StartId"),
                                    QString::number(value));
}

void MainWindowStateCalls::RegisterHotKeys(bool warn) {
  // The desktop's parameter has the opposite sense: a call with warn true passes false on.
  m_window.Desktop().RegisterHotKeys(!warn);
}

void MainWindowStateCalls::CheckPersonalFolderSize() {
  Record(u"check the personal folder's size");
}

void MainWindowStateCalls::ShowLastLoginNotice() {
  m_window.ShowLastLoginNotice();
}

void MainWindowStateCalls::RunScreenCapture() {
  ScreenCaptureCalls::Current().RunCaptureWindow();
}

bool MainWindowStateCalls::VoiceEngineReady() {
  return false;
}

void MainWindowStateCalls::PollVoiceEngine(bool release) {
  Record(release ? u"release the idle voice engine" : u"poll the voice calls");
}

bool MainWindowStateCalls::WeatherTipUnderCursor(const QPoint& cursor) {
  return WeatherTipCalls::Current().Contains(cursor);
}

void MainWindowStateCalls::HideWeatherTip() {
  WeatherTipCalls::Current().Hide();
}

void MainWindowStateCalls::ShowWeatherTip() {
  WeatherTipCalls::Current().Show();
}

bool MainWindowStateCalls::MessageBoxTipExists() {
  return false;
}

bool MainWindowStateCalls::MessageBoxTipShown() {
  return false;
}

bool MainWindowStateCalls::MessageBoxTipContains(const QPoint&) {
  return false;
}

void MainWindowStateCalls::HideMessageBoxTip() {}

void MainWindowStateCalls::UpdateAndPlaceMessageBoxTip(bool show) {
  Record(show ? u"show the message-box pop-up" : u"refresh the message-box pop-up");
}

QPoint MainWindowStateCalls::LastTrayCursor() {
  return m_window.Desktop().LastTrayCursor();
}

bool MainWindowStateCalls::MessageBoxHasEntries() {
  return false;
}

void MainWindowStateCalls::SetMessageBoxButtonFrame(int frame) {
  // Changes only the picture of element 16; the choice of frame is the caller's.
  m_window.Element(16).SetImageFrame(frame);
}

HWND MainWindowStateCalls::FeatureShowWindow() {
  return HWND{};
}

DockRect MainWindowStateCalls::FeatureShowRect() {
  return {};
}

void MainWindowStateCalls::SetFeatureSlidesPaused(bool paused) {
  Record(paused ? u"pause the new-feature slides" : u"run the new-feature slides");
}
