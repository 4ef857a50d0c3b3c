#pragma once
// The process-wide list of offline-file upload jobs (SessionRecord): the chat windows append a
// job when they start an upload and find it again to stop, resume or extend it. Jobs are found
// by their sender and file id together, never by the file id alone, since two users' file ids
// may meet. A job taken out of the list lives on while a thread holds it. Thread-safe.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "SessionRecord.h"

class OfflineUploadList {
 public:
  void Add(std::shared_ptr<SessionRecord> job);
  // The first job of the sender and file; with runningOnly, the first one not stopped.
  std::shared_ptr<SessionRecord> Find(std::uint32_t ownId, std::uint32_t fileId,
                                      bool runningOnly = false) const;
  std::size_t Size() const;
  void Clear();
  // Sets the cancel flag of every listed job: their threads end at their next wait.
  void CancelAll();

 private:
  mutable std::mutex m_mutex;
  std::vector<std::shared_ptr<SessionRecord>> m_jobs;
};

OfflineUploadList& GetOfflineUploadList();
