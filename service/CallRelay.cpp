#include "CallRelay.h"

#include <vector>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "RelayChecks.h"

namespace {

// Bodies (after the header) of the fixed-size requests.
constexpr std::size_t kCallBody = 28;

}  // namespace

CallRelay::CallRelay(std::function<std::uint64_t()> nextMessageId)
    : m_nextMessageId(std::move(nextMessageId)) {}

void CallRelay::OnSignedOut(ServiceHub& hub, std::uint32_t userId) {
  for (auto meeting = m_meetings.begin(); meeting != m_meetings.end();) {
    std::set<std::uint32_t>& members = meeting->second.members;
    if (members.erase(userId) != 0) {
      BodyBytes body;
      body.U32(meeting->first.first).U32(meeting->first.second).U32(userId).U16(kMemberGone);
      SendToOthers(hub, members, userId, 162, body.Get());
    }
    meeting = members.empty() ? m_meetings.erase(meeting) : std::next(meeting);
  }
}

CallRelay::Meeting* CallRelay::Find(const InboundPacket& request, std::size_t skip) {
  const auto found = m_meetings.find({BodyU32(request, skip), BodyU32(request, skip + 4)});
  return found == m_meetings.end() ? nullptr : &found->second;
}

CallRelay::Meeting& CallRelay::Start(const Key& key, std::uint32_t starter) {
  Meeting& meeting = m_meetings[key];
  if (meeting.members.empty()) {
    meeting.starter = starter;
    meeting.startTime = ServerTime();
  }
  meeting.members.insert(starter);
  return meeting;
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
  if (BodyU32(request, 12) != senderId) {
    RefuseRequest(senderId, request, "inviter is not the user");
    return;
  }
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
  hub.SendTo(BodyU32(request, 12), 156, std::span(request.Body(), kCallBody));
}

void CallRelay::CreateMeeting(ServiceHub& hub, std::uint32_t senderId,
                              const InboundPacket& request) {
  if (request.BodySize() < 8) {
    RefuseRequest(senderId, request, "short meeting creation");
    return;
  }
  const Key key{BodyU32(request, 0), BodyU32(request, 4)};
  const Meeting& meeting = Start(key, senderId);
  BodyBytes body;
  body.U32(key.first).U32(key.second).U32(0);
  body.U32(meeting.starter).U32(meeting.startTime).U32(0).U16(0).U16(0).U32(0);
  body.U32(static_cast<std::uint32_t>(meeting.members.size()));
  for (const std::uint32_t member : meeting.members)
    body.U32(member);
  hub.Answer(CMDG_CONFERENCE_CREATE, body.Get());
}

void CallRelay::InviteMembers(ServiceHub& hub, std::uint32_t senderId,
                              const InboundPacket& request) {
  // creator, conversation, u16, then two counted id lists.
  std::vector<std::uint32_t> listed;
  std::size_t at = 10;
  for (int list = 0; list < 2; ++list) {
    if (request.BodySize() < at + 4) {
      RefuseRequest(senderId, request, "short member list");
      return;
    }
    const std::uint32_t count = BodyU32(request, at);
    at += 4;
    if (count > (request.BodySize() - at) / 4) {
      RefuseRequest(senderId, request, "member count beyond the body");
      return;
    }
    for (std::uint32_t i = 0; i < count; ++i, at += 4)
      listed.push_back(BodyU32(request, at));
  }
  const Key key{BodyU32(request, 0), BodyU32(request, 4)};
  Meeting* meeting = Find(request);
  if (meeting != nullptr && !meeting->members.contains(senderId)) {
    RefuseRequest(senderId, request, "user is not in the meeting");
    return;
  }
  Meeting& running = meeting != nullptr ? *meeting : Start(key, senderId);
  running.members.insert(listed.begin(), listed.end());
  SendToOthers(hub, std::set(listed.begin(), listed.end()), senderId, CMDG_CONFERENCE_MEMBERS,
               std::span(request.Body(), request.BodySize()));
}

void CallRelay::RelayRequest(ServiceHub& hub, std::uint32_t senderId,
                             const InboundPacket& request) {
  if (request.BodySize() < 12) {
    RefuseRequest(senderId, request, "short meeting request");
    return;
  }
  const std::span body(request.Body(), request.BodySize());
  const Meeting* meeting = Find(request);
  if (meeting != nullptr) {
    SendToOthers(hub, meeting->members, senderId, CMDG_CONFERENCE_REQUEST, body);
  } else if (BodyU32(request, 0) != senderId) {
    hub.SendTo(BodyU32(request, 0), 157, body);
  }
  BodyBytes answer;
  answer.U32(BodyU32(request, 0)).U32(BodyU32(request, 4));
  answer.U32(meeting != nullptr ? meeting->starter : 0);
  answer.U32(meeting != nullptr ? meeting->startTime : 0);
  answer.U32(meeting != nullptr ? static_cast<std::uint32_t>(meeting->members.size()) : 0);
  answer.U16(meeting != nullptr ? 1 : 0).U16(0);
  hub.Answer(CMDG_CONFERENCE_ANSWER, answer.Get());
}

void CallRelay::RelayJoin(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request) {
  if (request.BodySize() < 10) {
    RefuseRequest(senderId, request, "short join");
    return;
  }
  Meeting* meeting = Find(request);
  if (meeting == nullptr || !meeting->members.contains(senderId)) {
    RefuseRequest(senderId, request, "user is not in the meeting");
    return;
  }
  BodyBytes body;
  body.U32(BodyU32(request, 0)).U32(BodyU32(request, 4)).U32(senderId).U32(ServerTime());
  body.U32(static_cast<std::uint32_t>(meeting->members.size()));
  body.U16(LoadU16BE(request.Body() + 8)).U16(0);
  SendToOthers(hub, meeting->members, senderId, CMDG_CONFERENCE_JOIN, body.Get());
}

void CallRelay::UpdateMembers(ServiceHub& hub, std::uint32_t senderId,
                              const InboundPacket& request) {
  const std::uint32_t count = BodyU32(request, 8);
  if (request.BodySize() < 12 || count > kMaxUpdateIds || count > (request.BodySize() - 12) / 4) {
    RefuseRequest(senderId, request, "malformed meeting update");
    return;
  }
  Meeting* meeting = Find(request);
  if (meeting == nullptr || !meeting->members.contains(senderId)) {
    RefuseRequest(senderId, request, "user is not in the meeting");
    return;
  }
  std::set<std::uint32_t> members{senderId};
  for (std::uint32_t i = 0; i < count; ++i)
    members.insert(BodyU32(request, 12 + 4 * std::size_t{i}));
  std::set<std::uint32_t> told = meeting->members;
  told.insert(members.begin(), members.end());
  meeting->members = std::move(members);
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
  const auto found = m_meetings.find({BodyU32(request, 4), BodyU32(request, 8)});
  if (found == m_meetings.end() || !found->second.members.contains(senderId) ||
      (user != senderId && found->second.starter != senderId)) {
    RefuseRequest(senderId, request, "user may not remove this member");
    return;
  }
  std::set<std::uint32_t> told = found->second.members;
  told.insert(user);
  found->second.members.erase(user);
  if (found->second.members.empty()) m_meetings.erase(found);
  SendToOthers(hub, told, senderId, CMDG_CONFERENCE_END, std::span(request.Body(), 12));
}
