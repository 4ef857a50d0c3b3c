#pragma once
// The process-wide lists of peer transfers: one of files, one of folders. The user-interface
// thread appends a record when the user sends or an offer arrives and looks records up by
// their four keys; a record taken out of its list lives on while its thread holds it.
// Thread-safe.

#include <cstdint>
#include <memory>
#include <mutex>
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
  // Appends the record; an older record with the same keys is taken out first.
  void Add(std::shared_ptr<Task> task) {
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_tasks, [&](const auto& listed) { return SameKeys(*listed, *task); });
    m_tasks.push_back(std::move(task));
  }
  // The record of these keys, or null.
  std::shared_ptr<Task> Find(std::uint8_t direction, std::uint32_t peerId, std::uint32_t id,
                             std::uint32_t ownId) const {
    const std::lock_guard lock(m_mutex);
    for (const auto& task : m_tasks) {
      if (task->direction == direction && task->peerId == peerId && TransferId(*task) == id &&
          task->ownId == ownId) {
        return task;
      }
    }
    return nullptr;
  }
  // Takes the record out; false when it was not listed.
  bool Remove(const Task* task) {
    const std::lock_guard lock(m_mutex);
    return std::erase_if(m_tasks, [&](const auto& listed) { return listed.get() == task; }) != 0;
  }
  std::size_t Size() const {
    const std::lock_guard lock(m_mutex);
    return m_tasks.size();
  }
  void Clear() {
    const std::lock_guard lock(m_mutex);
    m_tasks.clear();
  }

 private:
  static bool SameKeys(const Task& a, const Task& b) {
    return a.direction == b.direction && a.peerId == b.peerId && TransferId(a) == TransferId(b) &&
           a.ownId == b.ownId;
  }

  mutable std::mutex m_mutex;
  std::vector<std::shared_ptr<Task>> m_tasks;
};

using FileTransferList = TransferList<FileTransferTask>;
using FolderTransferList = TransferList<FolderTransferTask>;

FileTransferList& GetFileTransferList();
FolderTransferList& GetFolderTransferList();
