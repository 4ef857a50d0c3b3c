#pragma once
// The skin pictures one dialog has loaded, by name.
//
// Elements hold plain pointers to the pictures, so an entry keeps its picture at a fixed
// address until the same name is stored again (the old picture is then freed and the new
// one gets a new address) or the cache is freed with its dialog.

#include <QImage>
#include <QString>

#include <map>
#include <memory>

struct SkinImageEntry {
  int nKind = 0;  // 0 image, 1 bitmap
  std::unique_ptr<QImage> image;
};

class CSkinImageCache {
 public:
  // Stores the picture under the name (replacing and freeing an earlier one) and returns it.
  QImage* Store(const QString& name, int kind, QImage picture);
  // The picture stored for the name in that mode (bitmap or image), or null.
  QImage* Find(const QString& name, bool bitmapMode) const;
  void Free() { m_entries.clear(); }
  std::size_t Size() const { return m_entries.size(); }

 private:
  std::map<QString, SkinImageEntry> m_entries;
};

// A loose picture file read whole and decoded from memory; a null image when the file cannot
// be opened (logged as "file open: <path> <error>") or is no picture.
QImage LoadLooseImageFile(const QString& path);
