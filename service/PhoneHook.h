#pragma once
// The test hook: one command per line on a loopback TCP port, one answer line each ("ok ..."
// or "error <reason>"). It plays the phone of a QR sign-in and lets tests drive sessions.
//
//   scan <code>                        the phone scanned the code
//   confirm <code> <account>           the phone confirmed the code for the account
//   codes                              "ok <code> ..." of the codes shown now
//   logoff <account> <reason>          send the account's sessions the log-off notice
//   push <account> <command> <hex>     send the account's sessions a packet with this body
//   session <account>                  "ok <udp|tcp> <handled> <last cmd> <last len> <md5>"
// Other verbs go to the request families of the login server.

#include <cstdint>
#include <string>
#include <string_view>

class LoginServer;
class QrServer;

class PhoneHook {
 public:
  PhoneHook(LoginServer& login, QrServer& qr) : m_login(login), m_qr(qr) {}

  // The answer line (without its line end) to one command line.
  std::string Execute(std::string_view line, std::int64_t now);

 private:
  LoginServer& m_login;
  QrServer& m_qr;
};
