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
// host, the members who joined, the users invited and the password while it runs. The voice
// server's meeting is dialled by the conversation id, which the answers name as its number.
// 157 request {creator, conversation, u16 code}: code 0 opens the meeting with the user as
//     host, answered with 159 {creator, conversation, host, voice address, number, u16 1 when
//     opened now (0: it ran already), u16 voice port}; codes 2 (cancel) and 3 (dissolve) from
//     the host end it, and every member and invited user gets 158 {creator, conversation, 1}.
//     A longer 157 {creator, conversation, password field} from the host sets the password
//     and reaches the members and invited users as sent.
// 158 state {creator, conversation}: answered with 158 {creator, conversation, 0, host, voice
//     address, number, u16 voice port, u16 0, text length, password, member count, members},
//     or {creator, conversation, 1} when no meeting runs.
// 160 members {creator, conversation, u16, n ids, k ids}: from a member, the k users are
//     invited and receive it as sent.
// 161 join or leave {creator, conversation, u16 0 join or 1 leave}: the joiner is answered
//     with 161 {creator, conversation, user, time, member count, u16 0, u16 1 when refused (no
//     meeting, or 20 members)}; the other members get 162 {user, creator, conversation, u16 0
//     joined or 1 left}.
// 163 update {creator, conversation, n ids} from a member: the listed users receive it (at
//     most 500 ids) and ask for the state again.
// 164 {user concerned, creator, conversation}: a member leaves, or the host removes one; the
//     removed user receives it, the other members 162 (left).
// A member who signs out leaves every meeting (162, left); a host who signs out dissolves it.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "RequestFamily.h"

class CallRelay : public RequestFamily {
 public:
  static constexpr std::size_t kMaxUpdateIds = 500;
  // The members a meeting takes, as many as the voice server's mix.
  static constexpr std::size_t kMaxMembers = 20;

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

  // The u16 of 162: a member joined, or left (also when the session ended or was removed).
  static constexpr std::uint16_t kMemberJoined = 0;
  static constexpr std::uint16_t kMemberLeft = 1;

 private:
  std::uint32_t m_voiceAddress = 0;
  std::uint16_t m_voicePort = 0;
  using Key = std::pair<std::uint32_t, std::uint32_t>;  // creator, conversation
  struct Meeting {
    std::uint32_t host = 0;
    std::set<std::uint32_t> members;
    std::set<std::uint32_t> invited;
    std::vector<std::uint8_t> password;
  };

  // The meeting the request's first two body fields name (after `skip` bytes), or null.
  Meeting* Find(const InboundPacket& request, std::size_t skip = 0);
  // Ends the meeting: every member and invited user but the one ending it gets 158 (1).
  void Dissolve(ServiceHub& hub, std::map<Key, Meeting>::iterator meeting, std::uint32_t by);
  // The members but `user` get 162 {user, key, change}.
  static void TellMemberChange(ServiceHub& hub, const Key& key, const Meeting& meeting,
                               std::uint32_t user, std::uint16_t change);
  // Sends to every member but the user.
  static void SendToOthers(ServiceHub& hub, const std::set<std::uint32_t>& members,
                           std::uint32_t senderId, std::uint16_t command,
                           std::span<const std::uint8_t> body);

  std::function<std::uint64_t()> m_nextMessageId;
  std::map<Key, Meeting> m_meetings;
};
