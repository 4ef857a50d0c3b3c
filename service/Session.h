#pragma once
// One signed-in client on the login server: the reliable packet connection after a login.
//
// Over UDP every client packet except an acknowledgement is acknowledged at once (duplicates
// too), with mSeqNum = received mSeqNum XOR LoginKey; a packet is processed only when its
// counter (mSeqNum XOR LoginKey) is above the last one processed. Server packets carry plain
// numbers from 1 and go out stop-and-wait. Over TCP there are no acknowledgements: packets are
// written at once, still numbered. Part commands are put together before they are handed on.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "InboundPacket.h"
#include "MessagePacket.h"
#include "PartAssembler.h"
#include "ReliableSender.h"
#include "ServiceOptions.h"

class Session {
 public:
  enum class Transport { kUdp, kTcp };
  enum class State {
    kOpen,
    kClosing,  // the log-off notice is on its way
    kEnded,    // log-off by the client, notice delivered, or no acknowledgement
    kTimedOut  // no datagram for the session time-out
  };

  Session(std::uint32_t userId, std::uint32_t loginKey, Transport transport, SendFunction send,
          const ServiceOptions& options, std::int64_t now);

  // A client packet that DecodePacket accepted. Returns a request or message to handle, if
  // this packet completed one.
  std::optional<InboundPacket> OnPacket(const std::uint8_t* data, std::size_t length,
                                        std::int64_t now);
  // Sends a command with its body: in parts for the server's part commands, else as one
  // packet. False when the body cannot travel that way (empty parts, a packet too large).
  bool Send(std::uint16_t command, std::span<const std::uint8_t> body, std::int64_t now);
  // Ends the session with the log-off notice carrying the reason; what waits is dropped.
  void SendLogoff(std::uint32_t reason, std::int64_t now);

  void OnTimer(std::int64_t now);
  std::int64_t NextDeadline() const;

  State GetState() const { return m_state; }
  bool Finished() const { return m_state == State::kEnded || m_state == State::kTimedOut; }
  std::uint32_t UserId() const { return m_userId; }
  std::uint32_t LoginKey() const { return m_loginKey; }
  Transport GetTransport() const { return m_transport; }
  // True once the client sent anything on the session after its login.
  bool HeardSinceLogin() const { return m_heard; }

 private:
  void Transmit(PacketBytes packet, std::int64_t now);

  std::uint32_t m_userId;
  std::uint32_t m_loginKey;
  Transport m_transport;
  SendFunction m_send;
  std::int64_t m_timeoutMs;
  ReliableSender m_sender;
  CPartAssembler m_parts;
  State m_state = State::kOpen;
  std::uint32_t m_lastCounter = 0;  // of the last client packet processed
  std::uint32_t m_nextNumber = 1;   // of the next server packet
  std::int64_t m_lastHeard;
  bool m_heard = false;
};
