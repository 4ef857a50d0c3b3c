#pragma once
// What the chat builder asks of the file transfer (a higher subsystem) for the pictures of a
// sent message: queue each upload through the attachment server. The transfer subsystem
// registers its queue at start-up (UpwardCalls.h); without one nothing is uploaded (and a line
// is logged).

#include <QString>

#include <cstdint>
#include <vector>

#include "UpwardCalls.h"

// One picture of a sent chat message.
struct PictureUpload {
  std::vector<std::uint32_t> receivers;  // in network byte order, as the body carries them
  std::uint32_t pictureId = 0;
  QString localPath;
  std::uint32_t senderId = 0;
  std::uint32_t uploadKind = 1;
};

class PictureUploadQueue : public UpwardCalls<PictureUploadQueue> {
 public:
  // Queues the upload (the send list's retry: stamps the time, counts attempt 1). Without a
  // registered queue the picture is logged as not uploaded.
  virtual void QueueUpload(const PictureUpload& upload);
};
