#pragma once
// Slows repeated wrong passwords, per account and per address.
//
// Each account and each client address counts its wrong credentials in a row. From the
// `accountFailures`-th of an account on (the `addressFailures`-th of an address, as one address
// may serve several people), each wrong one locks it: for lockMs after the first, twice as long
// after the next, and so on up to maxLockMs. While the account or the address of a sign-in is
// locked, the sign-in is refused at once without its credential being checked, so guessing
// costs time rather than the service's loop. A right credential clears the account's and the
// address's count; a count that stayed quiet for maxLockMs after its last failure and the end
// of its lock is forgotten (waiting out the longest lock does not buy free guesses).

#include <cstdint>
#include <string>
#include <unordered_map>

class SignInThrottle {
 public:
  struct Rule {
    int accountFailures = 5;
    int addressFailures = 20;
    std::int64_t lockMs = 1000;
    std::int64_t maxLockMs = 300000;
  };

  explicit SignInThrottle(const Rule& rule) : m_rule(rule) {}

  // Whether a sign-in of the account (lower case) from the address is checked now.
  bool Allows(const std::string& account, std::uint32_t address, std::int64_t now) const;
  void Failed(const std::string& account, std::uint32_t address, std::int64_t now);
  void Succeeded(const std::string& account, std::uint32_t address);

 private:
  struct Failures {
    int failures = 0;
    std::int64_t last = 0;         // the last failure
    std::int64_t lockedUntil = 0;  // 0: not locked
  };
  void Add(Failures& failures, int free, std::int64_t now) const;
  // How long the count has been quiet: since its last failure or the end of its lock.
  static std::int64_t Quiet(const Failures& count, std::int64_t now);
  // Drops the counts that are forgotten, when there are many.
  void Forget(std::int64_t now);

  Rule m_rule;
  std::unordered_map<std::string, Failures> m_accounts;
  std::unordered_map<std::uint32_t, Failures> m_addresses;
};
