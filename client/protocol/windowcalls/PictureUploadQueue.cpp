/*
 * Base-class fallback that drops the upload after logging an error, keeping nothing to retry.
 */
#include "PictureUploadQueue.h"

#include "Log.h"

void PictureUploadQueue::QueueUpload(const PictureUpload& upload) {
  LogError(__FILE__, __LINE__, u"no attachment queue for %s\r\n", upload.localPath);
}
