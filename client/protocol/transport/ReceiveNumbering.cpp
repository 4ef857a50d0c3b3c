/*
 * Sorts a server packet by command, then by number: after 5, it keeps 6, only acknowledges 5 and
 * drops 7.
 */
#include "ReceiveNumbering.h"

#include "CommandNumbers.h"

ReceiveDecision DecideReceive(std::uint16_t command, std::uint32_t number,
                              std::uint32_t lastAccepted) {
  // An acknowledgement is never acknowledged, or both sides would answer each other endlessly.
  if (command == CMDG_ACK || command == CMDG_ACK_WITH_NUMBER) return {false, true, false};
  if (command == CMDG_LOGIN_REPLY) return {true, true, false};
  if (number == lastAccepted + 1) return {true, true, true};
  if (number <= lastAccepted) return {true, false, false};  // a repeat
  return {false, false, false};                             // ahead of a missing packet
}
