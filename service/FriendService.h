#pragma once
// Friends and friend groups: validation types, friend requests and their answers (each
// decided by the target's validation type, answered only by the target), deleting and moving
// friends, the user's friend groups and the friend list since a time. Requests waiting for an
// offline target and answers for an offline requester are delivered at their next sign-in.

#include <cstdint>
#include <span>

#include "ChangeClock.h"
#include "Directory.h"
#include "PendingNotices.h"
#include "PersonSettings.h"
#include "RequestFamily.h"

// Whether the owner keeps the person as a friend (an accepted friendship).
bool HasFriend(Directory& directory, std::uint32_t ownerId, std::uint32_t friendId);

class FriendService : public RequestFamily {
 public:
  explicit FriendService(Directory& directory);

  // The requests, reached through the request table (RequestDispatch.cpp).
  void OnGroupList(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnAddGroup(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnUpdateGroups(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnDeleteGroups(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnMove(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnFriendList(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnFriendRequest(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnAnswer(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnDelete(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnValidateQuery(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);

  void OnSignedIn(ServiceHub& hub, std::uint32_t userId) override;

 private:
  // 0 when the person does not exist, 1 enabled, 2 disabled.
  int PersonState(std::uint32_t userId) const;
  bool IsFriendOf(std::uint32_t ownerId, std::uint32_t friendId) const;
  // Group 0 (none) or a live group of the owner.
  bool IsOwnGroup(std::uint32_t ownerId, std::uint32_t groupId) const;
  void SetFriendship(std::uint32_t ownerId, std::uint32_t friendId, std::uint32_t groupId,
                     std::uint32_t state, std::uint32_t time);
  // Sends the notice now when the user is online, else keeps it for the next sign-in.
  void Deliver(ServiceHub& hub, std::uint32_t userId, std::uint16_t command,
               std::span<const std::uint8_t> body);

  Directory& m_directory;
  PersonSettings m_settings;
  PendingNotices m_pending;  // friend_notice
  ChangeClock m_clock;
};
