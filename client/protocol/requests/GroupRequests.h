#pragma once
// The request builders of public groups. Any thread.

#include <QString>

#include <cstdint>
#include <vector>

// Public groups (GroupRequests.cpp). The builders that return a transaction number take it
// from the process-wide counter; invite and remove return 0 and send nothing for an empty
// list. A text that does not fit its field is sent as an empty field.
void RequestPublicGroups(const std::vector<std::uint32_t>& sids, std::uint32_t since);
std::uint32_t CreatePublicGroup(std::uint16_t validateType, const QString& name,
                                const QString& synopsis);
std::vector<std::uint8_t> CreateGroupBody(std::uint32_t transactionId, std::uint16_t validateType,
                                          const QString& name, const QString& synopsis);
std::uint32_t ModifyGroup(std::uint32_t sid, std::uint16_t validateType, const QString& name,
                          const QString& synopsis);
std::vector<std::uint8_t> ModifyGroupBody(std::uint32_t transactionId, std::uint32_t sid,
                                          std::uint16_t validateType, const QString& name,
                                          const QString& synopsis);
std::uint32_t DismissGroup(std::uint32_t sid);
std::vector<std::uint8_t> DismissGroupBody(std::uint32_t transactionId, std::uint32_t sid);
std::uint32_t InviteToGroup(std::uint32_t sid, const std::vector<std::uint32_t>& ids);
std::uint32_t RemoveFromGroup(std::uint32_t sid, const std::vector<std::uint32_t>& ids);
std::uint32_t SetGroupMemberLevel(std::uint16_t level, std::uint32_t sid, std::uint32_t memberId);
std::vector<std::uint8_t> SetGroupMemberLevelBody(std::uint32_t transactionId, std::uint16_t level,
                                                  std::uint32_t sid, std::uint32_t memberId);
// The group number of a search text: the text read as a decimal number when it holds
// digits only, else 0.
std::uint32_t GroupSearchNumber(const QString& text);
void FindGroup(std::uint32_t transactionId, std::uint32_t groupNumber, const QString& text);
void SendJoinGroupRequest(std::uint32_t transactionId, std::uint32_t sid, const QString& message);
void AnswerGroupInvite(std::uint32_t transactionId, std::uint32_t itemId, std::uint16_t answer);
