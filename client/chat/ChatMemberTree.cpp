#include "ChatMemberTree.h"

#include "ContactListFunctions.h"
#include "contactviews/trees/TreeItems.h"
#include "contactviews/trees/UserList.h"

namespace {

// What places a person among the others: the presence class and the level.
bool SamePlace(const ContactInfo& a, const ContactInfo& b) {
  return ClassOfContact(a) == ClassOfContact(b) && a.m_nMemberLevel == b.m_nMemberLevel;
}

}  // namespace

ChatMemberTree::ChatMemberTree(CUserList* list) : m_list(list) {}

ChatMemberTree::~ChatMemberTree() = default;

void ChatMemberTree::Fill(std::span<const std::int32_t> ids, const RecordOf& recordOf) {
  // The rows met in this fill carry its number; the others are of people who left.
  const std::uint64_t fill = ++m_fills;
  bool reorder = false;
  for (const std::int32_t id : ids) {
    auto [found, added] = m_rows.try_emplace(id);
    Row& row = found->second;
    if (row.fill == fill) continue;
    ContactInfo fresh;
    if (!recordOf(id, fresh)) {
      // Nobody to show: a new row goes at once, a shown one with the people who left.
      if (added) m_rows.erase(found);
      continue;
    }
    row.fill = fill;
    if (added) {
      row.record = std::make_unique<ContactInfo>(std::move(fresh));
      row.item =
          m_list->InsertItem(HTREEITEM{}, CTreeItems::kLast, PersonRowText(*row.record), true);
      m_list->SetItemContact(row.record.get(), row.item);
      reorder = true;
      continue;
    }
    ContactInfo& shown = *row.record;
    const bool text =
        shown.m_strName != fresh.m_strName || shown.m_strDescription != fresh.m_strDescription;
    reorder = reorder || !SamePlace(shown, fresh);
    // The row's expanded mark stays with the row.
    const std::uint8_t mark = shown.m_bListMark;
    shown = std::move(fresh);
    shown.m_bListMark = mark;
    if (text) m_list->SetItemText(row.item, PersonRowText(shown));
  }
  for (auto row = m_rows.begin(); row != m_rows.end();) {
    if (row->second.fill == fill) {
      ++row;
      continue;
    }
    m_list->DeleteItem(row->second.item);
    row = m_rows.erase(row);
  }
  if (reorder) m_list->KeepGroupOrder(HTREEITEM{});
  // Any field may show (avatar, presence): the visible rows are painted once.
  m_list->viewport()->update();
}

bool ChatMemberTree::ApplyPresence(std::int32_t id, std::int32_t state, std::int32_t phoneState) {
  const auto found = m_rows.find(id);
  if (found == m_rows.end()) return false;
  ContactInfo& record = *found->second.record;
  if (record.m_nState == state && record.m_nPhoneState == phoneState) return true;
  record.m_nState = state;
  record.m_nPhoneState = phoneState;
  m_list->PlaceInGroupOrder(found->second.item);
  return true;
}

void ChatMemberTree::ApplyLevels(const std::function<std::int32_t(std::int32_t)>& levelOf) {
  for (auto& [id, row] : m_rows) {
    const std::int32_t level = levelOf(id);
    if (row.record->m_nMemberLevel == level) continue;
    row.record->m_nMemberLevel = level;
    m_list->PlaceInGroupOrder(row.item);
  }
}

const ContactInfo* ChatMemberTree::Find(std::int32_t id) const {
  const auto found = m_rows.find(id);
  return found == m_rows.end() ? nullptr : found->second.record.get();
}

HTREEITEM ChatMemberTree::ItemOf(std::int32_t id) const {
  const auto found = m_rows.find(id);
  return found == m_rows.end() ? HTREEITEM{} : found->second.item;
}

std::vector<ContactInfo> ChatMemberTree::Records() const {
  std::vector<ContactInfo> records;
  records.reserve(m_rows.size());
  for (const auto& [id, row] : m_rows)
    records.push_back(*row.record);
  return records;
}
