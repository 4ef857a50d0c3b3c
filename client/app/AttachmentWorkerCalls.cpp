/*
 * Supplies the fallback used without a transfer library, which logs and returns no workers.
 */
#include "AttachmentWorkerCalls.h"

#include "Log.h"

std::vector<std::unique_ptr<CThread>> AttachmentWorkerCalls::MakeWorkers() {
  LogInfo(u"no file transfer: the attachment download and upload workers will start with it\r\n");
  return {};
}
