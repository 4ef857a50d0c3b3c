#pragma once
// The digest secrets of the voice server's users. The directory keeps no credential in a form
// a SIP digest can be checked against, so the login server hands each user's secret over when
// the user signs in with the password digest: the HA1 of SIP digest authentication,
// MD5("SEVO_<id>:<realm>:<credential>"), kept in memory while the user has a session. Any
// thread.

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class VoiceCredentials {
 public:
  static constexpr std::string_view kRealm = "pelquardo";
  using Secret = std::array<std::uint8_t, 16>;

  // The SIP user name of a user id.
  static std::string UserName(std::uint32_t userId);
  // The user id of a SIP user name "SEVO_<id>"; nothing for any other name.
  static std::optional<std::uint32_t> UserId(std::string_view userName);

  void Remember(std::uint32_t userId, std::string_view credential);
  void Forget(std::uint32_t userId);
  std::optional<Secret> SecretOf(std::uint32_t userId) const;

 private:
  mutable std::mutex m_lock;
  std::map<std::uint32_t, Secret> m_secrets;
};
