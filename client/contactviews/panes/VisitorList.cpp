/*
 * Keeps the visitor rows of a contact pane in step with the store and supplies the menu and
 * commands for them. Filling first makes sure the top-level group rows exist and are remembered by
 * id; later refreshes look the group up there, so a group that was never filled is ignored. Both
 * paths collect the visitors with an open session from the store, sort them and hand them to the
 * shared item resync. The collected rows are pointers to the store's records, not copies, so they
 * are used up before the store changes again.
 */
#include "contactviews/panes/VisitorList.h"

#include <algorithm>

#include "ContactListFunctions.h"
#include "ContactStore.h"
#include "contactviews/panes/PaneMenuBlocks.h"
#include "contactviews/panes/UserListDlg.h"
#include "contactviews/trees/ItemResync.h"
#include "contactviews/trees/TreeItems.h"

using namespace PaneCommand;

namespace {

// Visitor conversations: hand over to another agent, or close.
constexpr int kHandOver = 1;
constexpr int kClose = 0;

// Type 1 marks the record as a group, which is how ResyncGroup tells group rows from visitor rows.
ContactInfo GroupRecord(std::int32_t id, const QString& title) {
  ContactInfo group;
  group.m_nId = id;
  group.m_nParentId = 0;
  group.m_nType = 1;
  group.m_strAccount = title;
  group.m_strName = title;
  return group;
}

}  // namespace

// Handing over and closing are offered only when the replied flag is set; the other four commands
// appear either way.
PaneMenu VisitorMenu(bool replied) {
  if (replied) {
    return {MenuCommand(kMessage, QStringLiteral("收发即时消息")),
            MenuCommand(kTransferVisitor, QStringLiteral("客服转换")),
            MenuCommand(kHistory, QStringLiteral("查看消息记录")),
            MenuCommand(kProfile, QStringLiteral("查看详细资料")),
            MenuCommand(kVisitorRemark, QStringLiteral("修改备注名称")),
            MenuCommand(kCloseVisitorSession, QStringLiteral("关闭会话"))};
  }
  return {MenuCommand(kMessage, QStringLiteral("收发即时消息")),
          MenuCommand(kHistory, QStringLiteral("查看消息记录")),
          MenuCommand(kProfile, QStringLiteral("查看详细资料")),
          MenuCommand(kVisitorRemark, QStringLiteral("修改备注名称"))};
}

void VisitorList::Fill() {
  std::vector<ContactInfo> groups{GroupRecord(kWeChatGroup, QStringLiteral("微信粉丝")),
                                  GroupRecord(kMobileSiteGroup, QStringLiteral("移动网站"))};
  if (m_title != QStringLiteral("Tindrel")) {
    groups.push_back(GroupRecord(kAppGroup, QStringLiteral("企业APP")));
  }
  for (const ContactInfo& group : groups) {
    // A group already in the map keeps its item, so a repeated fill adds no second row for it.
    if (m_groups.count(group.m_nId) != 0) continue;
    const HTREEITEM item =
        m_pane.List().InsertItem(HTREEITEM{}, CTreeItems::kLast, group.m_strName, false);
    // A failed insert leaves the group out of the map, so its visitors are skipped and the next
    // fill tries again.
    if (item == HTREEITEM{}) continue;
    m_pane.AttachRecord(item, group);
    m_groups.emplace(group.m_nId, item);
  }
  // One pass over the store's visitors for all the groups.
  std::map<std::int32_t, std::vector<const ContactInfo*>> rows = OpenSessionRows();
  // Indexing creates an empty list for a group without open sessions, so that group is still
  // resynced.
  for (const auto& [id, item] : m_groups)
    ResyncGroup(item, rows[id]);
}

void VisitorList::RefreshVisitorGroup(const ContactInfo& visitor) {
  ContactInfo stored = visitor;
  stored.m_bIsVisitor = 1;
  // The store is updated before the refill because the refill reads its rows from there, not from
  // the argument.
  m_pane.Store().PutCached(stored);
  RefillGroup(visitor.m_nParentId);
}

void VisitorList::RefillGroup(std::int32_t groupId) {
  const auto group = m_groups.find(groupId);
  if (group == m_groups.end()) return;
  std::map<std::int32_t, std::vector<const ContactInfo*>> rows = OpenSessionRows();
  ResyncGroup(group->second, rows[groupId]);
}

std::map<std::int32_t, std::vector<const ContactInfo*>> VisitorList::OpenSessionRows() const {
  std::map<std::int32_t, std::vector<const ContactInfo*>> rows;
  for (const auto& [id, visitor] : m_pane.Store().Visitors()) {
    if (visitor.m_bVisitorSessionOpen && m_groups.contains(visitor.m_nParentId))
      rows[visitor.m_nParentId].push_back(&visitor);
  }
  return rows;
}

void VisitorList::ResyncGroup(HTREEITEM group, std::vector<const ContactInfo*>& rows) {
  // Larger values come first; the stable sort leaves equal ones in the order the store lists them.
  std::stable_sort(rows.begin(), rows.end(), [](const ContactInfo* a, const ContactInfo* b) {
    return a->m_pReserved > b->m_pReserved;
  });
  // Group rows under the group stay above the visitors.
  std::vector<HTREEITEM> current = ChildItems(m_pane, group);
  // With children group, group, visitor, visitor, the search stops at the third, and only the last
  // two go to the resync. A child without a record also ends the search.
  const auto firstVisitor = std::find_if(current.begin(), current.end(), [&](HTREEITEM item) {
    const ContactInfo* record = m_pane.List().GetItemContact(item);
    return !record || record->m_nType != 1;
  });
  current.erase(current.begin(), firstVisitor);
  ResyncItems(m_pane, group, std::move(current), rows, PersonRowText);
}

PaneMenu VisitorList::Menu() {
  if (m_pane.SelectedCount() > 1) return {};
  const ContactInfo* record = m_pane.GetSelectedRecord();
  if (!record || !record->m_bIsVisitor) return {};
  return VisitorMenu(record->m_bVisitorReplied != 0);
}

bool VisitorList::OnCommand(UINT id) {
  const ContactInfo* record = m_pane.GetSelectedRecord();
  switch (id) {
    case kTransferVisitor:
    case kCloseVisitorSession:
      // Without a selected record nothing is sent, yet the command still counts as handled.
      if (record)
        m_pane.Host().TransferVisitor(id == kTransferVisitor ? kHandOver : kClose, record->m_nId);
      return true;
    case kVisitorRemark:
      EditVisitorRemark();
      return true;
    default:
      return false;
  }
}

void VisitorList::EditVisitorRemark() {
  const ContactInfo* record = m_pane.GetSelectedRecord();
  if (!record) return;
  m_pane.EditVisitorRemark(record->m_nId, record->m_strDescription);
}
