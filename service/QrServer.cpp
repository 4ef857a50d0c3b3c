/*
 * Issues codes to UDP clients and reports a scan, a confirmation or the expiry back to the client
 * showing the code. Datagrams find their entry in m_clients by peer address, while Scan and
 * Confirm find it by code text. Numbered packets pass through Send into the client's
 * ReliableSender, which holds the next one until CMDG_ACK arrives. Time comes in as now, and the
 * caller should run OnTimer when NextDeadline says so. No lock guards m_clients, so calls must not
 * overlap.
 */
#include "QrServer.h"

#include <algorithm>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "Credentials.h"
#include "MessagePacket.h"
#include "ReliableSender.h"
#include "ServiceLog.h"

namespace {

constexpr std::size_t kCodeRequestSize = 16;
constexpr std::size_t kConfirmedSize = 320;
// Offsets count from the start of the packet, header included. The account field runs from 23 up
// to the token at 283, which gives it 260 bytes.
constexpr std::size_t kConfirmedAccount = 23;
constexpr std::size_t kConfirmedToken = 283;

// The port counts too, so two clients behind one address keep separate entries.
bool SamePeer(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

struct QrServer::Client {
  Client(SendFunction send, const ServiceOptions& options)
      : sender(std::move(send), options.resendMs, options.maxResends) {}

  sockaddr_in peer{};
  ReliableSender sender;
  std::uint32_t nextNumber = 1;  // kept across the codes one client asks for
  std::uint32_t codeId = 0;
  std::string code;  // empty once confirmed or expired
  std::int64_t issuedAt = 0;
  std::int64_t lastHeard = 0;
};

// Only references are kept, so all four objects must outlive the server. Each client's sender also
// captures this, so the server must stay in place.
QrServer::QrServer(const Directory& directory, OneTimeTokens& tokens, ServiceTransport& transport,
                   const ServiceOptions& options)
    : m_directory(directory), m_tokens(tokens), m_transport(transport), m_options(options) {}

QrServer::~QrServer() = default;

void QrServer::OnDatagram(const std::uint8_t* data, std::size_t length, const sockaddr_in& from,
                          std::int64_t now) {
  // The QR commands lie above the session's command range: only the lengths are checked.
  const auto header = DecodeHeader(data, length);
  if (!header || header->mLen != length) {
    ServiceLog("qr: datagram of %zu bytes dropped", length);
    return;
  }
  auto found = std::find_if(m_clients.begin(), m_clients.end(),
                            [&](const auto& client) { return SamePeer(client->peer, from); });
  if (header->mCmd == CMDG_QR_CODE_REQUEST) {
    if (length < kCodeRequestSize) return;
    if (found == m_clients.end()) {
      // The peer is captured by value because the sender outlives this call's parameters.
      auto client = std::make_unique<Client>(
          [this, from](std::span<const std::uint8_t> bytes) {
            m_transport.SendQrDatagram(from, bytes);
          },
          m_options);
      client->peer = from;
      m_clients.push_back(std::move(client));
      found = std::prev(m_clients.end());
    }
    // A repeated request reuses the entry and overwrites its code, so the old code is no longer
    // found. If packet 1 is still unacknowledged, the new code waits as packet 2.
    Client& client = **found;
    client.lastHeard = now;
    client.codeId = RandomNonZeroU32();
    client.code = RandomHex(10);
    client.issuedAt = now;
    std::vector<std::uint8_t> body(4, 0);  // result 0
    body.insert(body.end(), client.code.begin(), client.code.end());
    body.push_back(0);
    Send(client, CMDG_QR_CODE, body, now);
    ServiceLog("qr: code %s issued", client.code.c_str());
    return;
  }
  if (found == m_clients.end()) return;
  Client& client = **found;
  client.lastHeard = now;
  if (header->mCmd == CMDG_ACK) {
    client.sender.Acknowledge(header->mSeqNum, now);
  } else if (header->mCmd == CMDG_QR_STOP) {
    ServiceLog("qr: client stopped (reason %u)", length >= 16 ? LoadU32BE(data + 12) : 0u);
    // Destroys the object behind the client reference, along with its unsent packets; nothing may
    // use it after this.
    m_clients.erase(found);
  }
  // Heartbeats (7) only keep the client alive.
}

void QrServer::Send(Client& client, std::uint16_t command, const std::vector<std::uint8_t>& body,
                    std::int64_t now) {
  client.sender.Queue(BuildPacket(command, client.nextNumber++, client.codeId, body), now);
}

QrServer::Client* QrServer::FindCode(const std::string& code) {
  for (auto& client : m_clients) {
    // A confirmed or expired client has an empty code; without the first test, an empty search
    // text would match it.
    if (!client->code.empty() && client->code == code) return client.get();
  }
  return nullptr;
}

std::string QrServer::Scan(const std::string& code, std::int64_t now) {
  Client* client = FindCode(code);
  if (client == nullptr) return "no such code";
  Send(*client, CMDG_QR_SCANNED, std::vector<std::uint8_t>(4, 0), now);
  return {};
}

std::string QrServer::Confirm(const std::string& code, const std::string& account,
                              std::int64_t now) {
  Client* client = FindCode(code);
  if (client == nullptr) return "no such code";
  const auto found = m_directory.FindAccount(account);
  if (!found || found->disabled) return "no such account";
  // Leaves room for the terminating zero: 259 characters pass, 260 are refused. The checks come
  // before Issue, so a refusal creates no token and the code stays usable.
  if (found->account.size() >= kConfirmedToken - kConfirmedAccount) return "account too long";
  const std::string token = m_tokens.Issue(found->account, now + m_options.tokenLifetimeMs);
  std::vector<std::uint8_t> body(kConfirmedSize - kPacketHeaderSize, 0);
  std::copy(found->account.begin(), found->account.end(),
            body.begin() + (kConfirmedAccount - kPacketHeaderSize));
  std::copy(token.begin(), token.end(), body.begin() + (kConfirmedToken - kPacketHeaderSize));
  Send(*client, CMDG_QR_CONFIRMED, body, now);
  // Makes the code single-use: FindCode now skips it and OnTimer sends no expiry notice for it.
  client->code.clear();
  ServiceLog("qr: code %s confirmed for %s", code.c_str(), found->account.c_str());
  return {};
}

std::vector<std::string> QrServer::Codes() const {
  std::vector<std::string> codes;
  for (const auto& client : m_clients) {
    if (!client->code.empty()) codes.push_back(client->code);
  }
  return codes;
}

void QrServer::OnTimer(std::int64_t now) {
  // The predicate also sends and changes state, relying on erase_if calling it once per entry.
  // Silence is tested first, so a client being removed gets no expiry notice.
  std::erase_if(m_clients, [&](const auto& client) {
    if (now - client->lastHeard >= m_options.sessionTimeoutMs) return true;
    if (!client->code.empty() && now - client->issuedAt >= m_options.qrCodeLifetimeMs) {
      // The expiry notice is outside the numbering and not acknowledged.
      m_transport.SendQrDatagram(client->peer, BuildPacket(CMDG_QR_EXPIRED, 0, client->codeId));
      ServiceLog("qr: code %s expired", client->code.c_str());
      client->code.clear();
    }
    // An expired code alone does not remove the client, so its numbering continues with the next
    // code. Running out of resends does.
    return !client->sender.OnTimer(now);
  });
}

// Mirrors the conditions in OnTimer; a time limit added there needs its deadline here, or the
// timer may fire late.
std::optional<std::int64_t> QrServer::NextDeadline() const {
  std::optional<std::int64_t> next;
  auto consider = [&next](std::int64_t deadline) {
    if (!next || deadline < *next) next = deadline;
  };
  for (const auto& client : m_clients) {
    consider(client->lastHeard + m_options.sessionTimeoutMs);
    if (!client->code.empty()) consider(client->issuedAt + m_options.qrCodeLifetimeMs);
    if (const auto resend = client->sender.NextDeadline()) consider(*resend);
  }
  return next;
}
