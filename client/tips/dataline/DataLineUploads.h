#pragma once
// The data line's uploads of files and pictures to the user's other terminals: one job per row
// of table dataline, sent to the offline-file server addressed to the own id on the
// offline-file send thread. Each job keeps its own row, so progress and stops reach that row
// and never a download's of the same file id. When an upload is whole the other terminals are
// told once, by the data-line file notice. UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "DataLineCalls.h"
#include "DataLineItem.h"
#include "SessionRecord.h"

class DataLineUploads {
 public:
  using Starter = std::function<void(std::shared_ptr<SessionRecord>)>;
  // Sends the data-line file notice of a whole upload; false when it could not be sent.
  using Announcer = std::function<bool(const DataLineItem&)>;

  DataLineUploads(std::uint32_t ownId, Starter start, Announcer announce);

  // Starts the upload of the row's file (its filename is the local path): state 4 with the
  // size found, or state 5 when the file is missing or empty. False when nothing started or
  // the row could not be written.
  bool Start(DataLineItem& row);
  // The send thread's progress: the row takes the bytes sent; at 100 % the notice goes, the
  // row is done (state 2, all bytes) and the job leaves the list.
  void OnProgress(std::uint32_t fileId, std::int32_t percent, std::int64_t bytes);
  // Closing the data line: every job not cancelled is, and its row reads state 6.
  void StopAllForClose();

  // The user gave the upload up: cancelled and off the list (the caller writes the row).
  void Cancel(std::uint32_t fileId);
  std::size_t Count() const { return m_jobs.size(); }
  // The running uploads with the bytes sent so far.
  std::vector<DataLineTransfer> Transfers() const;

 private:
  struct Job {
    std::shared_ptr<SessionRecord> task;
    DataLineItem row;
  };
  Job* Find(std::uint32_t fileId);

  std::uint32_t m_ownId;
  Starter m_start;
  Announcer m_announce;
  std::vector<Job> m_jobs;
};
