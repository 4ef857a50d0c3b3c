#pragma once
// One signed-in client on the login server: the reliable packet connection after a login.
//
// Over UDP every client packet except an acknowledgement is acknowledged at once (duplicates
// too), with mSeqNum = received mSeqNum XOR LoginKey; a packet is processed only when its
// counter (mSeqNum XOR LoginKey) is above the last one processed. The last part of a chat
// message or broadcast (74, 270, 17) is acknowledged only once the message was handled: with
// command 208 carrying the server message id the handler assigned (NumberAcknowledgement),
// or with a plain acknowledgement when it assigned none (SendPendingAcknowledgement). A resend
// of that part gets the same 208 again. Server packets carry plain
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
  // Gives the acknowledgement held for the message just returned by OnPacket the server
  // message id of that message: it goes out as 208 {id high, id low, time}. Ignored when no
  // acknowledgement is held (TCP, or a message whose part was acknowledged at once).
  void NumberAcknowledgement(std::uint64_t messageId, std::uint32_t time);
  // Sends the acknowledgement held for the message just handled (208 when numbered, else 0).
  void SendPendingAcknowledgement();

  // Sends a command with its body: in parts for the server's part commands, else as one
  // packet. False when the body cannot travel that way (empty parts, a packet too large).
  bool Send(std::uint16_t command, std::span<const std::uint8_t> body, std::int64_t now);
  // Ends the session with the log-off notice carrying the reason. Over UDP the notice follows
  // the packet in flight, taking the number after it, and what waits behind that is dropped.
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

  // The acknowledgement of a message's last part, held until the message was handled.
  struct HeldAcknowledgement {
    std::uint32_t seqNum = 0;  // as received
    std::optional<PacketBytes> numbered;
  };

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
  std::optional<HeldAcknowledgement> m_held;
  // The last 208 sent and the counter of the part it acknowledged, for a resend of that part.
  std::uint32_t m_numberedCounter = 0;
  PacketBytes m_numberedAck;
};
