#pragma once
// The process-wide lists of peer transfers: one of files, one of folders. The user-interface
// thread appends a record when the user sends or an offer arrives and looks records up by
// their keys; a record taken out of its list (a newer offer with the same keys replaces it)
// lives on while its thread holds it. The lists never shrink otherwise, so every look-up goes
// through an index by transfer id and own id, never through the whole list. Thread-safe.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "FileTransferTask.h"
#include "FolderTransferTask.h"

inline std::uint32_t TransferId(const FileTransferTask& task) {
  return task.fileId;
}
inline std::uint32_t TransferId(const FolderTransferTask& task) {
  return task.folderId;
}

template <typename Task>
class TransferList {
 public:
  // Appends the record; an older record with the same four keys is taken out first.
  void Add(std::shared_ptr<Task> task) {
    const std::lock_guard lock(m_mutex);
    auto& bucket = m_index[Key(TransferId(*task), task->ownId)];
    const std::size_t before = bucket.size();
    std::erase_if(bucket, [&](const auto& listed) { return SameKeys(*listed, *task); });
    m_size -= before - bucket.size();
    bucket.push_back(std::move(task));
    ++m_size;
  }
  // The record of these keys, or null.
  std::shared_ptr<Task> Find(std::uint8_t direction, std::uint32_t peerId, std::uint32_t id,
                             std::uint32_t ownId) const {
    return First(id, ownId, [&](const Task& task) {
      return task.direction == direction && task.peerId == peerId;
    });
  }
  // The first record of the transfer between the two users, whatever its direction, or null.
  std::shared_ptr<Task> FindEitherWay(std::uint32_t ownId, std::uint32_t peerId,
                                      std::uint32_t id) const {
    return First(id, ownId, [&](const Task& task) { return task.peerId == peerId; });
  }
  // The first record of the own user's transfer in the direction, whoever the peer, or null.
  std::shared_ptr<Task> FindAnyPeer(std::uint8_t direction, std::uint32_t id,
                                    std::uint32_t ownId) const {
    return First(id, ownId, [&](const Task& task) { return task.direction == direction; });
  }
  // Takes the record out; false when it was not listed.
  bool Remove(const Task* task) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_index.find(Key(TransferId(*task), task->ownId));
    if (found == m_index.end()) return false;
    const std::size_t taken =
        std::erase_if(found->second, [&](const auto& listed) { return listed.get() == task; });
    m_size -= taken;
    return taken != 0;
  }
  std::size_t Size() const {
    const std::lock_guard lock(m_mutex);
    return m_size;
  }
  void Clear() {
    const std::lock_guard lock(m_mutex);
    m_index.clear();
    m_size = 0;
  }
  // Sets the cancel flag of every listed record: their threads end at their next wait.
  void CancelAll() {
    const std::lock_guard lock(m_mutex);
    for (auto& [key, bucket] : m_index) {
      for (const auto& task : bucket)
        task->cancel.Cancel();
    }
  }

 private:
  static std::uint64_t Key(std::uint32_t id, std::uint32_t ownId) {
    return (std::uint64_t{id} << 32) | ownId;
  }
  static bool SameKeys(const Task& a, const Task& b) {
    return a.direction == b.direction && a.peerId == b.peerId && TransferId(a) == TransferId(b) &&
           a.ownId == b.ownId;
  }
  template <typename Match>
  std::shared_ptr<Task> First(std::uint32_t id, std::uint32_t ownId, Match match) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_index.find(Key(id, ownId));
    if (found == m_index.end()) return nullptr;
    for (const auto& task : found->second) {
      if (match(*task)) return task;
    }
    return nullptr;
  }

  mutable std::mutex m_mutex;
  // Transfer id and own id → the records with them, in the order they were added.
  std::unordered_map<std::uint64_t, std::vector<std::shared_ptr<Task>>> m_index;
  std::size_t m_size = 0;
};

using FileTransferList = TransferList<FileTransferTask>;
using FolderTransferList = TransferList<FolderTransferTask>;

FileTransferList& GetFileTransferList();
FolderTransferList& GetFolderTransferList();
