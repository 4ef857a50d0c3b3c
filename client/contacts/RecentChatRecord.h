#pragma once
// One entry of the recent-conversations list, and the rule that tells two records of the same
// entry apart from others.

#include <QString>

#include <cstdint>

// Entry kinds: 0 one-to-one, 1 multi-person, 2 public group, 3 broadcasts, 4 system messages,
// 5 friend verification, 7-10 group verification (one shared entry), 1000 the "more" row.
struct RecentChatRecord {
  std::int32_t m_nType = 0;
  std::int32_t m_nFromId = 0;
  std::int32_t m_nCreateId = 0;
  std::int32_t m_nChatId = 0;
  std::uint32_t m_nLastTime = 0;
  std::int32_t m_nUnread = 0;
  QString m_strTitle{};
  QString m_strContent{};
};

inline constexpr std::int32_t kRecentMoreRow = 1000;

inline bool IsGroupVerifyKind(std::int32_t kind) {
  return kind >= 7 && kind <= 10;
}

// The same entry: equal kind and ids, and every group-verification kind matches every other.
inline bool IsSameRecentEntry(const RecentChatRecord& a, const RecentChatRecord& b) {
  if (IsGroupVerifyKind(a.m_nType) && IsGroupVerifyKind(b.m_nType)) return true;
  return a.m_nType == b.m_nType && a.m_nFromId == b.m_nFromId && a.m_nCreateId == b.m_nCreateId &&
         a.m_nChatId == b.m_nChatId;
}
