#pragma once
// Files through the offline-file server: one thread per operation, each with its own TCP
// connection (through the configured proxy when there is one) that opens with the 380-byte
// record. The upload sends the file from the offset the server holds (an interrupted upload
// resumes), adding receivers extends the list of a file already there, and the download
// fetches exactly the offered size into a partial file beside the target
// ("<name>.<sender id>-<file id>.part", readable by the user alone), going on after the bytes
// that file already holds; the file takes its own name (a free one unless the user chose it)
// only once it holds the whole size. None touches a window: they report through the offline posting
// functions (3060, 3066; 3059, 3075), every failure with one message, and set the record's ended
// flag whenever they stop.

#include <memory>

#include "FileServerLogin.h"
#include "FileTransferTask.h"
#include "SessionRecord.h"

// The threads, started with the signed-in user's offline-file server; each holds its record
// until it ends. The chat window, the data-line window and the handler of public files start
// them.
void OfflineFileSendThread(std::shared_ptr<SessionRecord> task);
void OfflineFileUpdateThread(std::shared_ptr<SessionRecord> task);
void OfflineFileRecvThread(std::shared_ptr<FileTransferTask> task);

// The bodies of the threads, run on the calling thread against the given server and login.
void RunOfflineFileSend(SessionRecord& task, const FileServerLogin& login);
void RunOfflineFileUpdate(SessionRecord& task, const FileServerLogin& login);
void RunOfflineFileRecv(FileTransferTask& task, const FileServerLogin& login);

// The partial file the download of the task writes (its place depends on the task's path, its
// offered name and whether the user chose the name); empty when the name is refused.
QString OfflinePartialPath(const FileTransferTask& task);
// A download that can never go on from its partial file (given up, moved elsewhere, or the
// server's file gone): the partial file and its row of the file table go.
void RemoveOfflinePartial(const QString& partialPath);
