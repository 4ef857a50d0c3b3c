#pragma once
// Who may use the file servers: a login is an account of the directory that is not disabled,
// with the password digest its sign-in uses; a feed picture may be fetched by the members of
// its owner's organisation. Reads the directory through a connection of its own, under one
// lock, since every file-server connection runs on its own thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class Directory;

class FileServerAccess {
 public:
  // Opens its own connection to the directory file. Throws std::runtime_error.
  explicit FileServerAccess(const std::string& directoryPath);
  ~FileServerAccess();

  // The user id of the account when the digest is its credential.
  std::optional<std::uint32_t> SignIn(std::string_view account, std::string_view digest);
  // Whether both people belong to the same organisation.
  bool SameOrganisation(std::uint32_t a, std::uint32_t b);

 private:
  std::mutex m_mutex;
  std::unique_ptr<Directory> m_directory;
};
