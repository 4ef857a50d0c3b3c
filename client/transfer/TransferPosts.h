#pragma once
// The posting functions of the transfer threads: each builds its record from the task and
// queues it with PostToWindow. Progress of a transfer to one of the user's own devices goes to
// the data-line window while it exists; everything else, failures to one's own devices among
// them (that window has no handler of failures), goes to the main window.

#include <QString>

#include <cstdint>

#include "FileTransferTask.h"
#include "FolderTransferTask.h"
#include "SessionRecord.h"
#include "WinTypes.h"

// The data-line window: set when it is created, cleared (HWND{}) when it is destroyed.
void SetDataLineWindow(HWND window);
HWND GetDataLineWindow();

void PostTransferError(const QString& text, const FileTransferTask& task);
// A negative percent is posted as 0.
void PostTransferProgress(std::int64_t bytesDone, std::int32_t percent, const QString& text,
                          const FileTransferTask& task);
void PostFolderError(const QString& text, const FolderTransferTask& task);
void PostFolderProgress(std::int32_t percent, std::int64_t bytesDone,
                        const FolderTransferTask& task);
// Folder progress with the percent of the task's total size (PercentOf).
void PostFolderBytes(std::int64_t bytesDone, const FolderTransferTask& task);

// The offline-file threads. Uploads of the data line (kinds 4 to 6) report to the data-line
// window; progress and coded failures are dropped while it does not exist, the further
// failure text (3066, wparam 1) goes to the main window then. A download from one's own device
// reports its failure to the data-line window only.
void PostOfflineTransferError(const QString& text, std::int32_t code, const SessionRecord& task);
void PostOfflineSendError(const QString& text, const SessionRecord& task);
void PostOfflineProgress(std::int32_t percent, std::int64_t bytesDone, const SessionRecord& task);
void PostOfflineReceiveError(const QString& text, std::int32_t code, const FileTransferTask& task);
