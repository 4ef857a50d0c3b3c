/*
 * Default for downloads without a registered receiver: logs the attachment's path and sender.
 */
#include "AttachmentReceiver.h"

#include "Log.h"

void AttachmentReceiver::QueueDownload(const AttachmentItem& item) {
  LogInfo(u"no attachment queue: %s of %u not fetched\r\n", item.path, item.firstId);
}
