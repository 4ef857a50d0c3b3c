/*
 * Turns the requests of the main window's buttons and menus into calls on the subsystems that own
 * the windows. Most methods are one call on a subsystem's current object; the web link and the new
 * conversation first decide between two ways. The skin button's place and the own id come from
 * callbacks asked at the moment of use, so they are as fresh as the callbacks make them. Two
 * things last between calls: the mark that the message manager is being opened, and the skin
 * chooser's window.
 */
#include "MainWindowOpeners.h"

#include <QWidget>

#include <optional>
#include <vector>

#include "ChatWindows.h"
#include "Communicate.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "ContactViewWindowCalls.h"
#include "FeedCalls.h"
#include "HistoryCalls.h"
#include "Log.h"
#include "LoginWeb.h"
#include "PickedPartners.h"
#include "SettingsCalls.h"
#include "ShellHelpers.h"
#include "TipsCalls.h"

CMainWindowOpeners::CMainWindowOpeners(std::function<QRect()> skinButton,
                                       std::function<std::int32_t()> ownId, ChatWindows& chats)
    : m_skinButton(std::move(skinButton)), m_ownId(std::move(ownId)), m_chats(chats) {}

void CMainWindowOpeners::OpenSystemSetup(int page) {
  SettingsCalls::Current().OpenSystemSetupPage(page);
}

void CMainWindowOpeners::OpenFileTransferSettings() {
  // The settings are first opened at page 1, and only then is page 6 selected in them.
  OpenSystemSetup(1);
  SettingsCalls::Current().SelectSystemSetupPage(6);
}

void CMainWindowOpeners::OpenMessageManager() {
  // Its creation may run the event loop: a second call meanwhile returns at once.
  if (m_bOpeningMessageManager) return;
  m_bOpeningMessageManager = true;
  HistoryCalls::Current().OpenMessageManager();
  m_bOpeningMessageManager = false;
}

void CMainWindowOpeners::OpenFindDialog() {
  ContactPaneCalls::Current().OpenFindDialog();
}

void CMainWindowOpeners::OpenSkinChooser() {
  // Below the skin button, its right part under the button.
  const QRect button = m_skinButton();
  // The chooser's left edge lies 310 pixels left of the button's right edge. A button at x 700, y
  // 40, 60 wide and 24 high gives the point (450, 64).
  const QPoint topLeft(button.x() + button.width() - 310, button.y() + button.height());
  m_popupWindow = TipsCalls::Current().OpenSkinChooser(topLeft);
}

bool CMainWindowOpeners::PopupInFront() const {
  // The QPointer turns null when the chooser is destroyed, so a closed and deleted chooser counts
  // as not in front.
  return m_popupWindow && m_popupWindow->isActiveWindow();
}

void CMainWindowOpeners::OpenGroupAdministration() {
  ContactModelCalls::Current().OpenGroupAdministration();
}

void CMainWindowOpeners::OpenFeedPublish() {
  FeedCalls::Current().OpenFeedPublish();
}

void CMainWindowOpeners::OpenWebLink(const QString& address) {
  if (address.isEmpty()) {
    const std::shared_ptr<CCommunicate> connection = CCommunicate::Main();
    // Without a main connection there is no password hash to sign in with, and nothing is opened.
    if (connection)
      CLoginWeb::OpenWebMail(CCommunicate::GetMainAccount(), connection->GetPasswordHash());
    return;
  }
  if (!OpenWebUrl(address)) LogInfo(u"link not opened: %s\r\n", address);
}

void CMainWindowOpeners::StartNewConversation() {
  const std::int32_t ownId = m_ownId();
  const std::optional<std::vector<std::int32_t>> picked =
      ContactViewWindowCalls::Current().PickContacts(ownId);
  // No value ends the operation here; an empty list goes on, but matches neither branch below and
  // opens nothing.
  if (!picked) return;
  const std::vector<std::int32_t> partners = PickedPartners(*picked, ownId);
  if (partners.size() == 1) {
    m_chats.OpenChatWindow(partners.front(), false);
  } else if (partners.size() >= 2) {
    m_chats.StartMultiChat(false, partners);
  }
}
