/*
 * Turns a command number into calls on the host, the panes, the settings and the data line. Most
 * cases go straight to one call, while presence changes, quitting and changing the account first
 * pass checks that can refuse them. Those checks share the host's message box, and a refusal comes
 * back before the presence changes or the program ends. A switched organisation mode reaches the
 * same restart by two ways: a presence command that runs into it, or a changed configuration from
 * the server.
 */
#include "MainCommands.h"

#include <vector>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "BroadcastWindowCalls.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "DataLineCalls.h"
#include "DataLineStatements.h"
#include "IncomingEventCalls.h"
#include "MainCommandHost.h"
#include "MainCommandIds.h"
#include "MainWindowGlobals.h"
#include "ProfileIni.h"
#include "SettingsCalls.h"
#include "ShellHelpers.h"
#include "UserSetup.h"

namespace {

// Same value as kConfirmAndCancel but a different meaning: this one is compared with what Ask
// returns, the other two are its buttons argument.
constexpr int kConfirmed = 1;
constexpr int kConfirmAndCancel = 1;
constexpr int kOneButton = 0;
constexpr int kHotKeyPage = 5;

// The list types whose items show avatars: organisation, contact groups, public groups,
// friends, visitor conversations and customer-service staff (not the recent conversations).
constexpr int kListsWithAvatars[] = {0, 5, 2, 3, 6, 7};

}  // namespace

CMainCommands::CMainCommands(MainCommandHost& calls, UserSetup& setup)
    : m_calls(calls), m_setup(setup) {}

// GoOffline and Exit return true when carried out, so their results are inverted here, while
// ChangeAccount already returns the value in this method's sense. An unknown number gives false
// and is left to the window's ordinary handling.
bool CMainCommands::Run(UINT command) {
  using namespace MainCommand;
  switch (command) {
    case kHelpKey:
      return true;
    case kOnline:
      // A refused preamble has already shown its message box, so the command ends here and neither
      // presence nor avatar is touched.
      if (!StatusPreamble()) return true;
      m_calls.SetStatusOnline();
      m_calls.UpdateOwnAvatar();
      return false;
    case kAway:
      if (!StatusPreamble()) return true;
      GoAway();
      return false;
    case kOffline:
      return !GoOffline();
    case kExit:
    case kExitFromTray:
      return !Exit();
    case kChangeAccount:
      return ChangeAccount();
    case kMoreAccounts:
      // Only starts the second copy: this one keeps running, unlike after kChangeAccount, which
      // also quits.
      m_calls.RestartProgram(QString::fromUtf16(kMoreAccountsArgument));
      return false;
    case kShowMainWindow:
      m_calls.ShowMainWindow();
      return false;
    case kPersonalSetupFromAvatar:
    case kPersonalSetup:
      m_calls.OpenPersonalSetup();
      return false;
    case kSystemSetupFromAvatar:
    case kSystemSetup:
      m_calls.OpenSystemSetup(1);
      return false;
    case kMessageManager:
      m_calls.OpenMessageManager();
      return false;
    case kMessageBox:
      IncomingEventCalls::Current().OpenMessageBox(0);
      return false;
    case kHelpCentre:
      OpenHelpPage();
      return false;
    case kCheckUpdate:
      IncomingEventCalls::Current().StartUpgrade();
      return true;
    case kAbout:
      m_calls.ShowAboutBox();
      return false;
    case kBroadcastToEntered:
      BroadcastToEntered();
      return false;
    case kSendFileToEntered:
      SendFileToEntered();
      return false;
    case kChatWithEntered:
      m_calls.StartChatFromSearch();
      return false;
    case kLargeAvatars:
    case kSmallAvatars:
      SetAvatarSize(command == kLargeAvatars);
      return false;
    case kOrganisationTree:
    case kCustomGroups:
      ShowOrganisationView(command == kOrganisationTree ? 1 : 2);
      return false;
    case kRefreshContacts:
      m_calls.RequestSync();
      return false;
    case kAddContactGroup:
      ContactPaneCalls::Current().CreateContactGroup();
      return false;
    case kAddContact:
      m_calls.OpenFindDialog();
      return false;
    case kOrderFriendGroups:
      ContactPaneCalls::Current().ShowFriendGroupOrder();
      return false;
    case kCreatePublicGroup:
      m_calls.CreatePublicGroup();
      return false;
    case kCreateFriendGroup:
      ContactPaneCalls::Current().AskFriendGroupName();
      return false;
    default:
      return false;
  }
}

// The mode switch is tested before the account change, so at most one of the two messages appears.
// The re-login timer is stopped only after both tests pass; a refused command leaves it armed.
// GoOffline does not come through here and stops the timer itself.
bool CMainCommands::StatusPreamble() {
  if (CheckOrganisationModeSwitch()) return false;
  if (m_calls.AccountChanged() != 0) {
    m_calls.Ask(QStringLiteral("登录帐号信息改变，请重新登录！"), kOneButton);
    return false;
  }
  m_calls.CancelReloginTimer();
  return true;
}

namespace {

QString ModeSwitchQuestion() {
  return QStringLiteral("由于管理员切换了组织模式，您需要关闭并重新启动%1。").arg(g_strTitleName);
}

}  // namespace

bool CMainCommands::CheckOrganisationModeSwitch() {
  if (!m_calls.OrganisationModeSwitched()) return false;
  // The box has one button, yet the answer is still compared: any result other than 1 means no
  // restart. The caller gets true in both cases, so the presence change stays refused.
  if (m_calls.Ask(ModeSwitchQuestion(), kOneButton) == kConfirmed) RestartForModeSwitch();
  return true;
}

void CMainCommands::RestartForModeSwitch() {
  // Marked before the new copy is started, so that whatever runs between here and the end of the
  // program already knows it is quitting.
  m_calls.MarkQuitting();
  m_calls.RestartProgram(QString::fromUtf16(kMoreAccountsArgument));
  m_calls.QuitApplication();
}

void CMainCommands::OnOrgConfigChanged(const OrgConfigRecord& record) {
  const OrgConfigChange change = ContactModelCalls::Current().ApplyOrgConfig(record);
  // The tab and the header are updated before the goOffline test, because a change may concern
  // them without taking the user offline.
  if (change.circleChanged) m_calls.ShowFeedTab(record.isCircle == 1);
  if (change.productChanged) m_calls.LayOutHeader();
  if (!change.goOffline) return;
  // The timer goes first, so that a waiting automatic re-login cannot undo the offline state set
  // next.
  m_calls.CancelReloginTimer();
  m_calls.SetStatusOffline();
  m_calls.UpdateOwnAvatar();
  if (change.quit) {
    m_calls.MarkQuitting();
    return;
  }
  if (change.askRestart && m_calls.Ask(ModeSwitchQuestion(), kOneButton) == kConfirmed) {
    // The model learns of the agreement before the restart, since RestartForModeSwitch ends the
    // program.
    ContactModelCalls::Current().ConfirmOrgRestart(record);
    RestartForModeSwitch();
  }
}

// Offline (0) needs a new sign-in, online (2) switches directly, and already away (1) changes no
// presence. The reply phrase is cleared and the avatar updated in all three cases, even when a
// running sign-in keeps SignInAgain from being called.
void CMainCommands::GoAway() {
  switch (m_calls.OwnPresence()) {
    case 0:
      // Back from offline through a new sign-in that asks for away.
      if (!m_calls.SignInRunning()) m_calls.SignInAgain(1);
      break;
    case 2:
      m_calls.SetStatusAway();
      break;
    default:
      break;
  }
  // Away no longer answers with the phrase chosen before; whether it answers stays.
  m_setup.replyText.clear();
  // The selection is reset in memory and in the stored settings together; resetting only one would
  // let the old phrase return or make the two disagree.
  m_setup.nSelect = 0;
  m_setup.WriteInt(QStringLiteral("ReplaySetup"), QStringLiteral("nselect"), 0);
  m_setup.WriteString(QStringLiteral("ReplaySetup"), QStringLiteral("select"), QString());
  m_calls.UpdateOwnAvatar();
}

// With no assistance running there is no question and the answer is true, so callers need no test
// of their own.
bool CMainCommands::ConfirmRemoteAssistanceEnd(const QString& question) {
  if (!m_calls.RemoteAssistanceRunning()) return true;
  if (m_calls.Ask(question, kConfirmAndCancel) != kConfirmed) return false;
  m_calls.EndRemoteAssistanceRequests();
  return true;
}

bool CMainCommands::GoOffline() {
  if (!ConfirmRemoteAssistanceEnd(QStringLiteral("现在离线将会结束当前远程协助，确定离线吗？")))
    return false;
  // Only 2 stops here: 0 (nothing in transfer) and 1 (confirmed) both go on to take the user
  // offline.
  if (ConfirmUnfinishedTransfers(true) == 2) return false;
  m_calls.CancelReloginTimer();
  m_calls.SetStatusOffline();
  m_calls.UpdateOwnAvatar();
  return true;
}

bool CMainCommands::Exit() {
  if (!ConfirmRemoteAssistanceEnd(
          QStringLiteral("退出%1将会结束当前远程协助，确定退出吗？").arg(g_strTitleName))) {
    return false;
  }
  if (ConfirmUnfinishedTransfers(false) == 2) return false;
  m_calls.QuitApplication();
  return true;
}

bool CMainCommands::ChangeAccount() {
  const int transfers = ConfirmUnfinishedTransfers(false);
  if (transfers == 2) return true;
  // The general question is asked only when no transfer was pending; after a 1 the user has
  // already agreed to quit in the transfer question. Declining here returns false, whereas
  // cancelling the transfer question returns true.
  if (transfers == 0 && m_calls.Ask(QStringLiteral("您确定要退出并更改其它帐号登录吗？"),
                                    kConfirmAndCancel) != kConfirmed) {
    return false;
  }
  m_calls.RestartProgram(QString::fromUtf16(kChangeAccountArgument));
  m_calls.QuitApplication();
  return false;
}

int CMainCommands::ConfirmUnfinishedTransfers(bool goingOffline) {
  DataLineCalls& dataLine = DataLineCalls::Current();
  std::vector<DataLineTransfer> unfinished;
  // Unfinished transfers are copied, so that marking them finished later cannot disturb the list
  // being walked.
  for (const DataLineTransfer& transfer : dataLine.Transfers()) {
    if (!transfer.finished) unfinished.push_back(transfer);
  }
  if (unfinished.empty()) return 0;
  const QString question =
      goingOffline ? QStringLiteral("您还有文件没有传输完成，确定离线吗？")
                   : QStringLiteral("您还有文件没有传输完成，确定要退出%1吗？").arg(g_strTitleName);
  if (m_calls.Ask(question, kConfirmAndCancel) != kConfirmed) return 2;
  // The sending ones first, then the receiving ones.
  for (const bool sending : {true, false}) {
    for (const DataLineTransfer& transfer : unfinished) {
      if (transfer.sending != sending) continue;
      // Comes before the row lookup, so a transfer without a stored row is still marked finished;
      // only the row update and the item refresh are skipped for it.
      dataLine.MarkFinished(transfer.fileId, sending);
      DataLineItem row;
      if (!GetDataLineByFileId(row, static_cast<std::uint32_t>(transfer.fileId))) continue;
      row.filestate = 1;
      // A sent file's row records how far it got, for example 300 of 1000 bytes; a received file's
      // row keeps the size it had.
      if (sending) row.filetransize = transfer.transferred;
      UpdateDataLine(row);
      dataLine.ShowItemState(transfer.fileId);
    }
  }
  return 1;
}

void CMainCommands::OpenHelpPage() {
  const QString site =
      ProfileIni::GetString(AppPaths::ProgramPath(QStringLiteral("OEMSet")), QStringLiteral("OEM"),
                            QStringLiteral("MainWeb"), QString::fromUtf16(kDefaultMainWeb), 1024);
  // Without a site the address would have no host, so no browser is opened.
  if (site.isEmpty()) return;
  OpenWebUrl(QStringLiteral("http://%1/sales/help.html").arg(site));
}

void CMainCommands::OpenHotKeySettings() {
  SettingsCalls::Current().OpenSystemSetupPage(kHotKeyPage);
}

void CMainCommands::BroadcastToEntered() {
  std::vector<ContactInfo> recipients;
  for (const std::int32_t id : m_calls.SearchBoxIds()) {
    ContactInfo contact;
    ContactDirectory::Current().GetContactInfo(id, contact, false);
    // Records left with id -1 and visitors are dropped: three entered contacts with one visitor
    // among them give two recipients. If nobody remains, no window opens.
    if (contact.m_nId != -1 && contact.m_bIsVisitor == 0) recipients.push_back(contact);
  }
  if (recipients.empty()) return;
  const ContactInfo& own = ContactModelCalls::Current().OwnRecord();
  BroadcastWindowCalls::Current().CreateBroadcastWindow(own.m_strName, own.m_nId, recipients);
}

void CMainCommands::SendFileToEntered() {
  const std::vector<std::int32_t> ids = m_calls.SearchBoxIds();
  // The file goes to one conversation only, that of the contact entered last.
  if (!ids.empty()) m_calls.OpenChatWindow(ids.back(), true);
}

void CMainCommands::SetAvatarSize(bool large) {
  // Choosing the current size again neither refreshes the lists nor writes the setting. The global
  // is changed last, so the panes are handed the new size as an argument.
  if (g_bLargeAvatars == large) return;
  for (const int listType : kListsWithAvatars)
    ContactPaneCalls::Current().RefreshAllItems(listType, large);
  m_setup.WriteString(QStringLiteral("showavatar"), QStringLiteral("showbig"),
                      large ? QStringLiteral("1") : QStringLiteral("0"));
  g_bLargeAvatars = large;
}

void CMainCommands::ShowOrganisationView(int viewType) {
  // A busy pane drops the command before anything changes, so the stored view type keeps matching
  // the view shown.
  if (ContactPaneCalls::Current().IsOrganisationPaneBusy()) return;
  if (viewType == 1) m_calls.LoadOwnContact();
  ContactPaneCalls::Current().ShowOrganisationView(viewType);
  m_calls.ShowOrganisationTab(viewType);
  m_setup.WriteString(QStringLiteral("showtype"), QStringLiteral("type"),
                      QString::number(viewType));
}
