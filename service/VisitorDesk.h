#pragma once
// A simulated customer-service desk: visitors who arrive through the web site, WeChat or an
// app, are assigned to staff members, talk with them, are handed on or given back, and leave.
// The test hook drives the visitors; the staff members' clients drive the rest:
//
//   visitor arrive <staff account> <type> <name> [<avatar url>]
//                       a visitor of the type (1 WeChat, 2 web site, 3/4 app) assigned to the
//                       staff member: 245 (the visitor) and 259 (event 0) go to the member
//   visitor wait        a visitor waiting for assignment (counted by 248 → 249)
//   visitor say <visitor> <text ...>
//                       the visitor writes to the member (kept, and pushed as 272)
//   visitor history <visitor> <count>
//                       count stored messages more, alternately from the visitor and the member
//   visitor typing <visitor> <text ...>     292 to the member
//   visitor end <visitor>                   259 event 2 to the member; the session ends
//   visitor leave <visitor> <4|5>           290 with the code to the member: the visitor left
//                                           (4) or unsubscribed (5); it can no longer be answered
//   visitor describe <visitor>              "ok staff=<id> remark=<text> messages=<n>"
//   visitor files <visitor>                 "ok", then " <file id>:<size>:<name>" per offline
//                                           file its member left for it
//
// Requests: 256 → 257 (the states changed since the times the member's client gave, and every
// session of the member it did not list); 244 → 245 (the details changed since the times given,
// of visitors the member serves or served); 248 → 249 (the number waiting); 250 → 251 (transfer:
// only the visitor's member may hand it on or give it back; the new member gets 259 event 1 and the
// visitor's entry); 246 → 247 (remark, only by the visitor's member); 282 → 283 (a page of the
// visitor's stored messages, only for its member); 270 (the member's message to the visitor: kept,
// answered with 243); 288 (an offline file the member leaves for the visitor: kept for the visitor,
// only from its member; no answer).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "RequestFamily.h"

class BodyBytes;

class VisitorDesk : public RequestFamily {
 public:
  static constexpr std::uint32_t kFirstVisitorId = 900001;
  static constexpr std::uint32_t kMaxPageSize = 100;

  // The requests, reached through the request table (RequestDispatch.cpp).
  void SendWaitingCount(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnTransfer(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnRemark(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnPageRequest(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnStaffMessage(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnOfflineFile(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnSessionList(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);
  void OnDetailsRequest(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);

  std::optional<std::string> OnHook(ServiceHub& hub,
                                    const std::vector<std::string>& words) override;

 private:
  struct StoredMessage {
    std::uint64_t sid = 0;
    std::uint32_t type = 1;
    std::uint32_t sender = 0;
    std::uint32_t receiver = 0;
    std::uint32_t time = 0;
    std::string text;
  };
  struct OfflineFile {
    std::uint32_t fileId = 0;
    std::uint64_t size = 0;
    std::string name;
  };
  struct Visitor {
    std::uint32_t id = 0;
    std::uint32_t staff = 0;  // 0: waiting for assignment
    std::uint16_t type = 2;
    std::string name;
    std::string avatarUrl;
    std::string remark;
    std::uint32_t updateTime = 0;    // of the details (arrival, remark)
    std::uint32_t stateTime = 0;     // of the session's last change
    bool left = false;               // left or unsubscribed: no longer answered
    std::set<std::uint32_t> served;  // every member who served it
    std::vector<StoredMessage> history;
    std::vector<OfflineFile> files;  // left by the member (288)
  };

  // 245 with the one visitor, to the member.
  void SendVisitorEntry(ServiceHub& hub, std::uint32_t staff, const Visitor& visitor);
  // One visitor's entry of a 245 body.
  static void AppendVisitorEntry(BodyBytes& body, const Visitor& visitor);
  // The (id, time) pairs of a 244 or 256 body after its transaction id; nothing when the count
  // does not match the body.
  static std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> TimePairs(
      const InboundPacket& request);
  // 259 with the event, to the member.
  void SendSessionEvent(ServiceHub& hub, std::uint32_t staff, std::uint32_t previous,
                        std::uint32_t visitor, std::uint16_t event);
  StoredMessage& Keep(Visitor& visitor, std::uint32_t sender, std::uint32_t receiver,
                      std::string text);
  Visitor* Find(const std::string& idText);

  std::map<std::uint32_t, Visitor> m_visitors;
  std::uint32_t m_nextVisitor = kFirstVisitorId;
};
