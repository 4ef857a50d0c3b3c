#pragma once
// What the main window keeps between a friend action and its answer: the contacts'
// validation types, the contacts whose add-friend action waits for their type, and the
// moves, requests and answers that wait for an answer or for a new friend group (keyed by
// the transaction number of the group creation until the group exists). User-interface
// thread only.

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

struct FriendPendingState {
  std::map<std::uint32_t, std::uint32_t> validationTypes;  // contact -> validation type
  std::vector<std::uint32_t> pendingValidation;            // contacts waiting for their type
  // transaction -> {target group (or a placeholder), contacts to move}
  std::map<std::uint32_t, std::vector<std::uint32_t>> pendingMoves;
  // transaction -> {.., contact to invite}, and the request's message
  std::map<std::uint32_t, std::vector<std::uint32_t>> pendingRequests;
  std::map<std::uint32_t, QString> pendingRequestTexts;
  // transaction -> {request id, 0, requester}, and the answer's message
  std::map<std::uint32_t, std::vector<std::uint32_t>> pendingAnswers;
  std::map<std::uint32_t, QString> pendingAnswerTexts;

  static FriendPendingState& Instance();
};
