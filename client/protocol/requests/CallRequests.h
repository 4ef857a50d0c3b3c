#pragma once
// The request builders of voice calls and meetings. Any thread.

#include <QString>

#include <cstdint>
#include <vector>

// Voice calls and meetings (CallRequests.cpp).
void SendVoiceInvite(std::uint32_t ownId, std::uint32_t peerId);
void SendVoiceControl(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t code,
                      std::uint32_t parameter, std::uint16_t shortParameter,
                      std::uint32_t callIdLow, std::uint32_t callIdHigh);
void SendConferenceRequest(std::uint32_t creatorId, std::uint32_t conversationId,
                           std::uint16_t value);
// False (nothing sent) when the password's UTF-8 form is longer than 32 bytes.
bool SendConferencePassword(std::uint32_t creatorId, std::uint32_t conversationId,
                            const QString& password);
void CreateConference(std::uint32_t creatorId, std::uint32_t conversationId);
void SendConferenceMembers(std::uint32_t creatorId, std::uint32_t conversationId,
                           const std::vector<std::uint32_t>& firstIds,
                           const std::vector<std::uint32_t>& secondIds);
void JoinConference(std::uint32_t creatorId, std::uint32_t conversationId, std::uint16_t value);
void SendConferenceUpdate(std::uint32_t creatorId, std::uint32_t conversationId,
                          const std::vector<std::uint32_t>& ids);
void EndConference(std::uint32_t creatorId, std::uint32_t conversationId, std::uint32_t userId);
