#pragma once
// What the pop-ups' tests share: the contact model's read stamps of system (9) and OA (10)
// messages, and the read reports queued for the service.

#include <map>
#include <vector>

#include "ContactModelCalls.h"
#include "QueuedRequests.h"
#include "ReadMarks.h"

class StampModel final : public ContactModelCalls {
 public:
  StampModel() { Register(this); }
  ~StampModel() override { Register(nullptr); }
  StampModel(const StampModel&) = delete;
  StampModel& operator=(const StampModel&) = delete;

  std::int64_t FindMessageStamp(std::int32_t type, std::int32_t creator,
                                std::int32_t chatId) override {
    const auto found = stamps.find(type);
    return creator == 0 && chatId == 0 && found != stamps.end() ? found->second : 0;
  }
  bool RemoveMessageStamp(std::int32_t type, std::int32_t creator, std::int32_t chatId) override {
    return creator == 0 && chatId == 0 && stamps.erase(type) != 0;
  }

  std::map<std::int32_t, std::int64_t> stamps;
};

// The bodies of the read reports (215) queued since the last call; each packet must be one.
inline std::vector<std::vector<std::uint8_t>> SentReadMarks() {
  std::vector<std::vector<std::uint8_t>> lists;
  for (const PacketBytes& packet : TakeQueuedPackets()) {
    const JoinedParts parts = JoinParts({packet});
    EXPECT_EQ(parts.command, CMDG_READ_MARKS);
    lists.push_back(parts.data);
  }
  return lists;
}

// The body of one report of a stamp of the kind.
inline std::vector<std::uint8_t> ReadMarkOf(std::uint32_t kind, std::int64_t sid) {
  const MessageBoxReference item{kind, 1, 0, 0, sid};
  return BuildReadMarks(std::span(&item, 1));
}
