#pragma once
// What the receive thread does with a server packet, by its command and number and the number
// of the last packet it accepted. Server packets are numbered 1, 2, 3 ... from each sign-in,
// the log-off notice (5) among them; acknowledgements (0, 208) and the login reply (4) are
// outside the numbering. A numbered packet is accepted only as the next number; one repeated
// (its number already accepted) is acknowledged again, since its acknowledgement may have been
// lost, and not handled twice; one ahead of the next number, however far, is dropped without an
// acknowledgement and leaves the last accepted number as it was, so that the server, which
// resends what is not acknowledged, sends it again after the missing one. No packet is
// acknowledged and then dropped.

#include <cstdint>

struct ReceiveDecision {
  bool acknowledge = false;  // an acknowledgement goes back (over UDP)
  bool keep = false;         // the packet is handled
  bool advance = false;      // its number becomes the last accepted one

  bool operator==(const ReceiveDecision&) const = default;
};

ReceiveDecision DecideReceive(std::uint16_t command, std::uint32_t number,
                              std::uint32_t lastAccepted);
