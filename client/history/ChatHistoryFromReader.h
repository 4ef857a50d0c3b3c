#pragma once
// The conversation windows' history page reads through the history reader: the program
// registers one of these for the signed-in period (ChatHistorySource).

#include "ChatHistorySource.h"

class ChatHistoryFromReader final : public ChatHistorySource {
 public:
  ChatHistoryFromReader() { Register(this); }
  ~ChatHistoryFromReader() override { Register(nullptr); }
  ChatHistoryFromReader(const ChatHistoryFromReader&) = delete;
  ChatHistoryFromReader& operator=(const ChatHistoryFromReader&) = delete;

  std::optional<std::int64_t> NewestSingleLogId(std::int32_t peerId, bool visitor) override;
  std::optional<std::int64_t> NewestMultiLogId(std::int32_t multiLogId) override;
  bool ReadSingleLog(std::int32_t peerId, bool visitor, std::int64_t newestId, int limit,
                     std::vector<ChatLogRow>& rows) override;
  bool ReadMultiLog(std::int32_t multiLogId, std::int64_t newestId, int limit,
                    std::vector<ChatLogRow>& rows) override;
};
