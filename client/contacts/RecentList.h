#pragma once
// The records of the recent-conversations list: every stored message or notice is recorded
// here (RecordRecentMessage) and in table recent_chat; the list holds at most 150 records,
// newest first, and shows a number of them that setup.ini [RecentChatList] NUM keeps (0 to
// 50, one more for each new entry, 20 more for each "load more"). The pane shows Shown() and,
// when HasMore(), the "加载更多>>" row. UI thread.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "RecentChatRecord.h"

class CContactStore;

class CRecentList {
 public:
  static constexpr int kMaxRecords = 150;
  static constexpr int kMaxSavedShowCount = 50;
  static constexpr int kLoadMoreStep = 20;

  explicit CRecentList(CContactStore& store);

  // Told after every change of the records or of the shown count (the pane shows them anew).
  void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }
  // Between these two calls the changes are told once, at the release, when there were any
  // (a burst of received messages refills the pane once, not once a message). They nest.
  void HoldChanges() { ++m_holds; }
  void ReleaseChanges();
  // The name the public-groups pane holds for a group number (empty when it holds no record
  // of the group), or nothing while that pane does not exist: a group entry's title.
  using GroupNames = std::function<std::optional<QString>(std::int32_t sid)>;
  void SetGroupNames(GroupNames names) { m_groupNames = std::move(names); }

  // Loads the table on first use, orders newest first, keeps 150 and clamps the shown count.
  void Build();
  // Records the latest message of a conversation (content as logged; kinds 0-2 in the rich
  // form). False when the summary is empty and nothing was recorded.
  bool RecordRecentMessage(std::int32_t type, std::int32_t fromId, std::int32_t createId,
                           std::int32_t chatId, std::uint32_t lastTime, const QString& content);
  // The "more" row: 20 more shown (not saved).
  void LoadMore();
  // Removes the entry from the list and the table; false when no record matches.
  bool Remove(const RecentChatRecord& entry);

  const std::vector<RecentChatRecord>& Records() const { return m_records; }
  int ShowCount() const { return m_showCount; }
  std::vector<RecentChatRecord> Shown() const;
  bool HasMore() const { return static_cast<int>(m_records.size()) > m_showCount; }

  // The title of a multi-person conversation: "creator(n人)" with the members the cache or
  // the contact table knows, the signed-in user counted once.
  QString MultiPersonTitle(std::int32_t createId, std::int32_t chatId);
  // The members of a multi-person conversation changed: its entry and its row take the title
  // anew.
  void UpdateRecentGroupLabel(std::int32_t createId, std::int32_t chatId);
  // The title of a public group's entry: the pane's name of the group, "群号：n" when the pane
  // holds none, empty while the pane does not exist.
  QString PublicGroupTitle(std::int32_t sid) const;

 private:
  void LoadOnce();
  void SortNewestFirst();
  // The record at the position, the only one out of order, goes where the sort puts it.
  void MoveToItsPlace(std::size_t position);
  void SetShowCount(int count, bool save);
  // Tells the change now, or at the release while held.
  void Changed();

  CContactStore& m_store;
  std::vector<RecentChatRecord> m_records;
  int m_showCount = kMaxSavedShowCount;
  bool m_loaded = false;
  std::function<void()> m_changed;
  int m_holds = 0;
  bool m_changedWhileHeld = false;
  GroupNames m_groupNames;
};
