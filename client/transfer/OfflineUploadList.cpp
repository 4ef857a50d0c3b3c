/*
 * Each method holds the one mutex for its whole body. Find hands out shared ownership, so a job it
 * returned outlives Clear.
 */
#include "OfflineUploadList.h"

void OfflineUploadList::Add(std::shared_ptr<SessionRecord> job) {
  const std::lock_guard lock(m_mutex);
  m_jobs.push_back(std::move(job));
}

std::shared_ptr<SessionRecord> OfflineUploadList::Find(std::uint32_t ownId, std::uint32_t fileId,
                                                       bool runningOnly) const {
  const std::lock_guard lock(m_mutex);
  for (const auto& job : m_jobs) {
    // Without runningOnly a stopped job still matches; with it the search goes on to a later entry
    // of the same sender and file.
    if (job->ownId == ownId && job->fileId == fileId && !(runningOnly && job->cancel.IsSet()))
      return job;
  }
  return nullptr;
}

std::size_t OfflineUploadList::Size() const {
  const std::lock_guard lock(m_mutex);
  return m_jobs.size();
}

void OfflineUploadList::Clear() {
  const std::lock_guard lock(m_mutex);
  m_jobs.clear();
}

void OfflineUploadList::CancelAll() {
  const std::lock_guard lock(m_mutex);
  for (const auto& job : m_jobs)
    job->cancel.Cancel();
}

OfflineUploadList& GetOfflineUploadList() {
  static OfflineUploadList list;
  return list;
}
