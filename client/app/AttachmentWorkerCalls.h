#pragma once
// What the sign-in asks of the file transfer (a higher library) once an account is accepted:
// its attachment download and upload workers. The transfer library registers its
// implementation at start-up (UpwardCalls.h); while none is registered no attachment worker
// runs, and the log says so at each sign-in.

#include <memory>
#include <vector>

#include "Thread.h"
#include "UpwardCalls.h"

class AttachmentWorkerCalls : public UpwardCalls<AttachmentWorkerCalls> {
 public:
  // New worker threads, not started yet; the caller starts, owns and stops them.
  virtual std::vector<std::unique_ptr<CThread>> MakeWorkers();
};
