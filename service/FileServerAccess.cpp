/*
 * Checks file-server logins and shared organisation against the directory, with one mutex around
 * each query on the connection.
 */
#include "FileServerAccess.h"

#include "Directory.h"
#include "SqlStatement.h"

FileServerAccess::FileServerAccess(const std::string& directoryPath)
    : m_directory(Directory::Open(directoryPath, "")) {
  // Waits up to 2000 ms for another connection's lock instead of failing at once.
  sqlite3_busy_timeout(m_directory->Database(), 2000);
}

// Defined here because unique_ptr needs the complete Directory to delete it.
FileServerAccess::~FileServerAccess() = default;

std::optional<std::uint32_t> FileServerAccess::SignIn(std::string_view account,
                                                     std::string_view digest) {
  const std::lock_guard lock(m_mutex);
  const auto found = m_directory->FindAccount(account);
  if (!found || found->disabled || !Directory::VerifyCredential(*found, digest))
    return std::nullopt;
  return found->userId;
}

bool FileServerAccess::SameOrganisation(std::uint32_t a, std::uint32_t b) {
  const std::lock_guard lock(m_mutex);
  SqlStatement query(m_directory->Database(),
                     "SELECT count(DISTINCT org_id), count(*) FROM person WHERE id IN (?,?)");
  query.Bind(1, std::int64_t{a});
  query.Bind(2, std::int64_t{b});
  // Both rows must exist; an unknown id lowers the count and gives false.
  return query.Step() && query.Int(0) == 1 && query.Int(1) == (a == b ? 1 : 2);
}
