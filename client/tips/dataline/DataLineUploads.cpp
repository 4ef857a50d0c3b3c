/*
 * Runs uploads as a list of jobs, each pairing the task shared with the send thread with its own
 * copy of the table row. Start checks the file, writes the row and hands over the task; OnProgress
 * then finds the job by file id, updates the row and finally removes the job. Later changes reach
 * the job's copy, not the row passed to Start.
 */
#include "DataLineUploads.h"

#include <QFileInfo>

#include <algorithm>

#include "DataLineRowState.h"
#include "Log.h"

DataLineUploads::DataLineUploads(std::uint32_t ownId, Starter start, Announcer announce)
    : m_ownId(ownId), m_start(std::move(start)), m_announce(std::move(announce)) {}

DataLineUploads::Job* DataLineUploads::Find(std::uint32_t fileId) {
  const auto job = std::find_if(m_jobs.begin(), m_jobs.end(),
                                [fileId](const Job& j) { return j.task->fileId == fileId; });
  return job == m_jobs.end() ? nullptr : &*job;
}

bool DataLineUploads::Start(DataLineItem& row) {
  const QFileInfo file(row.filename);
  if (!file.isFile() || file.size() <= 0) {
    WriteDataLineState(row, kNoFile, 0);
    return false;
  }
  DataLineItem started = row;
  started.filesize = file.size();
  if (!WriteDataLineState(started, kRunning, 0)) return false;
  row = started;
  auto task = std::make_shared<SessionRecord>();
  task->ownId = m_ownId;
  task->fileId = static_cast<std::uint32_t>(row.fileid);
  task->size = static_cast<std::uint64_t>(row.filesize);
  task->path = row.filename;
  task->receivers = {m_ownId};
  task->kind = 4;
  task->computeMd5 = true;
  // Listed before the thread starts, so that its first progress report already finds the job.
  m_jobs.push_back(Job{task, row});
  m_start(task);
  return true;
}

void DataLineUploads::OnProgress(std::uint32_t fileId, std::int32_t percent, std::int64_t bytes) {
  Job* job = Find(fileId);
  if (!job) return;
  if (percent < 100) {
    // The state is kept, not set to kRunning: progress arriving after StopAllForClose leaves 6 in
    // place.
    WriteDataLineState(job->row, job->row.filestate, bytes);
    return;
  }
  // A notice that fails is logged, and the row still becomes done, since the upload itself is
  // whole.
  if (!m_announce(job->row))
    LogError(__FILE__, __LINE__, u"data line: the notice of file %ld was not sent\r\n",
             static_cast<std::int32_t>(fileId));
  WriteDataLineState(job->row, kDone, job->row.filesize);
  std::erase_if(m_jobs, [fileId](const Job& j) { return j.task->fileId == fileId; });
}

void DataLineUploads::StopAllForClose() {
  for (Job& job : m_jobs) {
    if (job.task->cancel.IsSet()) continue;
    job.task->cancel.Cancel();
    WriteDataLineState(job.row, kInterrupted, job.row.filetransize);
  }
}

void DataLineUploads::Cancel(std::uint32_t fileId) {
  if (Job* job = Find(fileId)) job->task->cancel.Cancel();
  // The send thread may still hold the task; its later reports find no job and are ignored.
  std::erase_if(m_jobs, [fileId](const Job& j) { return j.task->fileId == fileId; });
}

std::vector<DataLineTransfer> DataLineUploads::Transfers() const {
  std::vector<DataLineTransfer> transfers;
  for (const Job& job : m_jobs)
    transfers.push_back(DataLineTransfer{static_cast<std::int32_t>(job.task->fileId), true,
                                         job.task->cancel.IsSet(), job.row.filetransize});
  return transfers;
}
