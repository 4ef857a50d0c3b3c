#pragma once
// The users' own pictures, kept in the directory file for the avatar server:
//   avatar(user_id, size_kind 0 small / 1 big, update_time, picture, PRIMARY KEY(user_id,
//   size_kind))
// update_time is in seconds since 1970 and strictly increasing over the table, so that "the
// pictures changed after time t" never misses one stored in the same second as t.

#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct AvatarChange {
  std::uint32_t userId = 0;
  std::uint32_t time = 0;
};

// CREATE TABLE IF NOT EXISTS. Throws std::runtime_error.
void CreateAvatarTable(sqlite3* db);
// Stores (or replaces) a picture; returns its update time. Throws std::runtime_error.
std::uint32_t StoreAvatar(sqlite3* db, std::uint32_t userId, int sizeKind,
                          std::span<const std::uint8_t> picture, std::uint32_t now);
// The people of the mail domain (the text after '@' of their accounts, any case) whose picture
// of either size changed after the time, one entry per person with the newest time, oldest
// first. Throws std::runtime_error.
std::vector<AvatarChange> ChangedAvatars(sqlite3* db, const std::string& domain,
                                         std::uint32_t since);
// True when the user has a picture of either size. Throws std::runtime_error.
bool HasAvatar(sqlite3* db, std::uint32_t userId);
// The picture of that size; nothing when there is none. Throws std::runtime_error.
std::optional<std::vector<std::uint8_t>> LoadAvatar(sqlite3* db, std::uint32_t userId,
                                                    int sizeKind);
