#include "contactviews/panes/RecentPaneList.h"

#include "ContactSettings.h"
#include "ContactStore.h"
#include "RecentList.h"
#include "contactviews/panes/GroupPaneMenus.h"
#include "contactviews/panes/MessageTipShield.h"
#include "contactviews/panes/PaneMenuBlocks.h"
#include "contactviews/panes/UserListDlg.h"

using namespace PaneCommand;

RecentPaneList::RecentPaneList(CUserListDlg& pane, CRecentList& recent)
    : m_pane(pane),
      m_recent(recent),
      m_dialogs(&pane, pane.Host()),
      m_actions(recent, pane.Store(), m_dialogs, pane.Host()),
      m_view(pane.List()) {
  m_recent.SetChanged([this] { m_view.Show(m_recent); });
}

RecentPaneList::~RecentPaneList() {
  m_recent.SetChanged({});
}

void RecentPaneList::Fill() {
  m_recent.Build();
}

const RecentChatRecord* RecentPaneList::CaretEntry() const {
  return m_view.RecordOf(m_pane.List().GetSelectedItem());
}

PaneMenu RecentPaneList::Menu() {
  const RecentChatRecord* entry = CaretEntry();
  if (entry == nullptr) return {};
  RecentMenuState state;
  state.kind = entry->m_nType;
  state.noOfflineFileRoute = !m_pane.Host().OfflineFileRoute();
  if (entry->m_nType == 0) {
    ContactInfo partner;
    m_pane.Store().GetContactInfo(entry->m_nFromId, partner, true);
    state.partnerUnknown = partner.m_nId == -1;
    state.partnerVisitor = partner.m_bIsVisitor != 0;
    state.partnerOffline = partner.m_nState == 0;
    state.visitorSessionOpen = partner.m_bVisitorSessionOpen != 0;
  } else if (entry->m_nType == 2) {
    state.groupMuted = IsMessageNoHint(1, static_cast<std::uint32_t>(entry->m_nChatId));
  }
  return RecentMenu(state);
}

bool RecentPaneList::OnCommand(UINT id) {
  static const std::pair<UINT, int> kActions[] = {
      {kMessage, CRecentActions::kOpen},           {kFile, CRecentActions::kSendFile},
      {kBroadcast, CRecentActions::kBroadcast},    {kMail, CRecentActions::kMail},
      {kHistory, CRecentActions::kHistory},        {kProfile, CRecentActions::kProfile},
      {kRemoveFromRecent, CRecentActions::kRemove}};
  const RecentChatRecord* entry = CaretEntry();
  if (entry == nullptr) return false;
  const RecentChatRecord copy = *entry;  // the action may remove the row
  if (id == kBlockTips || id == kUnblockTips) {
    ToggleMessageTipShield(m_dialogs, &m_pane.Host(), TipShieldTargetOf(copy), id == kBlockTips);
    return true;
  }
  for (const auto& [command, action] : kActions) {
    if (command != id) continue;
    m_actions.ActOnRecentEntry(action, copy, true);
    return true;
  }
  return false;
}

bool RecentPaneList::OnDoubleClick(HTREEITEM item) {
  const RecentChatRecord* entry = m_view.RecordOf(item);
  if (entry == nullptr) return true;
  const RecentChatRecord copy = *entry;
  m_actions.ActOnRecentEntry(CRecentActions::kOpen, copy, false);
  return true;
}
