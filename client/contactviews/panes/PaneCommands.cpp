/*
 * Turns a command id into a call on the pane's host, on the sending functions or on the friend
 * group commands. The result says only that the id was recognised, not that anything was done:
 * history, profile and rename return true even when no record is selected. The pane supplies the
 * state these actions need, namely its host, store, list type and selected record.
 */
#include "contactviews/panes/PaneCommands.h"

#include "PaneListType.h"
#include "contactviews/dialogs/PanePromptDialogs.h"
#include "contactviews/panes/FriendGroupCommands.h"
#include "contactviews/panes/PaneMenuBlocks.h"
#include "contactviews/panes/PaneSending.h"
#include "contactviews/panes/UserListDlg.h"

using namespace PaneCommand;

bool RunSharedCommand(CUserListDlg& pane, UINT id) {
  ContactPaneHost& host = pane.Host();
  switch (id) {
    // These change the main window's view, so the id is posted to it unchanged.
    case kLargeAvatars:
    case kSmallAvatars:
    case kOrganisationView:
    case kCustomGrouping:
    case kRefreshContacts:
      host.PostMainWindowCommand(id);
      return true;
    case kMessage:
      ChatWithSelection(pane, false);
      return true;
    case kFile:
      ChatWithSelection(pane, true);
      return true;
    case kMail:
      MailSelection(pane);
      return true;
    case kBroadcast:
      BroadcastToSelection(pane);
      return true;
    case kPersonalSetup:
      host.OpenPersonalSetup();
      return true;
    case kSystemSetup:
      host.OpenSystemSetup(1);
      return true;
    case kHistory:
      if (const ContactInfo* record = pane.GetSelectedRecord()) {
        host.OpenHistoryFor(record->m_nId, false);
      }
      return true;
    case kProfile:
      if (const ContactInfo* record = pane.GetSelectedRecord()) {
        host.ShowContactCard(record->m_nId);
      }
      return true;
    case kFindContact:
      host.OpenFindDialog();
      return true;
    case kNewFriendGroup:
    case kRenameFriendGroup: {
      // The name of the friend group is asked in the name entry dialog.
      PanePromptDialogs dialogs(&pane, host);
      // commands is given dialogs, so dialogs is declared first and is destroyed after it.
      CFriendGroupCommands commands(pane.Store(), dialogs);
      if (id == kNewFriendGroup) {
        commands.NewFriendGroup();
      } else if (const ContactInfo* record = pane.GetSelectedRecord()) {
        commands.RenameFriendGroup(*record);
      }
      return true;
    }
    // In other list types the command does nothing but still counts as handled, so the caller does
    // not look further.
    case kOrderFriendGroups:
      if (pane.ListType() == PaneList::kOrganisation)
        pane.ShowGroupOrderDlg(GroupOrderKind::FriendGroups);
      return true;
    default:
      return false;
  }
}
