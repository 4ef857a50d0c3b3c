#pragma once
// One waiting message, notice or file-offer event of a message-box entry, kept in the
// process-wide list of items in arrival order.

#include <QString>

#include <cstdint>

struct MsgBoxItem {
  std::int32_t entryId = 0;
  // 0 grey notice line, 1 message, 2 file offer, 3 folder offer, 4 notice line in the orange
  // style (join and leave notices among them), 5 automatic reply.
  std::int32_t itemType = 0;
  std::int32_t contentType = 1;
  std::int32_t senderId = 0;
  std::int32_t state = 0;  // file and folder offers: the last event of the offer
  std::int64_t time = 0;
  std::int64_t fileSize = 0;
  std::int32_t fileId = 0;
  QString fileName;
  QString receivers;
  QString content;
  QString style;
  std::int64_t serverId = 0;
};
