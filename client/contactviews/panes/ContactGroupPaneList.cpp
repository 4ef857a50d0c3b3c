/*
 * Joins a contact pane to the user's contact groups. The group list holds the data and does the
 * edits, while the view draws it in the pane's tree; the callback set in the constructor is the
 * one place here where rows are drawn. Commands act on the caret row only when its kind fits:
 * removal needs a member row, while renaming, deleting and adding members need a group row without
 * a member.
 */
#include "contactviews/panes/ContactGroupPaneList.h"

#include "contactviews/panes/GroupPaneMenus.h"
#include "contactviews/panes/GroupPaneTargets.h"
#include "contactviews/panes/PaneMenuBlocks.h"
#include "contactviews/panes/UserListDlg.h"

using namespace PaneCommand;

ContactGroupPaneList::ContactGroupPaneList(CUserListDlg& pane)
    : m_pane(pane),
      m_dialogs(&pane, pane.Host()),
      m_groups(pane.Store(), m_dialogs),
      m_view(pane.List()) {
  m_groups.SetChanged([this](std::int32_t id) {
    // Id 0 stands for the whole list and redraws it; another id redraws that group alone.
    if (id == 0)
      m_view.ShowAll(m_groups.Groups());
    else
      m_view.ShowGroup(m_groups.Groups(), id);
  });
}

void ContactGroupPaneList::Fill() {
  m_groups.Build();
}

PaneMenu ContactGroupPaneList::Menu() {
  return ContactGroupMenu(GroupPaneMenuStateOf(m_pane));
}

bool ContactGroupPaneList::OnCommand(UINT id) {
  const CaretRows caret = CaretRowsOf(m_pane);
  switch (id) {
    case kRemoveFromContactGroup:
      if (caret.member != nullptr) m_groups.RemoveMember(caret.group->m_nId, caret.member->m_nId);
      // Still true when the caret row does not fit, so the pane's shared commands do not run for
      // this id.
      return true;
    case kRenameContactGroup:
      if (caret.group != nullptr && caret.member == nullptr) m_groups.Rename(caret.group->m_nId);
      return true;
    case kDeleteContactGroup:
      if (caret.group != nullptr && caret.member == nullptr) m_groups.Delete(caret.group->m_nId);
      return true;
    case kAddToContactGroup:
      if (caret.group != nullptr && caret.member == nullptr)
        m_groups.AddMembers(caret.group->m_nId);
      return true;
    case kOrderContactGroups:
      m_pane.ShowGroupOrderDlg(GroupOrderKind::ContactGroups);
      return true;
    default:
      return false;
  }
}

ContactPaneList::DropTarget ContactGroupPaneList::DropTargetOf(HTREEITEM item) const {
  return m_pane.List().IsRootItem(item) ? DropTarget::ContactGroup : DropTarget::Persons;
}
