#include "PendingNotices.h"

#include <algorithm>

#include "ContactDirectory.h"
#include "ContactSettings.h"

namespace {

std::int32_t AvatarOf(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, false);
  return info.m_nId == -1 ? -1 : info.m_nAvatar;
}

}  // namespace

void PendingNotices::AddPendingNotice(std::int32_t kind, std::int32_t id, std::int32_t avatarIndex,
                                      std::int64_t time, const QString& key, std::int32_t chatId,
                                      std::int32_t creatorId, const QString& title) {
  PendingNotice notice;
  if (!title.isEmpty()) notice.title = title;
  notice.key = key;
  notice.count = 1;
  notice.avatarIndex = avatarIndex;
  notice.senderId = id;
  notice.time = time;
  notice.kind = kind;
  if (kind == 2) {
    notice.chatId = chatId;
    notice.creatorId = creatorId;
  }
  PushFront(std::move(notice));
}

void PendingNotices::PushFront(PendingNotice notice) {
  const bool first = m_notices.empty();
  m_notices.push_front(std::move(notice));
  if (m_onNew) m_onNew(first);
}

std::optional<PendingNotice> PendingNotices::TakeFirst(
    const std::function<bool(const PendingNotice&)>& matches) {
  const auto found = std::find_if(m_notices.begin(), m_notices.end(), matches);
  if (found == m_notices.end()) return std::nullopt;
  PendingNotice taken = std::move(*found);
  m_notices.erase(found);
  return taken;
}

void PendingNotices::SetCounts(const std::function<bool(const PendingNotice&)>& matches,
                               std::int32_t count) {
  for (PendingNotice& notice : m_notices) {
    if (matches(notice)) notice.count = count;
  }
}

void PendingNotices::LowerCounts(const std::function<bool(const PendingNotice&)>& matches) {
  for (PendingNotice& notice : m_notices) {
    if (matches(notice) && notice.count > 0) --notice.count;
  }
}

void PendingNotices::RemoveAll(const std::function<bool(const PendingNotice&)>& matches) {
  std::erase_if(m_notices, matches);
}

bool PendingNotices::RaiseExisting(const Match& match) {
  const auto found = std::find_if(m_notices.begin(), m_notices.end(), [&](const auto& notice) {
    if (notice.kind != match.kind) return false;
    return match.kind == 1 ? notice.senderId == match.senderId
                           : notice.creatorId == match.creatorId && notice.chatId == match.chatId;
  });
  if (found == m_notices.end()) return false;
  PendingNotice raised = *found;
  ++raised.count;
  m_notices.erase(found);
  m_notices.push_front(std::move(raised));
  if (m_onNew) m_onNew(false);
  return true;
}

void PendingNotices::AddUnreadKey(std::int32_t id, const QString& key) {
  QStringList& keys = m_unread[id];
  if (!keys.contains(key)) keys.append(key);
}

void PendingNotices::QueueSingleChatNotice(std::int32_t peerId, std::int64_t time,
                                           const QString& key, std::int32_t avatarIndex) {
  if (key.isEmpty()) return;
  const bool found = RaiseExisting({1, peerId, 0, 0});
  const bool muted = IsMessageNoHint(0, static_cast<std::uint32_t>(peerId));
  if (muted) return;
  if (!found) {
    AddPendingNotice(1, peerId, avatarIndex == -1 ? AvatarOf(peerId) : avatarIndex, time, key, -1,
                     -1, QString());
  }
  AddUnreadKey(peerId, key);
}

void PendingNotices::QueueGroupChatNotice(std::int32_t conversationId, std::int64_t time,
                                          const QString& key, std::int32_t creatorId,
                                          std::int32_t chatId, std::int32_t avatarIndex) {
  if (key.isEmpty()) return;
  const bool found = RaiseExisting({2, 0, creatorId, chatId});
  const bool muted = creatorId == 0 && IsMessageNoHint(1, static_cast<std::uint32_t>(chatId));
  if (muted) return;
  if (!found) {
    AddPendingNotice(2, conversationId, avatarIndex == -1 ? AvatarOf(conversationId) : avatarIndex,
                     time, key, chatId, creatorId, QString());
  }
  AddUnreadKey(conversationId, key);
}

bool PendingNotices::RemoveFirstWithKey(const QString& key) {
  const auto found = std::find_if(m_notices.begin(), m_notices.end(),
                                  [&](const auto& notice) { return notice.key == key; });
  if (found == m_notices.end()) return false;
  m_notices.erase(found);
  return true;
}

void PendingNotices::RemoveUnreadKey(const QString& key) {
  for (auto& [id, keys] : m_unread)
    keys.removeOne(key);
}

QStringList PendingNotices::UnreadKeys(std::int32_t id) const {
  const auto found = m_unread.find(id);
  return found == m_unread.end() ? QStringList() : found->second;
}

bool PendingNotices::HasUnreadKeys() const {
  return std::any_of(m_unread.begin(), m_unread.end(),
                     [](const auto& entry) { return !entry.second.isEmpty(); });
}
