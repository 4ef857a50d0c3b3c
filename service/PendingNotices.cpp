/*
 * Stores undelivered packets in a table and replays them to their user. Keep appends a row;
 * HandOver reads the user's rows in id order, sends them one by one and deletes each after it
 * reached a session. The table name is joined into the SQL text because a name cannot be a bound
 * parameter, whereas the values are bound.
 */
#include "PendingNotices.h"

#include <vector>

#include "Directory.h"
#include "ServiceHub.h"
#include "SqlStatement.h"

PendingNotices::PendingNotices(Directory& directory, const char* table)
    : m_directory(directory), m_table(table) {
  const std::string create = "CREATE TABLE IF NOT EXISTS " + m_table +
                             "(id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, "
                             "command INTEGER NOT NULL, body BLOB)";
  m_directory.Execute(create.c_str());
}

void PendingNotices::Keep(std::uint32_t userId, std::uint16_t command,
                          std::span<const std::uint8_t> body) {
  const std::string insert = "INSERT INTO " + m_table + "(user_id,command,body) VALUES(?,?,?)";
  SqlStatement keep(m_directory.Database(), insert.c_str());
  keep.Bind(1, std::int64_t{userId});
  keep.Bind(2, std::int64_t{command});
  keep.BindBlob(3, body);
  keep.Step();
}

void PendingNotices::HandOver(ServiceHub& hub, std::uint32_t userId, bool signingInOnly) {
  struct Notice {
    std::int64_t id;
    std::uint16_t command;
    std::vector<std::uint8_t> body;
  };
  // All rows are read first, so the query is finished before the deletes change the same table.
  std::vector<Notice> notices;
  {
    const std::string select =
        "SELECT id,command,body FROM " + m_table + " WHERE user_id=? ORDER BY id";
    SqlStatement query(m_directory.Database(), select.c_str());
    query.Bind(1, std::int64_t{userId});
    while (query.Step())
      notices.push_back({query.Int(0), static_cast<std::uint16_t>(query.Int(1)), query.Blob(2)});
  }
  const std::string remove = "DELETE FROM " + m_table + " WHERE id=?";
  SqlStatement drop(m_directory.Database(), remove.c_str());
  for (const Notice& notice : notices) {
    const int reached = signingInOnly ? hub.Answer(notice.command, notice.body)
                                      : hub.SendTo(userId, notice.command, notice.body);
    // With three notices and the second reaching nobody, the first is already deleted, and the
    // second and third stay in order.
    if (reached == 0) return;  // kept for later
    drop.Bind(1, notice.id);
    drop.Step();
    // The one delete statement serves the whole loop, so it is reset before the next id is bound.
    drop.Reset();
  }
}
