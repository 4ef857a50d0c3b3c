#pragma once
// The stamp list as the contact model gives it, and the read report (request 215) that the
// verification windows queue, read back.

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ContactModelCalls.h"
#include "QueuedRequests.h"

// The sids of each message type, in the list's order; registered while it lives.
class StampList : public ContactModelCalls {
 public:
  explicit StampList(std::map<std::int32_t, std::vector<std::int64_t>> stamps)
      : m_stamps(std::move(stamps)) {
    Register(this);
  }
  ~StampList() override { Register(nullptr); }
  std::vector<std::int64_t> MessageStampsOfType(std::int32_t type) override {
    const auto found = m_stamps.find(type);
    return found == m_stamps.end() ? std::vector<std::int64_t>{} : found->second;
  }
  // The conversations of these tests carry no ids: the first stamp of the type.
  std::int64_t FindMessageStamp(std::int32_t type, std::int32_t, std::int32_t) override {
    const std::vector<std::int64_t> sids = MessageStampsOfType(type);
    return sids.empty() ? 0 : sids.front();
  }

 private:
  std::map<std::int32_t, std::vector<std::int64_t>> m_stamps;
};

using ReadItems = std::vector<std::pair<std::uint32_t, std::int64_t>>;

// The items {kind, sid} of a read report's body (groups of {kind, count, sids}); a body cut
// short fails the test.
inline ReadItems ReadItemsOf(const std::vector<std::uint8_t>& body) {
  ReadItems items;
  std::size_t at = 0;
  const auto u32 = [&]() -> std::uint32_t {
    if (at + 4 > body.size()) {
      ADD_FAILURE() << "read report cut short";
      at = body.size();
      return 0;
    }
    at += 4;
    return LoadU32BE(body.data() + at - 4);
  };
  const std::uint32_t groups = u32();
  for (std::uint32_t g = 0; g < groups; ++g) {
    const std::uint32_t kind = u32();
    const std::uint32_t count = u32();
    for (std::uint32_t i = 0; i < count && at + 8 <= body.size(); ++i, at += 8)
      items.emplace_back(kind, qFromLittleEndian<std::int64_t>(body.data() + at));
  }
  return items;
}

// The items of the read report queued since the last look; empty when nothing was queued.
inline ReadItems ReadItemsSent() {
  const std::vector<PacketBytes> packets = TakeQueuedPackets();
  if (packets.empty()) return {};
  const JoinedParts joined = JoinParts(packets);
  EXPECT_EQ(joined.command, CMDG_READ_MARKS);
  return ReadItemsOf(joined.data);
}
