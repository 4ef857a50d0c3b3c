/*
 * Passes call invitations, call controls and meeting requests between users, and hands out the
 * voice server's address and port, which stay zero until SetVoiceServer is called. A one-to-one
 * call leaves no record here: it gets an id and two messages, and later controls are simply
 * forwarded. A meeting lives in m_meetings from the opening request in RelayRequest until Dissolve
 * erases it, and the other meeting handlers look it up by creator and conversation. Handlers check
 * the body's length first, then change the member sets, and then tell the users concerned through
 * SendToOthers.
 */
#include "CallRelay.h"

#include <algorithm>
#include <vector>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "RelayChecks.h"

namespace {

// Bodies (after the header) of the fixed-size requests.
constexpr std::size_t kCallBody = 28;
// A meeting request longer than its code carries the password field.
constexpr std::size_t kPasswordRequest = 12;
constexpr std::size_t kPasswordBytes = 32;
// The codes of a meeting request.
constexpr std::uint16_t kOpenMeeting = 0;
// Cancel and dissolve take the same path in RelayRequest: both end the meeting through Dissolve.
constexpr std::uint16_t kCancelMeeting = 2;
constexpr std::uint16_t kDissolveMeeting = 3;

}  // namespace

CallRelay::CallRelay(std::function<std::uint64_t()> nextMessageId)
    : m_nextMessageId(std::move(nextMessageId)) {}

// Walks the whole map because a user may be in several meetings at once, as host of some and
// member of others.
void CallRelay::OnSignedOut(ServiceHub& hub, std::uint32_t userId) {
  for (auto meeting = m_meetings.begin(); meeting != m_meetings.end();) {
    Meeting& running = meeting->second;
    if (running.host == userId) {
      // The post-increment moves the loop on before Dissolve erases the entry. Erasing from a
      // std::map invalidates just the erased iterator, so the loop's own stays usable.
      Dissolve(hub, meeting++, userId);
      continue;
    }
    // A user who was invited but never joined is dropped silently; the others hear of a departure
    // when a joined member was erased.
    running.invited.erase(userId);
    if (running.members.erase(userId) != 0)
      TellMemberChange(hub, meeting->first, running, userId, kMemberLeft);
    ++meeting;
  }
}

CallRelay::Meeting* CallRelay::Find(const InboundPacket& request, std::size_t skip) {
  const auto found = m_meetings.find({BodyU32(request, skip), BodyU32(request, skip + 4)});
  return found == m_meetings.end() ? nullptr : &found->second;
}

// Erases the meeting, so the iterator and any pointer or reference to its Meeting are dead
// afterwards. Callers must not touch them once this returns.
void CallRelay::Dissolve(ServiceHub& hub, std::map<Key, Meeting>::iterator meeting,
                         std::uint32_t by) {
  // The receivers and the body are copied out first, because the erase below destroys both the
  // sets and the key they come from. The union is a set, so somebody both invited and joined is
  // told once.
  std::set<std::uint32_t> told = meeting->second.members;
  told.insert(meeting->second.invited.begin(), meeting->second.invited.end());
  told.erase(meeting->second.host);
  BodyBytes body;
  body.U32(meeting->first.first).U32(meeting->first.second).U32(1);
  m_meetings.erase(meeting);
  SendToOthers(hub, told, by, CMDG_CONFERENCE_CREATE, body.Get());
}

// Call this after changing the member set: it sends to the members as they stand now. The host is
// told only when it has joined, since opening a meeting does not put it among the members.
void CallRelay::TellMemberChange(ServiceHub& hub, const Key& key, const Meeting& meeting,
                                 std::uint32_t user, std::uint16_t change) {
  BodyBytes body;
  body.U32(user).U32(key.first).U32(key.second).U16(change);
  SendToOthers(hub, meeting.members, user, CMDG_CONFERENCE_MEMBER_STATE, body.Get());
}

void CallRelay::SendToOthers(ServiceHub& hub, const std::set<std::uint32_t>& members,
                             std::uint32_t senderId, std::uint16_t command,
                             std::span<const std::uint8_t> body) {
  for (const std::uint32_t member : members) {
    if (member != senderId) hub.SendTo(member, command, body);
  }
}

void CallRelay::RelayInvite(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request) {
  if (request.BodySize() < 20) {
    RefuseRequest(senderId, request, "short invitation");
    return;
  }
  // The body names its own inviter, and this must match the session's user, so nobody can invite
  // in another's name.
  if (BodyU32(request, 12) != senderId) {
    RefuseRequest(senderId, request, "inviter is not the user");
    return;
  }
  // The 64-bit id travels as two words, high first: 0x0000000100000002 is written as 1, then 2.
  // Both messages below carry the same id.
  const std::uint64_t callId = m_nextMessageId();
  BodyBytes body;
  body.U32(static_cast<std::uint32_t>(callId >> 32)).U32(static_cast<std::uint32_t>(callId));
  const std::uint32_t peerId = BodyU32(request, 16);
  body.U32(ServerTime()).U32(senderId).U32(peerId);
  body.U32(m_voiceAddress).U16(m_voicePort).U16(0);
  hub.SendTo(peerId, 155, body.Get());
  // The inviter learns the call's session id at once, before any answer: it keeps the call
  // alive with it once accepted.
  BodyBytes session;
  session.U32(static_cast<std::uint32_t>(callId >> 32)).U32(static_cast<std::uint32_t>(callId));
  // Laid out like the control bodies RelayControl forwards: sender at 8, receiver at 12, code at
  // 16, 28 bytes in total. The peer stands as sender, so to the inviter it reads as a control
  // coming from the peer.
  session.U32(peerId).U32(senderId).U32(kSessionCode).U32(m_voiceAddress).U16(m_voicePort).U16(0);
  hub.SendTo(senderId, 156, session.Get());
}

void CallRelay::RelayControl(ServiceHub& hub, std::uint32_t senderId,
                             const InboundPacket& request) {
  if (request.BodySize() < kCallBody) {
    RefuseRequest(senderId, request, "short call control");
    return;
  }
  if (BodyU32(request, 8) != senderId) {
    RefuseRequest(senderId, request, "sender is not the user");
    return;
  }
  // Exactly 28 bytes go on; anything the sender appended is cut off.
  hub.SendTo(BodyU32(request, 12), 156, std::span(request.Body(), kCallBody));
}

// Despite its name this creates nothing: it reports the state of a meeting that RelayRequest
// opened, or that none runs.
void CallRelay::CreateMeeting(ServiceHub& hub, std::uint32_t senderId,
                              const InboundPacket& request) {
  if (request.BodySize() < 8) {
    RefuseRequest(senderId, request, "short meeting state query");
    return;
  }
  const Key key{BodyU32(request, 0), BodyU32(request, 4)};
  const Meeting* meeting = Find(request);
  BodyBytes body;
  // The third field is 0 for a running meeting and 1 for none, the same 1 that Dissolve sends.
  // With a 4-byte password and 2 members the full answer is 48 bytes; without a meeting it ends
  // after these 12.
  body.U32(key.first).U32(key.second).U32(meeting != nullptr ? 0 : 1);
  if (meeting != nullptr) {
    body.U32(meeting->host).U32(m_voiceAddress).U32(key.second).U16(m_voicePort).U16(0);
    body.U32(static_cast<std::uint32_t>(meeting->password.size())).Bytes(meeting->password);
    body.U32(static_cast<std::uint32_t>(meeting->members.size()));
    for (const std::uint32_t member : meeting->members)
      body.U32(member);
  }
  hub.Answer(CMDG_CONFERENCE_CREATE, body.Get());
}

void CallRelay::InviteMembers(ServiceHub& hub, std::uint32_t senderId,
                              const InboundPacket& request) {
  // creator, conversation, u16, then two counted id lists: the inviter's view of the
  // conversation, and the users invited now.
  std::vector<std::uint32_t> invited;
  // The lists start after two u32 and one u16: 4 + 4 + 2 = 10.
  std::size_t at = 10;
  for (int list = 0; list < 2; ++list) {
    if (request.BodySize() < at + 4) {
      RefuseRequest(senderId, request, "short member list");
      return;
    }
    const std::uint32_t count = BodyU32(request, at);
    at += 4;
    // Dividing the room left avoids the overflow that multiplying a huge count by 4 could cause.
    // In a 30-byte body the first list starts at 14, so it may count at most 4 ids.
    if (count > (request.BodySize() - at) / 4) {
      RefuseRequest(senderId, request, "member count beyond the body");
      return;
    }
    // Clearing on each pass leaves just the second list, the users invited now; the first is read
    // to find where the second begins.
    invited.clear();
    for (std::uint32_t i = 0; i < count; ++i, at += 4)
      invited.push_back(BodyU32(request, at));
  }
  Meeting* meeting = Find(request);
  if (meeting == nullptr || (meeting->host != senderId && !meeting->members.contains(senderId))) {
    RefuseRequest(senderId, request, "user is not in the meeting");
    return;
  }
  const std::set<std::uint32_t> told(invited.begin(), invited.end());
  // Remembering the invited lets a later password change or the meeting's end reach users who have
  // not joined yet.
  meeting->invited.insert(told.begin(), told.end());
  SendToOthers(hub, told, senderId, CMDG_CONFERENCE_MEMBERS,
               std::span(request.Body(), request.BodySize()));
}

// The length picks the meaning: above 12 bytes the body carries a password, from 10 to 12 bytes a
// code.
void CallRelay::RelayRequest(ServiceHub& hub, std::uint32_t senderId,
                             const InboundPacket& request) {
  if (request.BodySize() < 10) {
    RefuseRequest(senderId, request, "short meeting request");
    return;
  }
  const Key key{BodyU32(request, 0), BodyU32(request, 4)};
  const auto found = m_meetings.find(key);
  // The password field: at most 32 bytes of text, ended by a NUL.
  if (request.BodySize() > kPasswordRequest) {
    if (found == m_meetings.end() || found->second.host != senderId) {
      RefuseRequest(senderId, request, "password from a user who is not the host");
      return;
    }
    const std::uint8_t* text = request.Body() + 8;
    const std::size_t room = std::min(request.BodySize() - 8, kPasswordBytes);
    // Copies up to the first NUL, or the whole room when there is none. A 20-byte body leaves room
    // for 12 bytes; "1234" and a NUL there store 4. A leading NUL clears the password.
    found->second.password.assign(text, std::find(text, text + room, std::uint8_t{0}));
    std::set<std::uint32_t> told = found->second.members;
    told.insert(found->second.invited.begin(), found->second.invited.end());
    SendToOthers(hub, told, senderId, CMDG_CONFERENCE_REQUEST,
                 std::span(request.Body(), request.BodySize()));
    return;
  }
  const std::uint16_t code = LoadU16BE(request.Body() + 8);
  if (code == kOpenMeeting) {
    const bool opened = found == m_meetings.end();
    // Opening a running meeting changes nothing and answers with the host it already has, so of
    // two users opening at once the first becomes host. A new meeting starts with no members: the
    // host joins through RelayJoin like the others.
    const Meeting& meeting = opened ? (m_meetings[key] = Meeting{senderId}) : found->second;
    BodyBytes answer;
    answer.U32(key.first).U32(key.second).U32(meeting.host).U32(m_voiceAddress).U32(key.second);
    answer.U16(opened ? 1 : 0).U16(m_voicePort);
    hub.Answer(CMDG_CONFERENCE_ANSWER, answer.Get());
    return;
  }
  if ((code != kCancelMeeting && code != kDissolveMeeting) || found == m_meetings.end() ||
      found->second.host != senderId) {
    RefuseRequest(senderId, request, "meeting request the user may not make");
    return;
  }
  Dissolve(hub, found, senderId);
}

void CallRelay::RelayJoin(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request) {
  if (request.BodySize() < 10) {
    RefuseRequest(senderId, request, "short join");
    return;
  }
  const Key key{BodyU32(request, 0), BodyU32(request, 4)};
  const auto found = m_meetings.find(key);
  const bool leave = LoadU16BE(request.Body() + 8) != 0;
  if (leave) {
    if (found == m_meetings.end()) return;
    // The host's leaving ends the meeting for everybody, as its signing out does.
    if (found->second.host == senderId) {
      Dissolve(hub, found, senderId);
    } else if (found->second.members.erase(senderId) != 0) {
      TellMemberChange(hub, key, found->second, senderId, kMemberLeft);
    }
    return;
  }
  const bool refused = found == m_meetings.end() || found->second.members.size() >= kMaxMembers;
  BodyBytes answer;
  answer.U32(key.first).U32(key.second).U32(senderId).U32(ServerTime());
  // Counted before the insertion below, hence the 1 added for the joiner: with 4 members inside, a
  // fifth is told 5.
  answer.U32(refused ? 0 : static_cast<std::uint32_t>(found->second.members.size() + 1));
  answer.U16(0).U16(refused ? 1 : 0);
  // insert reports whether the user was new, so a repeated join is not announced again.
  if (!refused && found->second.members.insert(senderId).second)
    TellMemberChange(hub, key, found->second, senderId, kMemberJoined);
  hub.Answer(CMDG_CONFERENCE_JOIN, answer.Get());
}

void CallRelay::UpdateMembers(ServiceHub& hub, std::uint32_t senderId,
                              const InboundPacket& request) {
  const std::uint32_t count = BodyU32(request, 8);
  // The size test comes first so that the subtraction in the last one cannot wrap below zero.
  if (request.BodySize() < 12 || count > kMaxUpdateIds || count > (request.BodySize() - 12) / 4) {
    RefuseRequest(senderId, request, "malformed meeting update");
    return;
  }
  const Meeting* meeting = Find(request);
  if (meeting == nullptr || (meeting->host != senderId && !meeting->members.contains(senderId))) {
    RefuseRequest(senderId, request, "user is not in the meeting");
    return;
  }
  std::set<std::uint32_t> told;
  for (std::uint32_t i = 0; i < count; ++i)
    told.insert(BodyU32(request, 12 + 4 * std::size_t{i}));
  // Forwards the head and the counted ids, dropping trailing bytes: 3 ids make 24 bytes.
  SendToOthers(hub, told, senderId, CMDG_CONFERENCE_UPDATE,
               std::span(request.Body(), 12 + 4 * std::size_t{count}));
}

void CallRelay::RemoveMember(ServiceHub& hub, std::uint32_t senderId,
                             const InboundPacket& request) {
  if (request.BodySize() < 12) {
    RefuseRequest(senderId, request, "short removal");
    return;
  }
  const std::uint32_t user = BodyU32(request, 0);
  const Key key{BodyU32(request, 4), BodyU32(request, 8)};
  const auto found = m_meetings.find(key);
  // Users may remove themselves and the host may remove others, but the host itself cannot be
  // removed this way; its meeting ends through Dissolve.
  if (found == m_meetings.end() || (user != senderId && found->second.host != senderId) ||
      user == found->second.host) {
    RefuseRequest(senderId, request, "user may not remove this member");
    return;
  }
  // Unlike a leave through RelayJoin this also withdraws the invitation, so the user no longer
  // hears of a new password or the meeting's end.
  found->second.invited.erase(user);
  if (found->second.members.erase(user) == 0) return;
  TellMemberChange(hub, key, found->second, user, kMemberLeft);
  if (user != senderId) hub.SendTo(user, CMDG_CONFERENCE_END, std::span(request.Body(), 12));
}
