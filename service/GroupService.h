#pragma once
// The group family: each user's contact groups (98, 100, 102 → 99, 101, 103; 104 → 105) and
// the public groups with their master, administrators and members (131-152), the group search
// (231 → 232), join requests with their verification (233 → 234, 235 → 236, and the
// verification messages 237, 238, 239, 242, each under a message id and kept for the catch-up
// 209 → 210 as message type 17). Public groups live in the directory's chat_group and
// group_member tables (level 0 member, 1 administrator, 2 master), so that group messages
// reach their members; every right the client only shows is checked here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MessageStore.h"
#include "RequestFamily.h"

class BodyBytes;

class GroupService : public RequestFamily {
 public:
  static constexpr std::uint32_t kFirstGroupId = 10000;
  static constexpr std::size_t kMaxMembers = 1000;
  static constexpr std::size_t kMaxAdministrators = 5;

  GroupService(Directory& directory, std::function<std::uint64_t()> nextMessageId);

  // The requests, reached through the request table (RequestDispatch.cpp).
  // Contact groups.
  void AddContactGroup(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void UpdateContactGroups(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void DeleteContactGroups(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void SendContactGroups(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  // Public groups.
  void SendGroupList(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void CreateGroup(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void ModifyGroup(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void DismissGroup(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void InviteMembers(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void RemoveMembers(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void SetMemberLevel(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void FindGroups(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void AskToJoin(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void AnswerRequest(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);

 private:
  struct Group {
    std::uint32_t id = 0;
    std::string name;
    std::string synopsis;
    std::uint16_t validateType = 0;
    std::uint16_t state = 1;  // 1 in force, 2 dismissed
    std::uint32_t updateTime = 0;
    std::uint32_t master = 0;
    std::vector<std::uint32_t> admins;
    std::vector<std::uint32_t> members;  // everybody, master and administrators included
  };

  // Group rows.
  bool LoadGroup(std::uint32_t id, Group& group) const;
  // 0 not a member, 1 member, 2 administrator, 3 master.
  int RoleOf(const Group& group, std::uint32_t userId) const;
  std::uint32_t Touch(Group& group);
  // Records an invitation (kind 0) or a join request (kind 1); its id.
  std::uint32_t AddRequest(int kind, std::uint32_t groupId, std::uint32_t userId,
                           std::uint32_t operatorId, const std::string& message);
  void AddMember(ServiceHub& hub, Group& group, std::uint32_t userId, std::uint32_t requestId);
  void SendToMembers(ServiceHub& hub, const Group& group, std::uint16_t command,
                     const std::vector<std::uint8_t>& body);
  // A verification message (body from its 8-byte message id on) under a new message id: sent
  // to each receiver who is signed in and kept for each receiver, and kept as his own copy for
  // the user whose request made it when there is one.
  void SendVerification(ServiceHub& hub, std::uint16_t command, std::vector<std::uint8_t> body,
                        const std::vector<std::uint32_t>& receivers,
                        std::optional<std::uint32_t> author);
  // A group list (132) holding only this group, so that a new member's client gets it.
  // A group's entry after its id, state and time: name, synopsis, validation type, master,
  // administrators and members.
  static void WriteGroupDetails(BodyBytes& body, const Group& group);
  void SendGroupEntry(ServiceHub& hub, std::uint32_t userId, const Group& group);
  std::string PersonName(std::uint32_t userId) const;
  // A server update time: the current second, above every time handed out before.
  std::uint32_t NextTime();

  Directory& m_directory;
  MessageStore m_store;
  std::function<std::uint64_t()> m_nextMessageId;
  std::uint32_t m_lastTime = 0;
};
