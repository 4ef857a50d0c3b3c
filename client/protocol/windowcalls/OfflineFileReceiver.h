#pragma once
// What the connection code asks of the file transfer (a higher subsystem) for a file kept on
// the offline-file server: download it into the task's local path on a thread of its own. The
// transfer subsystem registers its receiver at start-up (UpwardCalls.h); without one nothing
// is fetched (and a line is logged).

#include "OfflineFileTask.h"
#include "UpwardCalls.h"

class OfflineFileReceiver : public UpwardCalls<OfflineFileReceiver> {
 public:
  // Starts the download. Without a registered receiver the file is logged as not fetched.
  virtual void Download(const OfflineFileTask& task);
};
