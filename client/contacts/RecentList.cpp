/*
 * Keeps the recent conversations in memory, newest first, and mirrors single entries to the
 * recent_chat table. The table and the saved row count are read once, on first use. A new message
 * is turned into an entry, merged with a matching one or appended, moved to its place by time and
 * saved; Build then trims the list and reports the change. m_showCount says how many leading
 * records Shown hands out, and reports pass through Changed, which can hold them back and merge
 * them into one.
 */
#include "RecentList.h"

#include <algorithm>
#include <unordered_set>

#include "ContactStore.h"
#include "Log.h"
#include "MessageText.h"
#include "ProfileIni.h"
#include "RecentStatements.h"
#include "Sqlite.h"
#include "TextLists.h"
#include "UserFolders.h"

namespace {

QString SetupIni() {
  return UserFolders::UserFolder() + QStringLiteral("/setup.ini");
}

}  // namespace

// The store is kept by reference and must outlive the list.
CRecentList::CRecentList(CContactStore& store) : m_store(store) {}

void CRecentList::LoadOnce() {
  if (m_loaded) return;
  // Set before the read, so a database that fails to open is not tried again on each call; the
  // list then starts empty.
  m_loaded = true;
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 ||
      db.ExecuteQuery(QStringLiteral(
          "SELECT type,from_id,createid,chatid,title,content,last_time FROM recent_chat;")) != 0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
  } else {
    while (db.NextRow() == 0) {
      RecentChatRecord record;
      record.m_nType = db.GetIntAt(0);
      record.m_nFromId = db.GetIntAt(1);
      record.m_nCreateId = db.GetIntAt(2);
      record.m_nChatId = db.GetIntAt(3);
      record.m_strTitle = db.GetTextAt(4);
      record.m_strContent = db.GetTextAt(5);
      // Read as 64 bits because the time is unsigned and may exceed the range of a signed 32-bit
      // integer.
      record.m_nLastTime = static_cast<std::uint32_t>(db.GetInt64At(6));
      m_records.push_back(std::move(record));
    }
  }
  // A negative count (a damaged file) would show every record and be saved back negative.
  m_showCount = std::clamp(ProfileIni::GetInt(SetupIni(), QStringLiteral("RecentChatList"),
                                              QStringLiteral("NUM"), kMaxSavedShowCount),
                           0, kMaxSavedShowCount);
}

void CRecentList::SortNewestFirst() {
  // Strictly greater, so entries of equal time compare as equivalent and the stable sort keeps
  // their order.
  const auto newer = [](const auto& a, const auto& b) { return a.m_nLastTime > b.m_nLastTime; };
  // The list stays in order between changes: only an unordered one is sorted again.
  if (!std::is_sorted(m_records.begin(), m_records.end(), newer))
    std::stable_sort(m_records.begin(), m_records.end(), newer);
}

void CRecentList::MoveToItsPlace(std::size_t position) {
  const std::uint32_t time = m_records[position].m_nLastTime;
  // Where a stable sort newest first puts it among the others (in that order already): after
  // every newer one and, among those of its time, where it stood.
  std::size_t target = 0;
  for (std::size_t i = 0; i + 1 < m_records.size(); ++i) {
    // The index skips the moved entry, so i counts through the others only. With times 50, 40 and
    // a last entry just set to 45, the loop passes 50, stops at 40 and gives target 1: the order
    // becomes 50, 45, 40.
    const std::uint32_t other = m_records[i < position ? i : i + 1].m_nLastTime;
    if (other < time || (other == time && i >= position)) break;
    ++target;
  }
  const auto at = m_records.begin();
  // Rotating by one shifts the entries in between and leaves their relative order alone; an entry
  // already in place is not touched.
  if (target < position)
    std::rotate(at + static_cast<std::ptrdiff_t>(target),
                at + static_cast<std::ptrdiff_t>(position),
                at + static_cast<std::ptrdiff_t>(position) + 1);
  else if (target > position)
    std::rotate(at + static_cast<std::ptrdiff_t>(position),
                at + static_cast<std::ptrdiff_t>(position) + 1,
                at + static_cast<std::ptrdiff_t>(target) + 1);
}

void CRecentList::SetShowCount(int count, bool save) {
  m_showCount = count;
  // A count above the limit applies to this session only, and the saved number stays as it was.
  if (save && m_showCount <= kMaxSavedShowCount) {
    ProfileIni::WriteString(SetupIni(), QStringLiteral("RecentChatList"), QStringLiteral("NUM"),
                            QString::number(m_showCount));
  }
}

void CRecentList::Build() {
  LoadOnce();
  // Sorting has to come before the cut, so that the entries dropped beyond kMaxRecords are the
  // oldest.
  SortNewestFirst();
  if (m_records.size() > kMaxRecords) m_records.resize(kMaxRecords);
  // Brings back a count that LoadMore pushed past the end: with 30 records a count of 45 becomes
  // 30.
  if (m_showCount < 0 || m_showCount > static_cast<int>(m_records.size()))
    m_showCount = static_cast<int>(m_records.size());
  m_showCount = std::min(m_showCount, kMaxRecords);
  Changed();
}

// While a hold is active the change is only noted, so many changes lead to a single report at the
// release.
void CRecentList::Changed() {
  if (m_holds > 0)
    m_changedWhileHeld = true;
  else if (m_changed)
    m_changed();
}

void CRecentList::ReleaseChanges() {
  // Holds nest, and only the release that brings the count to zero reports. A release without a
  // hold stops at the first test, which keeps the count from going negative.
  if (m_holds == 0 || --m_holds > 0 || !m_changedWhileHeld) return;
  // Cleared before the callback, so a change noted during the callback is not lost.
  m_changedWhileHeld = false;
  if (m_changed) m_changed();
}

std::vector<RecentChatRecord> CRecentList::Shown() const {
  // The count can exceed the number of records between changes, so the end is limited to the
  // list's size.
  return {m_records.begin(),
          m_records.begin() + std::min<std::size_t>(m_showCount, m_records.size())};
}

QString CRecentList::MultiPersonTitle(std::int32_t createId, std::int32_t chatId) {
  std::vector<std::int32_t> members;
  SplitIdList(members, GetRecentGroupMembers(UserFolders::MainDbPath(), createId, chatId));
  const std::unordered_set<std::int32_t> distinct(members.begin(), members.end());
  // Right after sign-in the cache is empty until the organisation has arrived, while stored
  // messages are already recorded: a member the contact table knows counts as well.
  int count = 1;  // the signed-in user
  std::vector<std::int32_t> uncached;
  for (const std::int32_t id : distinct) {
    // Already counted by the starting 1. With own id 7 and members 7, 8 and 9, where 8 is cached
    // and 9 is found in the contact table, the title says 3.
    if (id == m_store.OwnRecord().m_nId) continue;
    if (m_store.FindCached(id) != nullptr)
      ++count;
    else
      uncached.push_back(id);
  }
  // One connection for all of them: a burst of stored messages is recorded this way.
  CSqlite db;
  if (!uncached.empty() && db.Open(UserFolders::MainDbPath()) == 0) {
    for (const std::int32_t id : uncached) {
      if (db.ExecuteQuery(QStringLiteral("SELECT id FROM contact WHERE id=?;"), {id}) != 0) {
        LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
        break;
      }
      if (db.NextRow() == 0) ++count;
      db.Finalize();
    }
  }
  ContactInfo creator;
  m_store.GetContactInfo(createId, creator, true);
  return QStringLiteral("%1(%2人)").arg(creator.m_strName).arg(count);
}

QString CRecentList::PublicGroupTitle(std::int32_t sid) const {
  // Three outcomes: no lookup function or no answer gives an empty title, an empty name falls back
  // to the group number, and anything else is the name itself.
  const std::optional<QString> name = m_groupNames ? m_groupNames(sid) : std::nullopt;
  if (!name) return {};
  return name->isEmpty() ? QStringLiteral("群号：%1").arg(sid) : *name;
}

void CRecentList::UpdateRecentGroupLabel(std::int32_t createId, std::int32_t chatId) {
  // Sender id 0 is part of the match because RecordRecentMessage stores multi-person entries with
  // it. A conversation not in the list is left alone.
  const auto found = std::find_if(m_records.begin(), m_records.end(), [&](const auto& record) {
    return record.m_nType == 1 && record.m_nFromId == 0 && record.m_nCreateId == createId &&
           record.m_nChatId == chatId;
  });
  if (found == m_records.end()) return;
  found->m_strTitle = MultiPersonTitle(createId, chatId);
  // The row keeps the title too, so that the pane shows it after the next sign-in.
  SaveRecentChat(found->m_nType, 0, static_cast<std::uint32_t>(createId),
                 static_cast<std::uint32_t>(chatId), found->m_nLastTime, found->m_strContent,
                 found->m_strTitle);
  Changed();
}

bool CRecentList::RecordRecentMessage(std::int32_t type, std::int32_t fromId, std::int32_t createId,
                                      std::int32_t chatId, std::uint32_t lastTime,
                                      const QString& text) {
  // Kinds up to 2 carry message text that is reduced to a summary; the others bring their text
  // ready to show. An empty result leaves the list unchanged.
  QString content = type <= 2 ? MessageToPlainSummary(text) : text;
  if (content.isEmpty()) return false;
  if ((type == 1 || type == 2) && fromId == 0) {
    // Whatever follows the marker, and the marker itself, is kept out of the summary.
    const qsizetype cut = content.indexOf(QStringLiteral("[fileResultId]"));
    if (cut >= 0) content.truncate(cut);
  }
  QString title;
  if (type == 1) {
    title = MultiPersonTitle(createId, chatId);
  } else if (type == 2) {
    title = PublicGroupTitle(chatId);
  } else if (IsGroupVerifyKind(type)) {
    title = QStringLiteral("验证消息");
  }
  if (type == 1 || type == 2) {
    // The sender moves into the text before the id is zeroed: 42 writing "hi" gives "42：hi". With
    // the id at 0, messages from different senders fall into one entry per conversation.
    content = QStringLiteral("%1：%2").arg(static_cast<std::uint32_t>(fromId)).arg(content);
    fromId = 0;
  }
  LoadOnce();
  // MoveToItsPlace relies on the other records being in order already.
  SortNewestFirst();
  RecentChatRecord incoming;
  incoming.m_nType = type;
  incoming.m_nFromId = fromId;
  incoming.m_nCreateId = createId;
  incoming.m_nChatId = chatId;
  incoming.m_nLastTime = lastTime;
  incoming.m_strContent = content;
  incoming.m_strTitle = title;
  const auto found = std::find_if(m_records.begin(), m_records.end(), [&](const auto& record) {
    return IsSameRecentEntry(record, incoming);
  });
  // Taken as an index before push_back, which may invalidate found. For a new entry it equals the
  // old size, which is exactly where push_back puts the record.
  const auto position = static_cast<std::size_t>(found - m_records.begin());
  if (found == m_records.end()) {
    m_records.push_back(incoming);
    // One more row is shown, so the new entry does not push the last visible one out of view.
    if (m_showCount < kMaxSavedShowCount) SetShowCount(m_showCount + 1, true);
  } else {
    // An entry beyond the shown rows comes into view: one more row is shown.
    if (!IsGroupVerifyKind(type) && found - m_records.begin() >= m_showCount &&
        m_showCount < kMaxSavedShowCount)
      SetShowCount(m_showCount + 1, true);
    found->m_nLastTime = lastTime;
    found->m_strContent = content;
    // One-to-one, broadcast and system entries keep their title, as none was worked out for them
    // above.
    if (type == 1 || type == 2 || IsGroupVerifyKind(type)) found->m_strTitle = title;
  }
  MoveToItsPlace(position);
  SaveRecentChat(type, static_cast<std::uint32_t>(fromId), static_cast<std::uint32_t>(createId),
                 static_cast<std::uint32_t>(chatId), lastTime, content, title);
  Build();
  return true;
}

void CRecentList::LoadMore() {
  // The larger count is not saved, and Build limits it to the records there are.
  m_showCount += kLoadMoreStep;
  Build();
}

bool CRecentList::Remove(const RecentChatRecord& entry) {
  const auto found = std::find_if(m_records.begin(), m_records.end(), [&](const auto& record) {
    return IsSameRecentEntry(record, entry);
  });
  if (found == m_records.end()) return false;
  // The keys come from the stored record, since a group verification entry of kind 7 also matches
  // a stored one of kind 9. They must be read before the erase invalidates found.
  DeleteRecentChat(found->m_nType, static_cast<std::uint32_t>(found->m_nFromId),
                   static_cast<std::uint32_t>(found->m_nCreateId),
                   static_cast<std::uint32_t>(found->m_nChatId));
  m_records.erase(found);
  // Showing one row less keeps an older hidden entry from moving up into view: with 5 of 8 shown,
  // 4 of 7 remain.
  if (m_showCount > 0) SetShowCount(m_showCount - 1, true);
  Changed();
  return true;
}
