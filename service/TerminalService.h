#pragma once
// Mail domains (78 → 79) and the terminals of an account (94 → 95, notice 85, request 96):
// the account's signed-in sessions, a computer and a phone.
//
// 79 gives the organisation's group of mail domains: group id = organisation id, its name, an
// empty remark, then the domains of its accounts (each shown with the organisation's name)
// and those added for it in table mail_domain(org_id, domain, display) through the test hook:
//   mail-domain <account> <domain> <display>   adds a domain to the account's organisation
//
// 95 lists every open session of the account, the asking one with its user id as login id and
// the others with the login id the service gave their session. A session that signs in or
// ends is announced with 85 to the account's other sessions. Request 96 takes another session
// of the sender's own account offline (log-off notice, reason 6); any other login id is
// refused and logged.

#include "Directory.h"
#include "RequestFamily.h"

class TerminalService : public RequestFamily {
 public:
  // Creates the mail-domain table when missing. Throws std::runtime_error.
  explicit TerminalService(Directory& directory);

  // The requests, reached through the request table (RequestDispatch.cpp).
  void SendMailDomains(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void SendTerminals(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request);
  void OnTerminalLogoff(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);

  std::optional<std::string> OnHook(ServiceHub& hub,
                                    const std::vector<std::string>& words) override;
  void OnTerminalChanged(ServiceHub& hub, std::uint32_t userId, const SignedInTerminal& terminal,
                         bool signedIn) override;

 private:
  static void TakeOffline(ServiceHub& hub, std::uint32_t userId, std::uint32_t loginId);

  Directory& m_directory;
};
