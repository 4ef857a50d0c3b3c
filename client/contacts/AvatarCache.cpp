#include "AvatarCache.h"

#include <QFileInfo>

#include "BuiltInAvatars.h"
#include "UserFolders.h"

namespace {

// The picture of a file that exists. A missing file is not handed to QImage: for a name
// without a suffix it tries the name with every image suffix it knows, about a dozen failed
// opens, which a list of people without downloaded pictures would pay at every paint.
QImage PictureOfFile(const QString& path) {
  return QFileInfo::exists(path) ? QImage(path) : QImage();
}

QImage LoadPictureFile(std::int32_t id) {
  const QString base = UserFolders::UserFolder() + QStringLiteral("/avatar/avatar_%1").arg(id);
  QImage picture = PictureOfFile(base);
  if (picture.isNull()) picture = PictureOfFile(base + QStringLiteral("_big"));
  return picture;
}

}  // namespace

AvatarCache& AvatarCache::Instance() {
  static AvatarCache cache;
  return cache;
}

void AvatarCache::SetCapacity(std::size_t capacity) {
  std::lock_guard lock(m_mutex);
  m_capacity = capacity;
  Trim();
}

std::size_t AvatarCache::Capacity() const {
  std::lock_guard lock(m_mutex);
  return m_capacity;
}

std::size_t AvatarCache::Size() const {
  std::lock_guard lock(m_mutex);
  return m_entries.size();
}

bool AvatarCache::Contains(std::int32_t id) const {
  std::lock_guard lock(m_mutex);
  return m_index.count(id) != 0;
}

void AvatarCache::Trim() {
  while (m_entries.size() > m_capacity) {
    m_index.erase(m_entries.back().first);
    m_entries.pop_back();
  }
}

QImage AvatarCache::Touch(std::int32_t id) {
  const auto found = m_index.find(id);
  if (found == m_index.end()) return {};
  m_entries.splice(m_entries.begin(), m_entries, found->second);
  return found->second->second;
}

QImage AvatarCache::Picture(std::int32_t id, bool reload) {
  if (!reload) {
    std::lock_guard lock(m_mutex);
    if (m_index.count(id) != 0) return Touch(id);
  }
  // Another thread may keep a picture of the id meanwhile: the one read here replaces it.
  QImage picture = LoadPictureFile(id);
  std::lock_guard lock(m_mutex);
  if (picture.isNull()) return Touch(id);  // the files are gone: a kept picture stays
  const auto found = m_index.find(id);
  if (found != m_index.end()) {
    found->second->second = picture;
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return picture;
  }
  if (m_capacity == 0) return picture;
  m_entries.emplace_front(id, picture);
  m_index[id] = m_entries.begin();
  Trim();
  return picture;
}

void AvatarCache::Remove(std::int32_t id) {
  std::lock_guard lock(m_mutex);
  const auto found = m_index.find(id);
  if (found == m_index.end()) return;
  m_entries.erase(found->second);
  m_index.erase(found);
}

void AvatarCache::Clear() {
  std::lock_guard lock(m_mutex);
  m_entries.clear();
  m_index.clear();
}

QImage AvatarCache::PictureOrBuiltIn(std::int32_t id, std::int32_t avatar) {
  constexpr std::int32_t kOwnPicture = 10000;
  QImage picture;
  if (avatar == kOwnPicture && id != -1) picture = Picture(id);
  if (picture.isNull() && avatar >= 0 && avatar != kOwnPicture)
    picture = BuiltInAvatarPicture(avatar);
  if (picture.isNull()) picture = BuiltInAvatarPicture(0);
  return picture;
}
