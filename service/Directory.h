#pragma once
// The service's directory: organisations, departments, people with their accounts, and
// groups, in a plain SQLite file. A new file gets the schema and the rows of a fixture; the
// generator fills one with a large organisation for benchmarks.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "OrgShape.h"

struct sqlite3;

// Where and when an account signed in last (the login reply reports it to the next sign-in).
struct LastLogin {
  std::uint16_t terminalKind = 0;
  std::uint32_t locationCode = 0;
  std::uint32_t address = 0;  // IPv4, host order
  std::uint32_t time = 0;     // seconds since 1970
};

struct Account {
  std::uint32_t userId = 0;
  std::string account;
  bool disabled = false;
  bool organisationSuspended = false;
  LastLogin last;
  std::string salt;
  std::string verifier;
};

class Directory {
 public:
  // Opens the file, creating it when missing; a file without the schema gets it and the rows
  // of the fixture (the demo organisation when fixturePath is empty). Throws
  // std::runtime_error with the reason.
  static std::unique_ptr<Directory> Open(const std::string& path, const std::string& fixturePath);
  // Writes a new file (replacing one that exists) holding one organisation of count people
  // in the shape given (by default departments of 50), every account
  // "user<n>@bench.pelquardo" with password kGeneratedPassword. The same count and shape
  // give the same organisation. Throws std::runtime_error, also for a shape that count
  // people cannot fill.
  static void Generate(const std::string& path, int count, const OrgShape& shape = {});
  static constexpr std::string_view kGeneratedPassword = "bench1234";

  ~Directory();
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // The account with this text (case-insensitive), or nothing.
  std::optional<Account> FindAccount(std::string_view account) const;
  // True when the credential's verifier matches the stored one.
  static bool VerifyCredential(const Account& account, std::string_view credential);
  // Remembers this sign-in for the next one.
  void RecordLogin(std::uint32_t userId, const LastLogin& login);
  // Adds a person (used by the generator and by tests). Throws std::runtime_error.
  void AddPerson(std::uint32_t id, std::uint32_t departmentId, std::string_view account,
                 std::string_view name, std::string_view password, bool disabled);
  // The open file, for the request families' own queries and tables (SqlStatement).
  sqlite3* Database() const { return m_db; }
  // Runs statements without values (a family's CREATE TABLE IF NOT EXISTS). Throws
  // std::runtime_error.
  void Execute(const char* sql);

 private:
  explicit Directory(sqlite3* db) : m_db(db) {}
  void CreateSchema();

  sqlite3* m_db = nullptr;
};
