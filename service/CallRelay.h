#pragma once
// Voice calls and voice meetings, relayed between users. A body that names its sender must
// name the session's user; a body too short for its layout is refused (logged).
//
// 155 invitation {.., own id at 12, peer at 16}: the service writes a new call id (high word
//     first), the time, the inviter, the invitee and the voice server's address and port, and
//     relays it to the peer; the inviter gets 156 code 22 with the call id (its session id) at
//     once. Nothing is kept for a peer who is offline.
// 156 control {call id, sender, receiver, code, ..}: relayed to the receiver.
// Meetings are keyed by the conversation's creator and id; the service keeps each meeting's
// starter and members (invited or joined) while it runs.
// 158 create: the user starts the meeting (or joins a running one) and is answered with 158
//     {creator, conversation, result 0, starter, start time, 0, 0, 0, text length 0, member
//     count, members}.
// 160 members {creator, conversation, u16, n ids, k ids}: a member (or the user, who then
//     starts the meeting) invites; the listed users become members and receive it as sent.
// 157 request and 161 join or leave: to every other member (157 reaches the creator when no
//     meeting runs). 161 must come from a member and reaches the others as {creator,
//     conversation, user, time, member count, value u16, 0 u16}. 157 is answered with 159
//     {creator, conversation, starter, start time, member count, u16 1 when the meeting runs
//     (else 0 and the three values before 0), u16 0}.
// 163 update {creator, conversation, n ids} from a member: the members become the user and
//     the listed ids; old and new members receive it (at most 500 ids).
// 164 {user concerned, creator, conversation}: a member leaves, or the starter removes one;
//     every member and the user concerned receive it.
// A member who signs out leaves every meeting: the members left get 162 {creator,
//     conversation, user, u16 0 (gone)}.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "RequestFamily.h"

class CallRelay : public RequestFamily {
 public:
  static constexpr std::size_t kMaxUpdateIds = 500;

  // nextMessageId hands out the service's message ids, which call ids share.
  explicit CallRelay(std::function<std::uint64_t()> nextMessageId);

  // The requests, reached through the request table (RequestDispatch.cpp).
  void RelayInvite(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void RelayControl(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void CreateMeeting(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void InviteMembers(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void RelayRequest(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void RelayJoin(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void UpdateMembers(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void RemoveMember(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);

  void OnSignedOut(ServiceHub& hub, std::uint32_t userId) override;

  // The code of the 156 that gives the inviter the call's session id.
  static constexpr std::uint32_t kSessionCode = 22;
  // The voice server that invitations name (address in host order).
  void SetVoiceServer(std::uint32_t address, std::uint16_t port) {
    m_voiceAddress = address;
    m_voicePort = port;
  }

  // The u16 of 162 for a member whose session ended.
  static constexpr std::uint16_t kMemberGone = 0;

 private:
  std::uint32_t m_voiceAddress = 0;
  std::uint16_t m_voicePort = 0;
  using Key = std::pair<std::uint32_t, std::uint32_t>;  // creator, conversation
  struct Meeting {
    std::uint32_t starter = 0;
    std::uint32_t startTime = 0;
    std::set<std::uint32_t> members;
  };

  // The meeting the request's first two body fields name (after `skip` bytes), or null.
  Meeting* Find(const InboundPacket& request, std::size_t skip = 0);
  Meeting& Start(const Key& key, std::uint32_t starter);
  // Sends to every member but the user.
  static void SendToOthers(ServiceHub& hub, const std::set<std::uint32_t>& members,
                           std::uint32_t senderId, std::uint16_t command,
                           std::span<const std::uint8_t> body);

  std::function<std::uint64_t()> m_nextMessageId;
  std::map<Key, Meeting> m_meetings;
};
