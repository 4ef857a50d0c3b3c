#pragma once
// What the request families of the application channel (votes, feed) share: the wall-clock
// time their answers carry, and the head of most requests: the transaction number and a sid.

#include <cstdint>
#include <ctime>
#include <optional>

#include "AppReader.h"

// Seconds since 1970.
inline std::uint32_t ChannelTime() {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

struct ChannelRequestHead {
  std::uint32_t transid = 0;
  std::uint32_t sid = 0;
};

// The transaction number and the sid after it. Nothing when not even the transaction number
// arrived (the request cannot be answered); a missing sid leaves the reader failed.
inline std::optional<ChannelRequestHead> ReadRequestHead(AppReader& reader) {
  ChannelRequestHead head;
  if (!reader.U32(head.transid)) return std::nullopt;
  reader.U32(head.sid);
  return head;
}
