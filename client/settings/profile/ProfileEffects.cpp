/*
 * Answers the profile frame from the main window, looked up on each call because there may be
 * none.
 */
#include "ProfileEffects.h"

#include "ContactPaneCalls.h"
#include "KivDlg.h"
#include "MainWindowDesktop.h"
#include "OwnPresence.h"

std::int32_t MainWindowProfileEffects::OwnId() const {
  CKivDlg* main = CKivDlg::Instance();
  return main ? main->OwnRecord().m_nId : 0;
}

bool MainWindowProfileEffects::OwnOffline() const {
  CKivDlg* main = CKivDlg::Instance();
  return !main || main->OwnRecord().m_nState == 0;
}

void MainWindowProfileEffects::OwnProfileSaved() {
  CKivDlg* main = CKivDlg::Instance();
  if (!main) return;
  // The reload goes first, so that the refresh and repaint follow the newly read record.
  main->Desktop().OwnPresence().LoadOwnContact(main->IsInitialised());
  ContactPaneCalls::Current().RefreshContactEntry(
      static_cast<std::uint32_t>(main->OwnRecord().m_nId));
  main->update();
}
