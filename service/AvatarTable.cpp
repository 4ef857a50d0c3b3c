/*
 * Keeps one row per user and picture size in SQLite and finds the users whose pictures changed
 * after a given time. StoreAvatar gives every stored picture a later time than all rows present,
 * and ChangedAvatars compares and sorts by these times, so the newest time a client has seen can
 * serve as its next starting point.
 */
#include "AvatarTable.h"

#include <algorithm>

#include "SqlStatement.h"

void CreateAvatarTable(sqlite3* db) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db,
                              "CREATE TABLE IF NOT EXISTS avatar(user_id INTEGER NOT NULL, "
                              "size_kind INTEGER NOT NULL, update_time INTEGER NOT NULL, "
                              "picture BLOB NOT NULL, PRIMARY KEY(user_id, size_kind))",
                              nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    // Copied before the message is freed, since the exception still needs the text.
    const std::string reason = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("avatar table: " + reason);
  }
}

std::uint32_t StoreAvatar(sqlite3* db, std::uint32_t userId, int sizeKind,
                          std::span<const std::uint8_t> picture, std::uint32_t now) {
  std::uint32_t time = now;
  {
    SqlStatement newest(db, "SELECT MAX(update_time) FROM avatar");
    // With the newest row at 500, storing at 500 gives 501; if the clock has fallen back to 490,
    // it still gives 501.
    if (newest.Step())
      time = std::max<std::uint32_t>(now, static_cast<std::uint32_t>(newest.Int(0)) + 1);
  }
  // REPLACE removes only the row with the same user and size; the picture of the other size stays.
  SqlStatement store(db,
                     "INSERT OR REPLACE INTO avatar(user_id, size_kind, update_time, picture) "
                     "VALUES(?, ?, ?, ?)");
  store.Bind(1, std::int64_t{userId});
  store.Bind(2, std::int64_t{sizeKind});
  store.Bind(3, std::int64_t{time});
  store.BindBlob(4, picture);
  store.Step();
  return time;
}

std::vector<AvatarChange> ChangedAvatars(sqlite3* db, const std::string& domain,
                                         std::uint32_t since) {
  // HAVING tests the newest time of both sizes: with the small picture at 100 and the big one at
  // 105, a search since 102 gives one entry with 105, and since 105 none.
  SqlStatement query(db,
                     "SELECT a.user_id, MAX(a.update_time) AS t FROM avatar a "
                     "JOIN person p ON p.id = a.user_id "
                     "WHERE lower(substr(p.account, instr(p.account, '@') + 1)) = lower(?) "
                     "GROUP BY a.user_id HAVING t > ? ORDER BY t");
  query.Bind(1, domain);
  query.Bind(2, std::int64_t{since});
  std::vector<AvatarChange> changes;
  while (query.Step())
    changes.push_back(
        {static_cast<std::uint32_t>(query.Int(0)), static_cast<std::uint32_t>(query.Int(1))});
  return changes;
}

bool HasAvatar(sqlite3* db, std::uint32_t userId) {
  SqlStatement query(db, "SELECT 1 FROM avatar WHERE user_id = ? LIMIT 1");
  query.Bind(1, std::int64_t{userId});
  return query.Step();
}

std::optional<std::vector<std::uint8_t>> LoadAvatar(sqlite3* db, std::uint32_t userId,
                                                    int sizeKind) {
  SqlStatement query(db, "SELECT picture FROM avatar WHERE user_id = ? AND size_kind = ?");
  query.Bind(1, std::int64_t{userId});
  query.Bind(2, std::int64_t{sizeKind});
  // No row gives nothing, which stays distinct from a stored picture of zero bytes.
  if (!query.Step()) return std::nullopt;
  return query.Blob(0);
}
