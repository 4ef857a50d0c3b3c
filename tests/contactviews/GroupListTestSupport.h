#pragma once
// Helpers of the group panes' tests: the member ids a group shows and the commands of the
// queued requests.

#include <cstdint>
#include <vector>

#include "QueuedRequests.h"
#include "contactviews/trees/GroupRows.h"

inline std::vector<std::int32_t> MemberIds(const GroupRows* rows) {
  std::vector<std::int32_t> ids;
  if (rows != nullptr)
    for (const ContactInfo& member : rows->members)
      ids.push_back(member.m_nId);
  return ids;
}

inline std::vector<std::uint16_t> TakeQueuedCommands() {
  std::vector<std::uint16_t> commands;
  for (const PacketBytes& packet : TakeQueuedPackets())
    commands.push_back(LoadU16BE(packet.data() + 2));
  return commands;
}
