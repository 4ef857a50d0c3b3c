/*
 * Turns user ids into SIP names and back, and keeps one MD5 secret per user in a map under m_lock,
 * so that a sign-in on one thread can serve a digest check on another.
 */
#include "VoiceCredentials.h"

#include <openssl/evp.h>

#include <charconv>

std::string VoiceCredentials::UserName(std::uint32_t userId) {
  return "SEVO_" + std::to_string(userId);
}

std::optional<std::uint32_t> VoiceCredentials::UserId(std::string_view userName) {
  constexpr std::string_view kPrefix = "SEVO_";
  // The bare prefix is refused too, because at least one digit must follow.
  if (userName.size() <= kPrefix.size() || userName.substr(0, kPrefix.size()) != kPrefix)
    return std::nullopt;
  const std::string_view digits = userName.substr(kPrefix.size());
  std::uint32_t id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // "SEVO_12x" stops before the end, 4294967296 overflows and 0 is no user, so all three give
  // nothing.
  if (error != std::errc() || end != digits.data() + digits.size() || id == 0) return std::nullopt;
  return id;
}

void VoiceCredentials::Remember(std::uint32_t userId, std::string_view credential) {
  const std::string text =
      UserName(userId) + ":" + std::string(kRealm) + ":" + std::string(credential);
  Secret secret{};
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), secret.data(), &length, EVP_md5(), nullptr) != 1 ||
      length != secret.size())
    return;
  // Hashing is done before the lock is taken; a failed digest leaves an earlier secret in place.
  std::lock_guard guard(m_lock);
  m_secrets[userId] = secret;
}

void VoiceCredentials::Forget(std::uint32_t userId) {
  std::lock_guard guard(m_lock);
  m_secrets.erase(userId);
}

std::optional<VoiceCredentials::Secret> VoiceCredentials::SecretOf(std::uint32_t userId) const {
  std::lock_guard guard(m_lock);
  const auto found = m_secrets.find(userId);
  if (found == m_secrets.end()) return std::nullopt;
  return found->second;
}
