/*
 * Runs the packet exchange with one signed-in client, from the first packet after login to log-off
 * or time-out. OnPacket acknowledges, drops repeats and joins parts; when it returns a message,
 * the caller handles it, may call NumberAcknowledgement, and then calls
 * SendPendingAcknowledgement. Send and SendLogoff number outgoing packets from one counter and
 * pass them to the stop-and-wait sender over UDP, or straight out over TCP. Time comes in only as
 * an argument, so the owner must call OnTimer by NextDeadline. The state never returns to open.
 */
#include "Session.h"

#include <cstdio>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "PacketCommands.h"
#include "ServiceLog.h"

namespace {

// The client commands whose last part is acknowledged with the message's server id.
bool IsNumberedCommand(std::uint16_t command) {
  return command == CMDG_BROADCAST || command == CMDG_CHAT || command == CMDG_VISITOR_CHAT;
}

}  // namespace

// m_send is declared before m_sender, so the sender gets the filled member and not the moved-from
// parameter.
Session::Session(std::uint32_t userId, std::uint32_t loginKey, Transport transport,
                 SendFunction send, const ServiceOptions& options, std::int64_t now)
    : m_userId(userId),
      m_loginKey(loginKey),
      m_transport(transport),
      m_send(std::move(send)),
      m_timeoutMs(options.sessionTimeoutMs),
      m_sender(m_send, options.resendMs, options.maxResends),
      m_lastHeard(now) {}

std::optional<InboundPacket> Session::OnPacket(const std::uint8_t* data, std::size_t length,
                                               std::int64_t now) {
  if (Finished()) return std::nullopt;
  const auto header = DecodeHeader(data, length);
  if (!header) return std::nullopt;
  // Set ahead of the acknowledgement branch, so bare acknowledgements and heartbeats also put off
  // the time-out.
  m_lastHeard = now;
  m_heard = true;
  const bool udp = m_transport == Transport::kUdp;
  if (header->mCmd == CMDG_ACK) {
    // While closing, an empty sender means that the log-off notice itself was acknowledged, so the
    // session can end.
    if (udp && m_sender.Acknowledge(header->mSeqNum ^ m_loginKey, now) &&
        m_state == State::kClosing && m_sender.Empty()) {
      m_state = State::kEnded;
    }
    return std::nullopt;
  }
  SendPendingAcknowledgement();  // a message handed on earlier and never finished
  const std::uint32_t counter = header->mSeqNum ^ m_loginKey;
  // With login key 0x10, a received mSeqNum of 0x15 gives counter 5, fresh only if the last one
  // processed was 4 or lower. Heartbeats are never fresh and so do not move the counter.
  const bool fresh = header->mCmd != CMDG_HEARTBEAT && counter > m_lastCounter;
  const bool hold = udp && fresh && m_state == State::kOpen && IsNumberedCommand(header->mCmd);
  if (udp && !hold) {
    // The emptiness test matters because m_numberedCounter starts at 0 and would match a counter
    // of 0 before any 208 was sent.
    if (!m_numberedAck.empty() && counter == m_numberedCounter && header->mCmd != CMDG_HEARTBEAT) {
      m_send(m_numberedAck);  // the resend of a part whose 208 was lost
    } else {
      m_send(BuildAck(header->mSeqNum, m_loginKey, m_userId));
    }
  }
  if (!fresh) return std::nullopt;  // the heartbeat, or a resend of what was processed
  m_lastCounter = counter;
  if (header->mCmd == CMDG_LOGOFF) {
    m_state = State::kEnded;
    return std::nullopt;
  }
  // A closing session still acknowledges and counts packets, and the client's log-off above still
  // ends it, but no more requests are handed on.
  if (m_state != State::kOpen) return std::nullopt;
  if (!IsClientPartCommand(header->mCmd)) return InboundPacket::FromPacket(data, length);
  auto result = m_parts.Add(data, length);
  if (result.error != PacketError::kNone) {
    ServiceLog("user %u: part of command %u dropped: %s", m_userId, header->mCmd,
               PacketErrorText(result.error).trimmed().toUtf8().constData());
  }
  if (hold) {
    m_held = HeldAcknowledgement{header->mSeqNum, std::nullopt};
    // Only a completed message is handed on and numbered; other parts are acknowledged now.
    if (!result.message) SendPendingAcknowledgement();
  }
  return std::move(result.message);
}

void Session::NumberAcknowledgement(std::uint64_t messageId, std::uint32_t time) {
  if (!m_held) return;
  std::uint8_t body[12];
  // The 64-bit id travels high half first: 0x100000002 is stored as 1, then 2.
  StoreU32BE(body, static_cast<std::uint32_t>(messageId >> 32));
  StoreU32BE(body + 4, static_cast<std::uint32_t>(messageId));
  StoreU32BE(body + 8, time);
  m_held->numbered = BuildPacket(CMDG_ACK_WITH_NUMBER, m_held->seqNum ^ m_loginKey, m_userId, body);
}

void Session::SendPendingAcknowledgement() {
  if (!m_held) return;
  HeldAcknowledgement held = std::move(*m_held);
  // Cleared before sending, so a second call finds nothing held and the part is not acknowledged
  // twice.
  m_held.reset();
  if (held.numbered) {
    m_numberedCounter = held.seqNum ^ m_loginKey;
    // Only the latest 208 is kept; a resend of an earlier part gets a plain acknowledgement.
    m_numberedAck = *held.numbered;
    m_send(m_numberedAck);
  } else {
    m_send(BuildAck(held.seqNum, m_loginKey, m_userId));
  }
}

bool Session::Send(std::uint16_t command, std::span<const std::uint8_t> body, std::int64_t now) {
  if (m_state != State::kOpen) return false;
  if (IsServerPartCommand(command)) {
    if (body.empty()) return false;
    auto parts = BuildParts(command, body, m_nextNumber, 0, m_userId);
    // Each part uses up one number: three parts starting at 5 leave 8 as the next.
    m_nextNumber += static_cast<std::uint32_t>(parts.size());
    for (auto& part : parts)
      Transmit(std::move(part), now);
    return true;
  }
  const std::size_t limit = m_transport == Transport::kTcp ? kMaxTcpPacket : kDatagramBufferSize;
  // Checked before a number is taken, so a refused body leaves no gap in the sequence the client
  // follows.
  if (kPacketHeaderSize + body.size() > limit) return false;
  Transmit(BuildPacket(command, m_nextNumber++, m_userId, body), now);
  return true;
}

void Session::SendLogoff(std::uint32_t reason, std::int64_t now) {
  if (m_state != State::kOpen) return;
  std::uint8_t body[4];
  StoreU32BE(body, reason);
  if (m_transport == Transport::kTcp) {
    // TCP brings no acknowledgement to wait for, so the session ends as soon as the notice is
    // written.
    m_send(BuildPacket(CMDG_LOGOFF, m_nextNumber++, m_userId, body));
    m_state = State::kEnded;
    return;
  }
  // The client takes the notice only as the number after the last packet it took: it follows
  // the packet in flight, and what waits behind that is dropped.
  if (const auto inFlight = m_sender.InFlightNumber()) m_nextNumber = *inFlight + 1;
  m_state = State::kClosing;
  // With 7 in flight and 8 and 9 waiting, the notice goes out as 8 in their place. Send refuses
  // everything once the state is closing, so no later packet can reuse a number.
  m_sender.ReplaceWaiting(BuildPacket(CMDG_LOGOFF, m_nextNumber++, m_userId, body), now);
}

void Session::OnTimer(std::int64_t now) {
  if (Finished()) return;
  // Applies while closing too. The comparison includes equality, so a timer that fires exactly at
  // NextDeadline takes effect.
  if (now - m_lastHeard >= m_timeoutMs) {
    m_state = State::kTimedOut;
    return;
  }
  if (!m_sender.OnTimer(now)) m_state = State::kEnded;
}

std::int64_t Session::NextDeadline() const {
  std::int64_t deadline = m_lastHeard + m_timeoutMs;
  if (const auto resend = m_sender.NextDeadline()) deadline = std::min(deadline, *resend);
  return deadline;
}

void Session::Transmit(PacketBytes packet, std::int64_t now) {
  if (m_transport == Transport::kTcp) {
    m_send(packet);
  } else {
    m_sender.Queue(std::move(packet), now);
  }
}
