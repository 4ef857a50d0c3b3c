#pragma once
// The record a message view keeps for every embedded item it inserted.

#include <QString>

#include <cstdint>

struct MessageItem {
  QString path;            // file the item shows (picture, skin icon, rendered card)
  std::int32_t width = 0;  // as the item reports it
  std::int32_t height = 0;
  std::uint8_t animated = 0;
  std::int32_t kind = 0;  // 0 pictures, emoticons and clips; 6 file items
  std::int32_t fileId = 0;
  std::int32_t finished = 0;
  bool operator==(const MessageItem&) const = default;
};
