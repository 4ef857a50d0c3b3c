/*
 * Declares the senders for contact search, friends and friend groups, which build a body and queue
 * it without waiting for an answer. Friend request, answer and deletion come in two forms: one
 * draws a transaction number and returns it, the Body form takes the caller's number, and the
 * first calls the second.
 */
#pragma once
// The request builders of friends and friend groups. Any thread.

#include <QString>

#include <cstdint>
#include <vector>

// The declaration is enough for this header; code that fills the vector for UpdateFriendGroups
// needs the full type.
struct FriendGroupChange;

// Friends and friend groups (FriendRequests.cpp). The friend requests return the
// transaction number they used (0 when nothing was sent).
void SearchContacts(const std::vector<std::uint32_t>& contactIds);
std::uint32_t MoveFriendsToGroup(std::uint32_t groupId,
                                 const std::vector<std::uint32_t>& contactIds);
std::uint32_t SendFriendRequest(std::uint32_t contactId, std::uint32_t groupId,
                                const QString& message);
void SendFriendRequestBody(std::uint32_t transactionId, std::uint32_t contactId,
                           std::uint32_t groupId, const QString& message);
std::uint32_t AnswerFriendRequest(std::uint32_t requesterId, std::uint32_t requestId,
                                  std::uint32_t groupId, std::uint16_t answer,
                                  const QString& message);
void AnswerFriendRequestBody(std::uint32_t transactionId, std::uint32_t requesterId,
                             std::uint32_t requestId, std::uint32_t groupId, std::uint16_t answer,
                             const QString& message);
std::uint32_t DeleteFriend(std::uint32_t contactId, std::uint16_t keepFlag);
void DeleteFriendBody(std::uint32_t transactionId, std::uint32_t contactId, std::uint16_t keepFlag);
void RequestFriendGroups(std::uint32_t since);
void AddFriendGroup(std::uint32_t transactionId, const QString& name);
void UpdateFriendGroups(std::uint32_t transactionId, const std::vector<FriendGroupChange>& groups);
// The transaction number comes last here, but first in the other group changes.
void DeleteFriendGroup(const std::vector<std::uint32_t>& groupIds, std::uint32_t transactionId);
// Sends nothing, and does not tell the caller, unless the organisation type is 2.
void RequestFriendSync(std::uint32_t since);
