#include "contactviews/panes/PublicGroupPaneList.h"

#include "ContactSettings.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "RecentStatements.h"
#include "contactviews/dialogs/GroupDialogParts.h"
#include "contactviews/panes/ContactPaneHost.h"
#include "contactviews/panes/GroupPaneMenus.h"
#include "contactviews/panes/GroupPaneTargets.h"
#include "contactviews/panes/MessageTipShield.h"
#include "contactviews/panes/PaneMenuBlocks.h"
#include "contactviews/panes/UserListDlg.h"

using namespace PaneCommand;

PublicGroupPaneList::PublicGroupPaneList(CUserListDlg& pane)
    : m_pane(pane),
      m_dialogs(&pane, pane.Host()),
      m_groups(pane.Store(), m_dialogs),
      m_view(pane.List()) {
  m_groups.SetRecentList(pane.Recent());
  m_groups.SetHost(&pane.Host());
  m_groups.SetChanged([this](std::int32_t id) {
    if (id == 0)
      m_view.ShowAll(m_groups.Groups());
    else
      m_view.ShowGroup(m_groups.Groups(), id);
  });
}

void PublicGroupPaneList::Fill() {
  m_groups.Build();
}

PaneMenu PublicGroupPaneList::Menu() {
  GroupPaneMenuState state = GroupPaneMenuStateOf(m_pane);
  if (const CaretRows caret = CaretRowsOf(m_pane); caret.group != nullptr) {
    PublicGroupInfo group;
    if (m_groups.Records().GetRecord(caret.group->m_nId, group))
      state.groupMuted = IsMessageNoHint(1, group.sid);
  }
  return PublicGroupMenu(state);
}

void PublicGroupPaneList::SendFilesToGroup(HTREEITEM item, const DroppedFiles& dropped) {
  CUserList& list = m_pane.List();
  const HTREEITEM groupItem = list.IsRootItem(item) ? item : list.GetParentItem(item);
  if (const ContactInfo* group = list.GetItemContact(groupItem))
    m_groups.SendFiles(group->m_nId, dropped.files, dropped.folders);
}

void PublicGroupPaneList::OpenGroup(const QString& name) {
  for (const GroupRows& rows : m_groups.Groups()) {
    if (rows.group.m_strName == name) {
      m_groups.OpenChat(rows.group.m_nId, false);
      return;
    }
  }
}

bool PublicGroupPaneList::OnCommand(UINT id) {
  const CaretRows caret = CaretRowsOf(m_pane);
  if (caret.group == nullptr) return false;
  const std::int32_t group = caret.group->m_nId;
  const std::int32_t member = caret.member != nullptr ? caret.member->m_nId : 0;
  const bool onGroup = caret.member == nullptr;
  switch (id) {
    case kMessage:
    case kFile:
      if (!onGroup) return false;  // a member: the pane's conversation with the person
      m_groups.OpenChat(group, id == kFile);
      return true;
    case kHistory: {
      if (!onGroup) return false;
      PublicGroupInfo row;
      if (!GetPublicGroupById(group, row)) {
        m_dialogs.Tell(QStringLiteral("数据库异常！"), QStringLiteral("提示"));
        return true;
      }
      const std::int32_t logId = GetMultiLogIdByChatId(static_cast<std::int32_t>(row.sid));
      if (logId == 0)
        m_dialogs.Tell(QStringLiteral("该群没有聊天记录！"), QStringLiteral("提示"));
      else
        m_pane.Host().OpenHistoryFor(logId, true);
      return true;
    }
    case kAddGroupMembers:
      m_groups.InviteMembers(group);
      return true;
    case kGroupData: {
      if (!onGroup) return false;
      PublicGroupInfo row;
      if (!GetPublicGroupById(group, row)) return true;
      OpenGroupDataWindow({&m_pane.Store(), &m_groups, &m_pane.Host()}, row,
                          m_pane.Store().OwnRecord().m_nId);
      return true;
    }
    case kQuitGroup:
      m_groups.QuitGroup(group);
      return true;
    case kDismissGroup:
      m_groups.DismissGroup(group, false);
      return true;
    case kRemoveGroupMember:
      if (member != 0) m_groups.RemoveMember(group, member);
      return true;
    case kTransferMaster:
      if (member != 0) m_groups.TransferMaster(group, member);
      return true;
    case kRevokeAdmin:
      if (member != 0) m_groups.RevokeAdmin(group, member);
      return true;
    case kGrantAdmin:
      if (member != 0) m_groups.SetAdmin(group, member);
      return true;
    case kBlockTips:
    case kUnblockTips:
      ToggleMessageTipShield(m_dialogs, &m_pane.Host(),
                             TipShieldTargetOf(onGroup ? *caret.group : *caret.member),
                             id == kBlockTips);
      return true;
    default:
      return false;
  }
}
