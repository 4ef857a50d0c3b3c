#pragma once
// Shows the recent-conversations list in a contact list of the recent drawing mode: one root
// row per shown entry, then the "more" row (kind 1000, drawn as "加载更多>>") while more
// entries are kept than shown. Rows are reused across updates: only the difference in count
// is inserted or deleted and the entries are copied into the rows' records, which this view
// owns. UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "RecentChatRecord.h"
#include "TreeItemWalk.h"

class CRecentList;
class CUserList;

class CRecentTreeView {
 public:
  explicit CRecentTreeView(CUserList& list);
  ~CRecentTreeView();
  CRecentTreeView(const CRecentTreeView&) = delete;
  CRecentTreeView& operator=(const CRecentTreeView&) = delete;

  void Show(const CRecentList& recent);
  // The record of a row, or null.
  const RecentChatRecord* RecordOf(HTREEITEM item) const;
  // The record of the first shown row of that kind, with no partner and those ids, or null.
  const RecentChatRecord* FindRecentEntry(int type, std::int32_t createId,
                                          std::int32_t chatId) const;

 private:
  CUserList& m_list;
  std::vector<std::pair<HTREEITEM, std::unique_ptr<RecentChatRecord>>> m_rows;
};
