#pragma once
// The one-time tokens that a confirmed QR sign-in hands to the client in place of a password
// credential. A token signs one account in once, before it expires.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class OneTimeTokens {
 public:
  // A new random token for the account (32 hex digits), valid until expiresAt.
  std::string Issue(const std::string& account, std::int64_t expiresAt);
  // True when the token was issued for this account and has not expired; it is used up
  // either way when it matches.
  bool Consume(std::string_view token, std::string_view account, std::int64_t now);

 private:
  struct Entry {
    std::string token;
    std::string account;
    std::int64_t expiresAt = 0;
  };
  std::vector<Entry> m_entries;
};
