/*
 * Keeps the outstanding tokens in one unordered list that Issue appends to and Consume purges and
 * searches.
 */
#include "OneTimeTokens.h"

#include <algorithm>

#include "Credentials.h"

std::string OneTimeTokens::Issue(const std::string& account, std::int64_t expiresAt) {
  Entry entry{RandomHex(16), account, expiresAt};
  m_entries.push_back(entry);
  return entry.token;
}

bool OneTimeTokens::Consume(std::string_view token, std::string_view account, std::int64_t now) {
  // Purging first means the search cannot match an expired token; one whose expiresAt equals now
  // is already expired.
  std::erase_if(m_entries, [now](const Entry& e) { return e.expiresAt <= now; });
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const Entry& e) { return SameSecret(e.token, token); });
  if (found == m_entries.end()) return false;
  const bool sameAccount = found->account == account;
  m_entries.erase(found);
  return sameAccount;
}
