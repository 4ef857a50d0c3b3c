#pragma once
// Quick replies: each user's own replies (added and changed by the user, every session told by
// notice 165 kind 7), and the organisation's public replies and public files, which the test
// hook adds ("public-reply <sort> <text>", "public-file <type> <size> <name>"; every online
// user is told by 165 kind 8 or 9). Lists are answered with the entries changed since a time.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChangeClock.h"
#include "Directory.h"
#include "RequestFamily.h"

class ReplyService : public RequestFamily {
 public:
  // A user keeps at most this many replies of his own.
  static constexpr std::uint32_t kMaxOwnReplies = 100;

  explicit ReplyService(Directory& directory);

  // The requests, reached through the request table (RequestDispatch.cpp).
  void OnAddReply(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnModifyReplies(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SendOwnReplies(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void SendPublicReplies(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void SendPublicFiles(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);

  std::optional<std::string> OnHook(ServiceHub& hub,
                                    const std::vector<std::string>& words) override;

 private:
  void TellEveryone(ServiceHub& hub, std::uint16_t kind, std::uint32_t time);

  Directory& m_directory;
  ChangeClock m_clock;
};
