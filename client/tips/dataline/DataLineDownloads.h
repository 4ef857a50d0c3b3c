#pragma once
// The data line's downloads of files that the user's other terminals announced: one job per
// row of table dataline, started on the offline-file receive thread, which resumes after the
// bytes its partial file already holds. Each job keeps its own row, so progress, errors and
// stops reach that row and never another one whose file id is the same (an upload from here,
// or a file of another terminal's counter). Closing the data line stops every running job and
// leaves its row interrupted (state 6) with the bytes on disk; starting the row again, as the
// history does when it shows it, goes on from there. A job taken off the list lives on while
// its thread holds it. UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "DataLineCalls.h"
#include "DataLineItem.h"
#include "DataLineRowState.h"
#include "FileTransferTask.h"

class DataLineDownloads {
 public:
  using Starter = std::function<void(std::shared_ptr<FileTransferTask>)>;

  // receiveFolder ends with '/' (MobileFile of the user folder); start runs the receive thread.
  DataLineDownloads(std::uint32_t ownId, QString receiveFolder, Starter start);

  // Starts (or goes on with) the download of the row: its file is placed in the receive folder
  // (DataLineReceivePath), the row takes state 4 and the bytes already on disk and is written
  // back. False, with the row unchanged in the table, when
  // the announced name is refused or the row cannot be written.
  bool Start(DataLineItem& row);
  // The receive thread's progress: at 100 % the row is done (state 2, all bytes) and the job
  // leaves the list; below, nothing is written.
  void OnProgress(std::uint32_t fileId, std::int32_t percent);
  // The receive thread's failure: the job is cancelled and stays listed, the row reads state 0.
  void OnError(std::uint32_t fileId);
  // The user stops the download: cancelled, state 1 with the bytes on disk.
  void Stop(std::uint32_t fileId);
  // Closing the data line: every job not cancelled is, and its row reads state 6 with the bytes
  // on disk.
  void StopAllForClose();

  std::size_t Count() const { return m_jobs.size(); }
  // The downloads not yet done; a cancelled one counts as finished.
  std::vector<DataLineTransfer> Transfers() const;
  // The bytes of the job's file on disk: its partial file, or the whole file once it is there.
  static std::int64_t BytesOnDisk(const FileTransferTask& task);

 private:
  struct Job {
    std::shared_ptr<FileTransferTask> task;
    DataLineItem row;
  };
  Job* Find(std::uint32_t fileId);

  std::uint32_t m_ownId;
  QString m_folder;
  Starter m_start;
  std::vector<Job> m_jobs;
};
