#include "SkinImageCache.h"

#include <QFile>

#include "Log.h"
#include "PictureDecode.h"

QImage* CSkinImageCache::Store(const QString& name, int kind, QImage picture) {
  // The new picture is allocated before the old one is freed, so it never takes the old
  // address: an element still holding the old pointer cannot mistake it for the new picture.
  auto fresh = std::make_unique<QImage>(std::move(picture));
  SkinImageEntry& entry = m_entries[name];
  entry.nKind = kind;
  entry.image.swap(fresh);
  return entry.image.get();
}

QImage* CSkinImageCache::Find(const QString& name, bool bitmapMode) const {
  const auto it = m_entries.find(name);
  if (it == m_entries.end() || it->second.nKind != (bitmapMode ? 1 : 0)) return nullptr;
  return it->second.image.get();
}

QImage LoadLooseImageFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, GetLastErrorText());
    return QImage();
  }
  return DecodePicture(file.readAll());
}
