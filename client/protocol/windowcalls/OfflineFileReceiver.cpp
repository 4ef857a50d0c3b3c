/*
 * Base-class fallback that only logs, so the caller gets no failure result.
 */
#include "OfflineFileReceiver.h"

#include "Log.h"

void OfflineFileReceiver::Download(const OfflineFileTask& task) {
  LogInfo(u"no offline-file receiver: %s (%u) not fetched\r\n", task.localPath, task.fileId);
}
