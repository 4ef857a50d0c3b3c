#pragma once
// Test-hook verbs that provision the web interfaces (WebSite) through the directory file:
//
//   web publish <path> <content-type> <hex bytes>   serve the bytes at the path
//   webmail credential <account> <credential>       let the account sign in to its web mailbox:
//                                                   the credential (hex MD5 of the password) is
//                                                   checked against the directory and only the
//                                                   sign-in code derived from it is kept
//   bind confirm <account>                          the account's verification mail was
//                                                   followed: its waiting e-mail is bound
//   bind code <account>                             "ok <code>": the SMS code last sent
//   bind expire <account>                           the SMS code last sent has expired
//   webmail new-mail <account> <1|2> <text-hex>     a new-mail notice (293) to the account's
//                                                   sessions: one mail (1) or several (2), the
//                                                   text at most kMostNewMailBytes; answers
//                                                   "ok" and the number of sessions reached

#include "RequestFamily.h"

class Directory;

class WebHooks : public RequestFamily {
 public:
  // Creates the web tables. Throws std::runtime_error.
  explicit WebHooks(Directory& directory);

  std::optional<std::string> OnHook(ServiceHub& hub,
                                    const std::vector<std::string>& words) override;

  // Stores a published file (also used by the visitor simulator for visitors' pictures).
  static void Publish(Directory& directory, const std::string& path, const std::string& contentType,
                      const std::vector<std::uint8_t>& body);

  // A notice goes in one packet.
  static constexpr std::size_t kMostNewMailBytes = 1024;

 private:
  Directory& m_directory;
};
