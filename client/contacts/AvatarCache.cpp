#include "AvatarCache.h"

#include "UserFolders.h"

namespace {

QImage LoadPictureFile(std::int32_t id) {
  const QString base = UserFolders::UserFolder() + QStringLiteral("/avatar/avatar_%1").arg(id);
  QImage picture(base);
  if (picture.isNull()) picture = QImage(base + QStringLiteral("_big"));
  return picture;
}

}  // namespace

AvatarCache& AvatarCache::Instance() {
  static AvatarCache cache;
  return cache;
}

void AvatarCache::SetCapacity(std::size_t capacity) {
  m_capacity = capacity;
  while (m_entries.size() > m_capacity) {
    m_index.erase(m_entries.back().first);
    m_entries.pop_back();
  }
}

QImage AvatarCache::Picture(std::int32_t id, bool reload) {
  const auto found = m_index.find(id);
  if (found != m_index.end() && !reload) {
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->second;
  }
  QImage picture = LoadPictureFile(id);
  if (picture.isNull()) {
    if (found == m_index.end()) return {};
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->second;  // the files are gone: the kept picture stays
  }
  if (found != m_index.end()) {
    found->second->second = picture;
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return picture;
  }
  if (m_capacity == 0) return picture;
  m_entries.emplace_front(id, picture);
  m_index[id] = m_entries.begin();
  SetCapacity(m_capacity);
  return picture;
}

void AvatarCache::Remove(std::int32_t id) {
  const auto found = m_index.find(id);
  if (found == m_index.end()) return;
  m_entries.erase(found->second);
  m_index.erase(found);
}

void AvatarCache::Clear() {
  m_entries.clear();
  m_index.clear();
}
