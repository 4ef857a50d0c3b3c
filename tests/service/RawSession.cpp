/*
 * Plays the client's side of the wire protocol by hand. The constructor takes the greeting, sends
 * the login request and reads the login key and user id from the reply; later packets are numbered
 * with m_counter and that key. Receiving pulls packets from the socket, joins parts into whole
 * messages and sets aside those the caller did not ask for. m_kept is searched before the socket,
 * so tests may wait for commands in a different order than they arrive.
 */
#include "RawSession.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "MessagePacket.h"
#include "PacketBuilder.h"
#include "PacketCommands.h"

RawSession::RawSession(std::uint16_t loginPort, const std::string& account,
                       const std::string& password, Terminal terminal)
    : m_tcp(loginPort) {
  // The login server greets every connection with one text line first.
  static constexpr std::string_view kGreeting = "connect success\r\n";
  const auto greeting = m_tcp.Read(kGreeting.size());
  if (!greeting || !std::equal(greeting->begin(), greeting->end(), kGreeting.begin())) return;
  constexpr std::uint16_t kComputerSource = 1;  // over TCP
  constexpr std::uint16_t kAndroidSource = 4;
  m_tcp.SendPacket(LoginRequest(account, PasswordCredential(password), 3, 18,
                                terminal == Terminal::kPhone ? kAndroidSource : kComputerSource));
  const auto reply = m_tcp.ReadPacket();
  // The size check comes first because the fields up to the key text at offset 38 are read without
  // further checks. Returning here leaves m_userId at 0, which SignedIn() reports as refused.
  if (!reply || reply->size() < 56 || LoadU16BE(reply->data() + 2) != 4 ||
      LoadU32BE(reply->data() + 12) != 1) {
    return;
  }
  const char* keyText = reinterpret_cast<const char*>(reply->data() + 38);
  m_loginKey = static_cast<std::uint32_t>(std::strtoul(
      std::string(keyText, strnlen(keyText, reply->size() - 38)).c_str(), nullptr, 10));
  m_userId = LoadU32BE(reply->data() + 8);
}

void RawSession::Send(std::uint16_t command, std::span<const std::uint8_t> body,
                      std::uint32_t claimedUserId) {
  const std::uint32_t userId = claimedUserId ? claimedUserId : m_userId;
  if (IsClientPartCommand(command)) {
    // Each part uses up one number: with m_counter at 5, three parts start at 6, leave it at 8,
    // and the next packet takes 9.
    for (const PacketBytes& part : BuildParts(command, body, m_counter + 1, m_loginKey, userId)) {
      m_tcp.SendPacket(part);
      ++m_counter;
    }
    return;
  }
  ++m_counter;
  m_tcp.SendPacket(BuildPacket(command, m_counter ^ m_loginKey, userId, body));
}

std::optional<InboundPacket> RawSession::ReceiveOneOf(std::initializer_list<std::uint16_t> commands,
                                                      int timeoutMs) {
  const auto wanted = [&commands](const InboundPacket& message) {
    return std::find(commands.begin(), commands.end(), message.Command()) != commands.end();
  };
  // Searched from the oldest, so messages of one command come out in arrival order.
  for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
    if (!wanted(*it)) continue;
    InboundPacket found = std::move(*it);
    m_kept.erase(it);
    return found;
  }
  using Clock = std::chrono::steady_clock;
  // A fixed deadline: if an unwanted message arrives after 1200 of 3000 ms, the next read gets
  // 1800.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    auto message = ReadMessage(static_cast<int>(left));
    if (!message) return std::nullopt;
    if (wanted(*message)) return message;
    m_kept.push_back(std::move(*message));
  }
}

void RawSession::Logoff() {
  Send(CMDG_LOGOFF, {});
}

std::optional<InboundPacket> RawSession::ReadMessage(int timeoutMs) {
  while (true) {
    const auto packet = m_tcp.ReadPacket(timeoutMs);
    if (!packet) return std::nullopt;
    const auto header = DecodePacket(packet->data(), packet->size());
    if (!header) continue;
    if (!IsServerPartCommand(header->mCmd)) {
      return InboundPacket::FromPacket(packet->data(), packet->size());
    }
    // Until the last missing part is in, there is no message and the loop reads on.
    auto result = m_parts.Add(packet->data(), packet->size());
    if (result.message) return std::move(result.message);
  }
}
