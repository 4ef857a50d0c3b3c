#pragma once
// Where the history page of a conversation window reads its stored rows: the message
// history's reader, which registers itself at start-up (UpwardCalls.h). Without it the page
// has nothing to show. UI thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "ChatHistoryRows.h"
#include "UpwardCalls.h"

class ChatHistorySource : public UpwardCalls<ChatHistorySource> {
 public:
  // The highest row id of a one-to-one or visitor conversation, or of a multi-person one's
  // log; 0 when empty, nothing when the database cannot be read.
  virtual std::optional<std::int64_t> NewestSingleLogId(std::int32_t /*peerId*/, bool /*visitor*/) {
    return std::nullopt;
  }
  virtual std::optional<std::int64_t> NewestMultiLogId(std::int32_t /*multiLogId*/) {
    return std::nullopt;
  }
  // At most limit rows up to newestId, newest first; false when they cannot be read.
  virtual bool ReadSingleLog(std::int32_t /*peerId*/, bool /*visitor*/, std::int64_t /*newestId*/,
                             int /*limit*/, std::vector<ChatLogRow>& /*rows*/) {
    return false;
  }
  virtual bool ReadMultiLog(std::int32_t /*multiLogId*/, std::int64_t /*newestId*/, int /*limit*/,
                            std::vector<ChatLogRow>& /*rows*/) {
    return false;
  }
};
