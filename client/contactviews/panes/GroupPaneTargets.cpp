/*
 * Turns the caret row of a group pane into the records and flags the group menus are chosen by.
 * CaretRowsOf finds the group and member records, and GroupPaneMenuStateOf classifies them,
 * returning as soon as the target is settled, so later fields keep their defaults.
 */
#include "contactviews/panes/GroupPaneTargets.h"

#include "contactviews/panes/UserListDlg.h"

CaretRows CaretRowsOf(CUserListDlg& pane) {
  CUserList& list = pane.List();
  const HTREEITEM caret = list.GetSelectedItem();
  if (caret == HTREEITEM{}) return {};
  if (list.IsRootItem(caret)) return {list.GetItemContact(caret), nullptr};
  // The direct parent is taken as the group, which relies on members sitting exactly one level
  // below a root row.
  return {list.GetItemContact(list.GetParentItem(caret)), list.GetItemContact(caret)};
}

GroupPaneMenuState GroupPaneMenuStateOf(CUserListDlg& pane) {
  GroupPaneMenuState state;
  state.multiSelection = pane.SelectedCount() > 1;
  state.userOffline = !pane.IsUserOnline();
  const HTREEITEM caret = pane.List().GetSelectedItem();
  const CaretRows rows = CaretRowsOf(pane);
  if (caret == HTREEITEM{} || rows.group == nullptr) {
    state.target = GroupPaneTarget::kNothing;
    return state;
  }
  // The same field has two meanings: on the group's record it is the user's own level, on a
  // member's record that member's level.
  state.ownLevel = rows.group->m_nMemberLevel;
  if (rows.member == nullptr) {
    state.target =
        pane.List().ItemHasChildren(caret) ? GroupPaneTarget::kGroup : GroupPaneTarget::kEmptyGroup;
    return state;
  }
  if (rows.member->m_nType != 2) {
    state.target = GroupPaneTarget::kOtherLeaf;
    return state;
  }
  state.target =
      pane.IsOwnRecord(*rows.member) ? GroupPaneTarget::kOwnItem : GroupPaneTarget::kPerson;
  state.memberLevel = rows.member->m_nMemberLevel;
  state.fileUnreachable = rows.member->m_nState == 0 && !pane.Host().OfflineFileRoute();
  return state;
}
