/*
 * Keeps two independent tables of failure counts, one by account and one by address, and derives a
 * locked-until time from each count. A caller asks Allows before checking a credential, then
 * reports the outcome to Failed or Succeeded. Allows changes nothing, so an attempt refused by a
 * lock does not lengthen it.
 */
#include "SignInThrottle.h"

#include <algorithm>

namespace {

// Counts are swept when the tables grow beyond this.
constexpr std::size_t kSweepSize = 4096;

template <typename Table, typename Key>
bool Locked(const Table& table, const Key& key, std::int64_t now) {
  const auto found = table.find(key);
  return found != table.end() && now < found->second.lockedUntil;
}

}  // namespace

// Negative while a lock still runs, so with a positive maxLockMs neither Add nor Forget drops a
// count that is locked.
std::int64_t SignInThrottle::Quiet(const Failures& count, std::int64_t now) {
  return now - std::max(count.last, count.lockedUntil);
}

bool SignInThrottle::Allows(const std::string& account, std::uint32_t address,
                            std::int64_t now) const {
  return !Locked(m_accounts, account, now) && !Locked(m_addresses, address, now);
}

void SignInThrottle::Add(Failures& count, int free, std::int64_t now) const {
  if (count.failures > 0 && Quiet(count, now) >= m_rule.maxLockMs) count = {};
  ++count.failures;
  count.last = now;
  if (count.failures < free) return;
  // The lock doubles with every failure past the free ones, up to the longest.
  std::int64_t lock = m_rule.lockMs;
  // With the default account rule, the 5th failure locks for 1000 ms and the 7th for 4000; the
  // 14th reaches 512000 and is cut to 300000. Stopping at maxLockMs also keeps the doubling from
  // overflowing.
  for (int n = free; n < count.failures && lock < m_rule.maxLockMs; ++n)
    lock *= 2;
  count.lockedUntil = now + std::min(lock, m_rule.maxLockMs);
}

void SignInThrottle::Failed(const std::string& account, std::uint32_t address, std::int64_t now) {
  Forget(now);
  Add(m_accounts[account], m_rule.accountFailures, now);
  Add(m_addresses[address], m_rule.addressFailures, now);
}

void SignInThrottle::Succeeded(const std::string& account, std::uint32_t address) {
  m_accounts.erase(account);
  m_addresses.erase(address);
}

void SignInThrottle::Forget(std::int64_t now) {
  const auto forgotten = [&](const auto& entry) {
    return Quiet(entry.second, now) >= m_rule.maxLockMs;
  };
  if (m_accounts.size() > kSweepSize) std::erase_if(m_accounts, forgotten);
  if (m_addresses.size() > kSweepSize) std::erase_if(m_addresses, forgotten);
}
