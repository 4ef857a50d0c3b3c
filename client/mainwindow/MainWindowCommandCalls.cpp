/*
 * Carries out the main window's commands by handing them to the parts that do the work: the own
 * presence behind Desktop(), the connection, the search box, the conversation windows, the
 * settings pages. Nothing is stored here; values such as the own record's state or ConnectionState
 * are read anew at the call. The connection and the search box can be absent, so the methods that
 * use them test for null and then do nothing, or answer false or an empty list.
 * ShowOrganisationTab does its work itself, restyling the tab, its caption and the tips for the
 * chosen view.
 */
#include "MainWindowCommandCalls.h"

#include "Aboutdlg.h"
#include "ActiveModalScope.h"
#include "AutomatchRichEdit.h"
#include "CallRecorder.h"
#include "ChatDlgCalls.h"
#include "ContactPaneCalls.h"
#include "KivDlg.h"
#include "OwnConnection.h"
#include "OwnPresence.h"
#include "RemoteAssistance.h"
#include "SettingsCalls.h"
#include "ShowMsgBox.h"
#include "SignInValues.h"

int MainWindowCommandCalls::OwnPresence() {
  return m_window.OwnRecord().m_nState;
}

void MainWindowCommandCalls::SetStatusOnline() {
  m_window.Desktop().OwnPresence().SetStatusOnline();
}

void MainWindowCommandCalls::SetStatusAway() {
  m_window.Desktop().OwnPresence().SetStatusAway();
}

void MainWindowCommandCalls::SetStatusOffline() {
  m_window.Desktop().OwnPresence().SetStatusOffline();
}

void MainWindowCommandCalls::UpdateOwnAvatar() {
  m_window.Desktop().OwnPresence().UpdateOwnAvatar();
}

// Passes on whether the window is already initialised, read at the moment of the call, so the
// loader can tell a load during start-up from a later one.
void MainWindowCommandCalls::LoadOwnContact() {
  m_window.Desktop().OwnPresence().LoadOwnContact(m_window.IsInitialised());
}

bool MainWindowCommandCalls::SignInRunning() {
  return ConnectionState == 1;
}

// Without a connection object the request is dropped silently, so a caller must not take the
// return as a sign that a sign-in has begun.
void MainWindowCommandCalls::SignInAgain(int presence) {
  if (COwnConnection* connection = m_window.Connection()) connection->SignInAgain(presence);
}

void MainWindowCommandCalls::CancelReloginTimer() {
  if (COwnConnection* connection = m_window.Connection()) connection->CancelReloginTimer();
}

bool MainWindowCommandCalls::OrganisationModeSwitched() {
  const COwnConnection* connection = m_window.Connection();
  return connection && connection->OrganisationModeSwitched();
}

int MainWindowCommandCalls::AccountChanged() {
  return m_window.m_nAccountChanged;
}

int MainWindowCommandCalls::Ask(const QString& text, int buttons) {
  // Over the modal dialog open meanwhile, if any.
  return ShowMsgBox(NoticeParent(&m_window), text, 0, QStringLiteral("提示"), 1, buttons);
}

void MainWindowCommandCalls::RestartProgram(const QString& argument) {
  m_window.RestartProgram(argument);
}

void MainWindowCommandCalls::MarkQuitting() {
  ProgramExitingFlag = true;
}

void MainWindowCommandCalls::QuitApplication() {
  m_window.QuitApplication();
}

bool MainWindowCommandCalls::RemoteAssistanceRunning() {
  return IsRemoteAssistanceRunning(m_window.OpenChatWindows());
}

// The leading :: in the body is needed: inside the class the plain name finds this method, which
// takes no argument, and hides the free function.
void MainWindowCommandCalls::EndRemoteAssistanceRequests() {
  ::EndRemoteAssistanceRequests(m_window.OpenChatWindows());
}

// Without a search box the answer is an empty list, so callers need no null check of their own.
std::vector<std::int32_t> MainWindowCommandCalls::SearchBoxIds() {
  const CAutomatchRichEdit* box = m_window.SearchBox();
  return box ? box->GetMatchedIds() : std::vector<std::int32_t>{};
}

void MainWindowCommandCalls::StartChatFromSearch() {
  if (m_window.SearchBox()) m_window.StartChatFromSearch();
}

void MainWindowCommandCalls::OpenChatWindow(std::int32_t contactId, bool chooseFiles) {
  m_window.OpenChatWindows().OpenChatWindow(contactId, chooseFiles);
}

void MainWindowCommandCalls::ShowFeedTab(bool shown) {
  m_window.ShowFeedTab(shown);
}

void MainWindowCommandCalls::LayOutHeader() {
  m_window.LayoutTopButtons(true);
}

void MainWindowCommandCalls::ShowOrganisationTab(int viewType) {
  const QString text = viewType == 1 ? QStringLiteral("组织结构") : QStringLiteral("联系人");
  CExControl& tab = m_window.Element(4);
  tab.SetCheck(true);
  tab.SetTipText(text);
  // The tab button's strip of the view: three 57 x 29 frames, the custom groups' strip below
  // the organisation tree's.
  // The other tabs draw from the same picture: reloading it would free theirs.
  const QString strip = QStringLiteral("kiv_main_tab.png");
  tab.m_pImage = m_window.FindSkinImage(strip, false);
  if (tab.m_pImage == nullptr) tab.m_pImage = m_window.LoadSkinImage(strip);
  tab.m_nFrameWidth = 57;
  tab.m_nFrameHeight = 29;
  tab.m_nFrameCount = 3;
  tab.m_nSrcX = 0;
  // The custom groups' strip starts four frame heights down the picture, 4 x 29 = 116. Only
  // viewType 1 takes row 0; every other value gets the custom groups' strip, as it got their
  // caption above.
  tab.m_nSrcY = viewType == 1 ? 0 : 116;
  CExControl& label = m_window.Element(24);
  label.SetText(text);
  label.SetVisible(true);
  m_window.Element(51).SetTipText(text);
  // The image and frame values are plain fields, and writing them redraws nothing by itself, so
  // one repaint is asked for after the last of them.
  m_window.update();
}

void MainWindowCommandCalls::RequestSync() {
  m_window.RequestSync();
}

void MainWindowCommandCalls::CreatePublicGroup() {
  m_window.CreatePublicGroup();
}

void MainWindowCommandCalls::ShowMainWindow() {
  m_window.ShowMainWindow();
}

void MainWindowCommandCalls::OpenSystemSetup(int page) {
  SettingsCalls::Current().OpenSystemSetupPage(page);
}

void MainWindowCommandCalls::OpenPersonalSetup() {
  SettingsCalls::Current().OpenPersonalSetupPage(1);
}

void MainWindowCommandCalls::OpenMessageManager() {
  CallRecorder::Record(u"main panel", u"open the message manager");
}

void MainWindowCommandCalls::OpenFindDialog() {
  ContactPaneCalls::Current().OpenFindDialog();
}

// The box can live on the stack because DoModal returns only after it has been closed.
void MainWindowCommandCalls::ShowAboutBox() {
  CAboutdlg about(&m_window);
  about.DoModal();
}
