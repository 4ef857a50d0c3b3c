/*
 * Connects the main window to the group commands, the contact synchronisation and the visitor
 * records. The methods gather what those need, such as the own id, the connection state and the
 * current tab, pass it on, and then bring buttons, tabs and contact lists in line with the result.
 * The tab row is fetched through a callable at each use, so it need not exist yet when the object
 * is constructed. Texts from the group commands come back through ShowGroupMessage.
 */
#include "MainWindowGroups.h"

#include "BCMenu.h"
#include "ChatWindows.h"
#include "ConnectionMessages.h"
#include "ContactIdSet.h"
#include "ContactModelCalls.h"
#include "ExControl.h"
#include "GroupWindowCalls.h"
#include "MainPanelElements.h"
#include "MainWindowGlobals.h"
#include "MainWindowParts.h"
#include "MainWindowTabs.h"
#include "PostQueue.h"
#include "ShowMsgBox.h"
#include "SignInValues.h"
#include "SkinWindows.h"
#include "StatementSupport.h"
#include "SyncResults.h"
#include "TenSileDialog.h"
#include "UserFolders.h"

namespace {

// Read from the contact model on each call instead of being kept, so a changed own record takes
// effect at once.
std::int32_t OwnId() {
  return ContactModelCalls::Current().OwnRecord().m_nId;
}

}  // namespace

CMainWindowGroups::CMainWindowGroups(MainWindowParts& window, std::function<MainWindowTabs&()> tabs)
    : m_window(window), m_tabs(std::move(tabs)) {}

void CMainWindowGroups::RequestSync() {
  SyncResults::RequestSync(ContactModelCalls::Current().OwnRecord().m_nState);
}

void CMainWindowGroups::ReloadNoHintLists() {
  SyncResults::ReloadNoHintLists();
}

void CMainWindowGroups::ApplyExistingContacts(std::uint32_t timeStamp) {
  // The set of existing ids is read here, so it must not be emptied before this call.
  const SyncResults::DeletionOutcome outcome = SyncResults::MarkDeletedContacts(
      MainDatabasePath(), UserFolders::UserFolder() + QStringLiteral("/setup.ini"), timeStamp,
      ContactIdSet::Current(), OwnId());
  if (outcome.ownAccountDeleted) {
    // Set before the two messages are posted, so that their handlers already find the flag. The
    // messages are posted, not sent, so the rest of this method runs first.
    AccountDeletedFlag = true;
    PostToWindow(GetMainWindowHandle(), kMsgForcedOffline, 0,
                 std::make_unique<QString>(QString::fromUtf16(SyncResults::kAccountDeletedText)));
    PostToWindow(GetMainWindowHandle(), WM_COMMAND, kCmdGoOffline, 0);
  }
  // Nothing removed: the list is done with, and the contact lists need no rebuild.
  if (outcome.deleted.empty()) ContactIdSet::Replace({});
  // The removed contacts go offline before the message below has the lists rebuilt.
  for (std::int32_t id : outcome.deleted)
    ContactModelCalls::Current().SetContactOffline(id);
  // The contact model rebuilds the lists as after a full contact list.
  m_window.Dialog().SendMessage(kMsgContactListDone, 1, 0);
}

// The actions capture this object, so the click map must not run them after it is gone.
void CMainWindowGroups::RegisterClicks(const std::function<void(int, std::function<void()>)>& add) {
  add(13, [this] { RequestSync(); });
  add(32, [this] { OnCreateButton(); });
}

void CMainWindowGroups::OnCreateButton() {
  CTenSileDialog& dialog = m_window.Dialog();
  CExControl& button = m_window.Element(MainElement::kCreateGroup);
  // The cursor position is in screen coordinates, so the button's rectangle is converted to them
  // before the two are compared.
  const QRect onScreen(dialog.mapToGlobal(button.ClientRect().topLeft()),
                       button.ClientRect().size());
  switch (GroupCommands::ActionOfCreateClick(onScreen, QCursor::pos(), m_tabs().GroupView())) {
    case GroupCommands::CreateAction::Menu: {
      BCMenu menu;
      for (const GroupCommands::MenuItem& item : GroupCommands::kCreateMenu)
        menu.AppendODMenu(QString::fromUtf16(item.text), 0, item.command);
      // QRect::bottom() is the last row inside the button, so 1 leads to the first row below it
      // and 2 more leave a gap: a button with its top at 201 and a height of 25 has its bottom at
      // 225, and the menu opens at 228.
      TrackSkinPopupMenu(onScreen.left(), onScreen.bottom() + 1 + 2, &dialog, &menu);
      break;
    }
    case GroupCommands::CreateAction::ContactGroup:
      GroupWindowCalls::Current().AskContactGroupName();
      break;
    case GroupCommands::CreateAction::PublicGroup:
      CreatePublicGroup();
      break;
  }
}

void CMainWindowGroups::CreatePublicGroup() {
  // Loaded once, so both comparisons below see the same state even if the connection changes
  // meanwhile.
  const std::int32_t state = ConnectionState.load();
  const bool signedIn = state == 2 || state == 3;
  if (!m_groupCommands.CreatePublicGroup(&m_window.Dialog(), OwnId(), signedIn, g_bMayCreateGroups))
    return;
  // Reached only after the group commands reported success; a refused or abandoned creation leaves
  // the tabs as they are.
  if (m_tabs().GroupView() == 1) m_tabs().SelectPublicGroups();
}

void CMainWindowGroups::LoadPublicGroupAdmins() {
  const bool administrator = m_groupCommands.LoadAdministrators(OwnId());
  m_tabs().SetGroupAdmin(administrator);
  const GroupCommands::ButtonPlaces places =
      GroupCommands::PlaceButtons(m_window.Dialog().width(), administrator, m_tabs().CurrentTab());
  m_window.Element(MainElement::kCreateGroup).MoveTo(places.create);
  if (administrator) m_window.Element(MainElement::kGroupAdministration).MoveTo(places.admin);
  // Set for administrators and others alike, so the button also disappears when a reload finds the
  // right gone; its place matters only to administrators.
  m_window.Element(MainElement::kGroupAdministration).SetVisible(places.adminShown);
  m_window.Dialog().update();
}

void CMainWindowGroups::OpenPublicGroupBySid(std::uint32_t sid) {
  m_groupCommands.OpenPublicGroupBySid(sid, OwnId(), m_window.OpenChatWindows());
}

bool CMainWindowGroups::DismissPublicGroupInPane(std::uint32_t first, std::uint32_t second) {
  return GroupWindowCalls::Current().DismissPublicGroup(first, second);
}

void CMainWindowGroups::SetGroupMessageBox(GroupCommands::ShowText showText) {
  m_groupMessageBox = std::move(showText);
}

void CMainWindowGroups::ShowGroupMessage(const QString& text) {
  // Looked up at each message, so a replacement set after construction still takes effect; an
  // empty function brings back the message box.
  if (m_groupMessageBox) {
    m_groupMessageBox(text);
    return;
  }
  ShowMsgBox(&m_window.Dialog(), text, 0, QStringLiteral("提示"));
}

void CMainWindowGroups::LoadRecentVisitors() {
  m_visitors.LoadRecentVisitors(MainDatabasePath(), UserFolders::UserFolder());
}

void CMainWindowGroups::UpdateVisitorMessageTime(std::int32_t senderId, std::int32_t receiverId,
                                                 std::uint32_t time) {
  VisitorOperations::UpdateMessageTime(senderId, receiverId, time);
}
