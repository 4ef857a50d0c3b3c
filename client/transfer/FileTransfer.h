#pragma once
// One file moved peer to peer: the thread that the main window starts when the peer accepted
// the offer (sending) and the chat window starts when the user accepted it (receiving).

#include <memory>

#include "FileTransferTask.h"

class PeerLink;
class PhaseReport;

// Starts the file's thread: address discovery, then the data phase by direction and path.
// The thread holds the task until it ends; it reports only through posted messages (3059 and
// 3065, TransferMessages.h), and a cancel ends it without a message, with the task's ended
// flag set.
void StartFileTransfer(std::shared_ptr<FileTransferTask> task);

// The data phase of the task on an open path (what the thread runs after discovery),
// reporting to report. A receiver places the file in the folder of the task's path under the
// offered name confined to that folder (a free name unless the user chose it); a restart
// keeps the same target.
void RunFileDataPhase(FileTransferTask& task, PeerLink& link, bool windowed, PhaseReport& report);
