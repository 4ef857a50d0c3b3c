/*
 * Answers the main window's commands on top of MainWindowParts, which gives access to the dialog,
 * the desktop side, the search box, the connection and the conversation windows. Work outside the
 * window goes through the Current() object of a calls interface, looked up at each call, so a
 * replaced implementation takes effect at once. The connection and the search box are tested for
 * null before use, and a command without its part does nothing or answers false or an empty list.
 * Dialogs and message boxes get the window's dialog as their parent or as the starting point for
 * finding one.
 */
#include "MainWindowCommandHost.h"

#include "Aboutdlg.h"
#include "ActiveModalScope.h"
#include "AutomatchRichEdit.h"
#include "ChatDlgCalls.h"
#include "ChatWindows.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "HistoryCalls.h"
#include "MainPanelElements.h"
#include "MainSearchBox.h"
#include "MainWindowDesktop.h"
#include "MainWindowParts.h"
#include "OwnConnection.h"
#include "OwnPresence.h"
#include "RemoteAssistance.h"
#include "SettingsCalls.h"
#include "ShowMsgBox.h"
#include "SignInValues.h"
#include "TenSileDialog.h"

// Reads the state from the contact model's own record at each call, so there is no copy here that
// could fall behind a presence change.
int MainWindowCommandHost::OwnPresence() {
  return ContactModelCalls::Current().OwnRecord().m_nState;
}

void MainWindowCommandHost::SetStatusOnline() {
  m_window.Desktop().OwnPresence().SetStatusOnline();
}

void MainWindowCommandHost::SetStatusAway() {
  m_window.Desktop().OwnPresence().SetStatusAway();
}

void MainWindowCommandHost::SetStatusOffline() {
  m_window.Desktop().OwnPresence().SetStatusOffline();
}

void MainWindowCommandHost::UpdateOwnAvatar() {
  m_window.Desktop().OwnPresence().UpdateOwnAvatar();
}

void MainWindowCommandHost::LoadOwnContact() {
  m_window.Desktop().OwnPresence().LoadOwnContact(m_window.IsInitialised());
}

// True only for the connection state 1; all other values, whatever they mean, count as no sign-in
// running.
bool MainWindowCommandHost::SignInRunning() {
  return ConnectionState == 1;
}

void MainWindowCommandHost::SignInAgain(int presence) {
  if (COwnConnection* connection = m_window.Connection()) connection->SignInAgain(presence);
}

void MainWindowCommandHost::CancelReloginTimer() {
  if (COwnConnection* connection = m_window.Connection()) connection->CancelReloginTimer();
}

// No connection object counts as not switched, so the answer is false before the connection is
// made and after it is closed.
bool MainWindowCommandHost::OrganisationModeSwitched() {
  const COwnConnection* connection = m_window.Connection();
  return connection && connection->OrganisationModeSwitched();
}

int MainWindowCommandHost::AccountChanged() {
  return m_window.AccountChanged();
}

// The caller's button set goes through unchanged and the message box's result comes back
// unchanged, so a caller must compare it with ShowMsgBox's own result values.
int MainWindowCommandHost::Ask(const QString& text, int buttons) {
  // Over the modal dialog open meanwhile, if any.
  return ShowMsgBox(NoticeParent(&m_window.Dialog()), text, 0, QStringLiteral("提示"), 1, buttons);
}

void MainWindowCommandHost::RestartProgram(const QString& argument) {
  m_window.RestartProgram(argument);
}

// Only raises the program-wide flag; it closes nothing. Ending the program is the separate step
// QuitApplication.
void MainWindowCommandHost::MarkQuitting() {
  ProgramExitingFlag = true;
}

void MainWindowCommandHost::QuitApplication() {
  m_window.Desktop().QuitApplication();
}

bool MainWindowCommandHost::RemoteAssistanceRunning() {
  return IsRemoteAssistanceRunning(m_window.OpenChatWindows());
}

// The :: in the body selects the free function; without it the name would resolve to this method
// itself, which accepts no argument.
void MainWindowCommandHost::EndRemoteAssistanceRequests() {
  ::EndRemoteAssistanceRequests(m_window.OpenChatWindows());
}

std::vector<std::int32_t> MainWindowCommandHost::SearchBoxIds() {
  const CAutomatchRichEdit* box = m_window.Search().Box();
  return box ? box->GetMatchedIds() : std::vector<std::int32_t>{};
}

// The box is tested first because the search part exists even while it has no box to take the
// matches from.
void MainWindowCommandHost::StartChatFromSearch() {
  if (m_window.Search().Box()) m_window.Search().StartChatFromSearch();
}

void MainWindowCommandHost::OpenChatWindow(std::int32_t contactId, bool chooseFiles) {
  m_window.OpenChatWindows().OpenChatWindow(contactId, chooseFiles);
}

void MainWindowCommandHost::ShowFeedTab(bool shown) {
  m_window.ShowFeedTab(shown);
}

void MainWindowCommandHost::LayOutHeader() {
  m_window.LayoutTopButtons(true);
}

// Caption, tips and picture strip must agree on the view, so all of them follow from the same test
// for viewType 1. Any other value shows the custom groups.
void MainWindowCommandHost::ShowOrganisationTab(int viewType) {
  const QString text = viewType == 1 ? QStringLiteral("组织结构") : QStringLiteral("联系人");
  CExControl& tab = m_window.Element(MainElement::kContactsTab);
  tab.SetCheck(true);
  tab.SetTipText(text);
  // The tab button's strip of the view: three 57 x 29 frames, the custom groups' strip below
  // the organisation tree's.
  // The other tabs draw from the same picture: reloading it would free theirs.
  const QString strip = QStringLiteral("kiv_main_tab.png");
  tab.m_pImage = m_window.Dialog().FindSkinImage(strip, false);
  if (tab.m_pImage == nullptr) tab.m_pImage = m_window.Dialog().LoadSkinImage(strip);
  tab.m_nFrameWidth = 57;
  tab.m_nFrameHeight = 29;
  tab.m_nFrameCount = 3;
  tab.m_nSrcX = 0;
  // Offset of the strip inside the shared picture: viewType 1 reads the rows 0 to 28, the custom
  // groups the rows 116 to 144.
  tab.m_nSrcY = viewType == 1 ? 0 : 116;
  CExControl& label = m_window.Element(MainElement::kPaneCaption);
  label.SetText(text);
  label.SetVisible(true);
  m_window.Element(MainElement::kViewMenu).SetTipText(text);
  m_window.Dialog().update();
}

void MainWindowCommandHost::RequestSync() {
  m_window.RequestSync();
}

void MainWindowCommandHost::CreatePublicGroup() {
  m_window.CreatePublicGroup();
}

void MainWindowCommandHost::ShowMainWindow() {
  m_window.ShowMainWindow();
}

void MainWindowCommandHost::OpenSystemSetup(int page) {
  SettingsCalls::Current().OpenSystemSetupPage(page);
}

void MainWindowCommandHost::OpenPersonalSetup() {
  SettingsCalls::Current().OpenPersonalSetupPage(1);
}

void MainWindowCommandHost::OpenMessageManager() {
  HistoryCalls::Current().OpenMessageManager();
}

void MainWindowCommandHost::OpenFindDialog() {
  ContactPaneCalls::Current().OpenFindDialog();
}

// The call blocks until the user closes the box, so the commands behind it run on only afterwards.
void MainWindowCommandHost::ShowAboutBox() {
  CAboutdlg about(&m_window.Dialog());
  about.DoModal();
}
