#pragma once
// The QR-code server: hands out codes over UDP (20001 → 20002), tells the client when the
// phone scanned (20004) and confirmed (20006) a code, and when a code expired (20007). Its
// packets are numbered from 1 per client address and go out stop-and-wait; the client
// acknowledges each with mSeqNum and mUserId echoed.
//
// A confirmation carries the account and a one-time token, which the login (219) then takes
// in place of a password credential.

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Directory.h"
#include "OneTimeTokens.h"
#include "ServiceOptions.h"
#include "ServiceTransport.h"

class QrServer {
 public:
  QrServer(const Directory& directory, OneTimeTokens& tokens, ServiceTransport& transport,
           const ServiceOptions& options);
  ~QrServer();

  void OnDatagram(const std::uint8_t* data, std::size_t length, const sockaddr_in& from,
                  std::int64_t now);
  void OnTimer(std::int64_t now);
  std::optional<std::int64_t> NextDeadline() const;

  // The phone's side. Each returns an empty text on success, else the reason.
  std::string Scan(const std::string& code, std::int64_t now);
  std::string Confirm(const std::string& code, const std::string& account, std::int64_t now);
  // The codes shown now, oldest first.
  std::vector<std::string> Codes() const;

 private:
  struct Client;

  Client* FindCode(const std::string& code);
  void Send(Client& client, std::uint16_t command, const std::vector<std::uint8_t>& body,
            std::int64_t now);

  const Directory& m_directory;
  OneTimeTokens& m_tokens;
  ServiceTransport& m_transport;
  const ServiceOptions& m_options;
  std::vector<std::unique_ptr<Client>> m_clients;
};
