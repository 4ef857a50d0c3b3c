/*
 * Mirrors the recent conversations into root rows of a contact list. Show first brings the number
 * of rows to the number of entries, then copies the entries into the rows' records by position, so
 * a handle stands for a place in the list and not for one conversation. Both look-ups walk the
 * same vector from the top.
 */
#include "contactviews/trees/RecentTreeView.h"

#include "RecentList.h"
#include "contactviews/trees/UserList.h"

CRecentTreeView::CRecentTreeView(CUserList& list) : m_list(list) {}

CRecentTreeView::~CRecentTreeView() = default;

void CRecentTreeView::Show(const CRecentList& recent) {
  std::vector<RecentChatRecord> shown = recent.Shown();
  if (recent.HasMore()) shown.push_back(RecentChatRecord{.m_nType = kRecentMoreRow});
  while (m_rows.size() < shown.size()) {
    const HTREEITEM item =
        m_list.InsertItem(HTREEITEM{}, CTreeItems::kLast, QStringLiteral("asd"), false);
    auto record = std::make_unique<RecentChatRecord>();
    // The record lives on the heap, so the address handed over here stays the same when m_rows
    // grows.
    m_list.SetItemRecent(record.get(), item);
    m_rows.emplace_back(item, std::move(record));
  }
  while (m_rows.size() > shown.size()) {
    // The row goes before pop_back frees the record whose address it was given.
    m_list.DeleteItem(m_rows.back().first);
    m_rows.pop_back();
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    *m_rows[i].second = shown[i];
    m_list.InvalidateItem(m_rows[i].first);
  }
}

const RecentChatRecord* CRecentTreeView::RecordOf(HTREEITEM item) const {
  for (const auto& [row, record] : m_rows)
    if (row == item) return record.get();
  return nullptr;
}

const RecentChatRecord* CRecentTreeView::FindRecentEntry(int type, std::int32_t createId,
                                                         std::int32_t chatId) const {
  for (const auto& [row, record] : m_rows) {
    if (record->m_nType == type && record->m_nFromId == 0 && record->m_nCreateId == createId &&
        record->m_nChatId == chatId)
      return record.get();
  }
  return nullptr;
}
