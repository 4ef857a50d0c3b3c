/*
 * Keeps one job per file id for the files being fetched, each pairing the shared transfer task
 * with its table row. Start stores the row as running and hands the task to the starter; progress,
 * errors and stops find the job again by file id and write the next state. Cancelled jobs stay in
 * the list, and their set cancel flag keeps StopAllForClose from overwriting the state already
 * stored.
 */
#include "DataLineDownloads.h"

#include <QFileInfo>

#include <algorithm>

#include "DataLineReceivePath.h"
#include "Log.h"
#include "OfflineFileThreads.h"

DataLineDownloads::DataLineDownloads(std::uint32_t ownId, QString receiveFolder, Starter start)
    : m_ownId(ownId), m_folder(std::move(receiveFolder)), m_start(std::move(start)) {}

// The partial file counts first, then the whole one, and 0 when neither exists.
std::int64_t DataLineDownloads::BytesOnDisk(const FileTransferTask& task) {
  const QFileInfo partial(OfflinePartialPath(task));
  if (partial.isFile()) return partial.size();
  const QFileInfo whole(task.path);
  return whole.isFile() ? whole.size() : 0;
}

// The pointer leads into m_jobs, so it must not be kept across an insertion or removal.
DataLineDownloads::Job* DataLineDownloads::Find(std::uint32_t fileId) {
  const auto job = std::find_if(m_jobs.begin(), m_jobs.end(),
                                [fileId](const Job& j) { return j.task->fileId == fileId; });
  return job == m_jobs.end() ? nullptr : &*job;
}

bool DataLineDownloads::Start(DataLineItem& row) {
  // A row started before names its file in the receive folder: the same name comes back while
  // only its partial file exists, so the download goes on from there.
  const auto path = DataLineReceivePath(m_folder, row.filename);
  if (!path) {
    LogError(__FILE__, __LINE__, u"data line: file %ld has a refused name\r\n",
             static_cast<std::int32_t>(row.fileid));
    return false;
  }
  const auto fileId = static_cast<std::uint32_t>(row.fileid);
  auto task = std::make_shared<FileTransferTask>();
  task->ownId = m_ownId;
  task->peerId = m_ownId;
  task->fileId = fileId;
  // A negative size is raised to 0; cast directly, -1 would become a huge unsigned number.
  task->size = static_cast<std::uint64_t>(std::max<std::int64_t>(0, row.filesize));
  task->path = *path;
  task->offeredName = QFileInfo(*path).fileName();
  task->nameChosen = 1;  // the target is the one chosen here, so a later start finds its part
  task->direction = 0;
  // Works on a copy: if the state cannot be stored, the caller's row stays unchanged and no job
  // begins.
  DataLineItem started = row;
  started.filename = *path;
  if (!WriteDataLineState(started, kRunning, BytesOnDisk(*task))) return false;
  row = started;
  // A job of the same file that ran before must stop before the new one takes its part file.
  if (Job* previous = Find(fileId)) {
    previous->task->cancel.Cancel();
    // Cancel() only asks. Until the earlier task reports its end it may still write the part file,
    // so the new one is told to wait.
    task->waitForPrevious = !previous->task->ended.load();
    *previous = Job{task, row};
  } else {
    m_jobs.push_back(Job{task, row});
  }
  // Called after the job is listed, so that its first report finds it.
  m_start(task);
  return true;
}

void DataLineDownloads::OnProgress(std::uint32_t fileId, std::int32_t percent) {
  Job* job = Find(fileId);
  // Lower percentages are not stored; the bytes on disk show how far the download got.
  if (!job || percent < 100) return;
  WriteDataLineState(job->row, kDone, job->row.filesize);
  std::erase_if(m_jobs, [fileId](const Job& j) { return j.task->fileId == fileId; });
}

void DataLineDownloads::OnError(std::uint32_t fileId) {
  if (Job* job = Find(fileId)) {
    job->task->cancel.Cancel();
    WriteDataLineState(job->row, kFailed, job->row.filetransize);
  }
}

void DataLineDownloads::Stop(std::uint32_t fileId) {
  if (Job* job = Find(fileId)) {
    job->task->cancel.Cancel();
    // kStopped is not among the states Reconcile resumes, so the user's stop outlasts the window.
    WriteDataLineState(job->row, kStopped, BytesOnDisk(*job->task));
  }
}

void DataLineDownloads::StopAllForClose() {
  for (Job& job : m_jobs) {
    if (job.task->cancel.IsSet()) continue;
    job.task->cancel.Cancel();
    WriteDataLineState(job.row, kInterrupted, BytesOnDisk(*job.task));
  }
}

std::vector<DataLineTransfer> DataLineDownloads::Transfers() const {
  std::vector<DataLineTransfer> transfers;
  for (const Job& job : m_jobs)
    transfers.push_back(DataLineTransfer{static_cast<std::int32_t>(job.task->fileId), false,
                                         job.task->cancel.IsSet(), 0});
  return transfers;
}
