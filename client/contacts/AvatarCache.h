#pragma once
// The contacts' own pictures (avatar 10000), loaded when a row that shows one is drawn (or by
// the avatar preload at the main window's start) and kept for the most recently used
// contacts only: at most Capacity() pictures, the least recently used one leaves first. The
// grey form of an offline contact is computed when it is drawn (MakeBitmapGray), not kept.
// The files lie in the user folder as avatar/avatar_<id> and avatar/avatar_<id>_big.
// Any thread: a lock guards the entries (a picture handed out is a copy), and files are read
// outside it.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>

class AvatarCache {
 public:
  static AvatarCache& Instance();

  void SetCapacity(std::size_t capacity);
  std::size_t Capacity() const;
  std::size_t Size() const;
  bool Contains(std::int32_t id) const;

  // The contact's picture: the kept one, else loaded from the small file or, failing that,
  // the big one. With reload the files are read again; when neither loads the kept picture
  // stays. A null image when there is none.
  QImage Picture(std::int32_t id, bool reload = false);
  // The picture a contact with the avatar index shows: its own (10000) when it has one, else
  // the built-in picture of the index, else the first built-in picture; null when none loads.
  QImage PictureOrBuiltIn(std::int32_t id, std::int32_t avatar);
  void Remove(std::int32_t id);
  void Clear();

 private:
  using Entry = std::pair<std::int32_t, QImage>;
  // Both with the lock held.
  void Trim();
  // The kept picture made the most recently used; a null image when there is none.
  QImage Touch(std::int32_t id);

  mutable std::mutex m_mutex;
  std::list<Entry> m_entries;  // most recently used first
  std::unordered_map<std::int32_t, std::list<Entry>::iterator> m_index;
  std::size_t m_capacity = 2000;
};
