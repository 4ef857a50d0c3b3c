/*
 * Keeps the per-user send restrictions, marked contacts and sign-in windows in the directory's
 * database and decides from them who may send to whom and who may sign in now. Messages and files
 * share one check, each with its own pair of kinds: persons and departments. Public functions that
 * query the tables create them first, so no setup call has to come before. A window is stored as
 * text and parsed again at each sign-in check.
 */
#include "SendRestrictions.h"

#include <algorithm>

#include "Directory.h"
#include "NumberText.h"
#include "SqlStatement.h"

namespace {

// A target of 0 in a person set bars every receiver. In a department set it matches nothing, since
// DepartmentChain never yields 0.
constexpr std::uint32_t kEveryone = 0;
constexpr std::uint32_t kSecondsPerDay = 86400;

bool InSet(Directory& directory, std::uint32_t userId, int kind, std::uint32_t target) {
  SqlStatement query(directory.Database(),
                     "SELECT 1 FROM send_restriction WHERE user_id=? AND kind=? AND target_id=?");
  query.Bind(1, userId);
  query.Bind(2, kind);
  query.Bind(3, target);
  return query.Step();
}

// The receiver's department and every department above it (a cycle ends the walk).
std::vector<std::uint32_t> DepartmentChain(Directory& directory, std::uint32_t personId) {
  // Stays empty for an unknown person or one whose department is 0; then only the person set can
  // bar them.
  std::vector<std::uint32_t> chain;
  SqlStatement person(directory.Database(), "SELECT department_id FROM person WHERE id=?");
  person.Bind(1, personId);
  if (!person.Step()) return chain;
  std::uint32_t department = static_cast<std::uint32_t>(person.Int(0));
  SqlStatement parent(directory.Database(), "SELECT parent_id FROM department WHERE id=?");
  // Nearest department first. If 7 lies under 3 and 3 under 7, the chain is 7, 3 and the walk
  // stops when 7 comes up again. A department without a row is still listed, then ends the walk.
  while (department != 0 && std::find(chain.begin(), chain.end(), department) == chain.end()) {
    chain.push_back(department);
    parent.Reset();
    parent.Bind(1, department);
    department = parent.Step() ? static_cast<std::uint32_t>(parent.Int(0)) : 0;
  }
  return chain;
}

// personKind bars persons, personKind + 1 their departments.
bool Allowed(Directory& directory, std::uint32_t sender, std::uint32_t receiver, int personKind) {
  // Only the sender's sets count; what the receiver has barred is not looked at. Barring a
  // department covers those below it: with 3 barred, a receiver in 7 whose parent is 3 is refused.
  EnsureRestrictionTables(directory);
  if (InSet(directory, sender, personKind, kEveryone) ||
      InSet(directory, sender, personKind, receiver)) {
    return false;
  }
  for (const std::uint32_t department : DepartmentChain(directory, receiver)) {
    if (InSet(directory, sender, personKind + 1, department)) return false;
  }
  return true;
}

// Runs a query whose parameters are already bound and collects its first column, in the query's
// order.
std::vector<std::uint32_t> Ids(SqlStatement& query) {
  std::vector<std::uint32_t> ids;
  while (query.Step())
    ids.push_back(static_cast<std::uint32_t>(query.Int(0)));
  return ids;
}

// Both ends belong to the range, and first > last means it wraps. For weekdays 6 to 2, the days 6,
// 7, 1 and 2 are inside, while 4 is neither >= 6 nor <= 2.
bool InRange(std::uint32_t value, std::uint32_t first, std::uint32_t last) {
  return first <= last ? value >= first && value <= last : value >= first || value <= last;
}

}  // namespace

void EnsureRestrictionTables(Directory& directory) {
  // IF NOT EXISTS makes repeated calls harmless. The primary keys matter to the writers below:
  // INSERT OR IGNORE drops duplicates by them, and INSERT OR REPLACE keeps one window per user.
  directory.Execute(
      "CREATE TABLE IF NOT EXISTS send_restriction(user_id INTEGER NOT NULL, "
      "kind INTEGER NOT NULL, target_id INTEGER NOT NULL, "
      "PRIMARY KEY(user_id, kind, target_id));"
      "CREATE TABLE IF NOT EXISTS marked_contact(user_id INTEGER NOT NULL, "
      "target_id INTEGER NOT NULL, PRIMARY KEY(user_id, target_id));"
      "CREATE TABLE IF NOT EXISTS sign_in_window(user_id INTEGER PRIMARY KEY, "
      "text TEXT NOT NULL);");
}

bool MaySend(Directory& directory, std::uint32_t sender, std::uint32_t receiver) {
  return Allowed(directory, sender, receiver, 1);
}

bool MaySendFile(Directory& directory, std::uint32_t sender, std::uint32_t receiver) {
  return Allowed(directory, sender, receiver, 3);
}

std::vector<std::uint32_t> RestrictionSet(Directory& directory, std::uint32_t userId, int kind) {
  EnsureRestrictionTables(directory);
  SqlStatement query(directory.Database(),
                     "SELECT target_id FROM send_restriction WHERE user_id=? AND kind=? "
                     "ORDER BY target_id");
  query.Bind(1, userId);
  query.Bind(2, kind);
  return Ids(query);
}

void SetRestrictionSet(Directory& directory, std::uint32_t userId, int kind,
                       const std::vector<std::uint32_t>& ids) {
  EnsureRestrictionTables(directory);
  // The old set goes first, so the ids replace it rather than add to it; an empty list just clears
  // the set.
  SqlStatement clear(directory.Database(),
                     "DELETE FROM send_restriction WHERE user_id=? AND kind=?");
  clear.Bind(1, userId);
  clear.Bind(2, kind);
  clear.Step();
  SqlStatement insert(directory.Database(),
                      "INSERT OR IGNORE INTO send_restriction(user_id,kind,target_id) "
                      "VALUES(?,?,?)");
  for (const std::uint32_t id : ids) {
    // A stepped statement must be reset before SQLite accepts new bindings. Ids given twice are
    // skipped by the insert.
    insert.Reset();
    insert.Bind(1, userId);
    insert.Bind(2, kind);
    insert.Bind(3, id);
    insert.Step();
  }
}

std::vector<std::uint32_t> MarkedContacts(Directory& directory, std::uint32_t userId) {
  EnsureRestrictionTables(directory);
  SqlStatement query(directory.Database(),
                     "SELECT target_id FROM marked_contact WHERE user_id=? ORDER BY target_id");
  query.Bind(1, userId);
  return Ids(query);
}

bool AddMarkedContact(Directory& directory, std::uint32_t userId, std::uint32_t targetId) {
  EnsureRestrictionTables(directory);
  SqlStatement insert(directory.Database(),
                      "INSERT OR IGNORE INTO marked_contact(user_id,target_id) VALUES(?,?)");
  insert.Bind(1, userId);
  insert.Bind(2, targetId);
  insert.Step();
  // An ignored duplicate changes no row, so the result is true only for a contact newly marked.
  // The count belongs to the connection's latest write, so no other write may come in between.
  return sqlite3_changes(directory.Database()) > 0;
}

std::string SignInWindowText(Directory& directory, std::uint32_t userId) {
  EnsureRestrictionTables(directory);
  SqlStatement query(directory.Database(), "SELECT text FROM sign_in_window WHERE user_id=?");
  query.Bind(1, userId);
  return query.Step() ? query.Text(0) : std::string();
}

void SetSignInWindowText(Directory& directory, std::uint32_t userId, std::string_view text) {
  EnsureRestrictionTables(directory);
  // Empty text removes the row, matching SignInWindowText, which returns empty text when there is
  // none. Other text is stored unchecked; the caller has to parse it first.
  if (text.empty()) {
    SqlStatement remove(directory.Database(), "DELETE FROM sign_in_window WHERE user_id=?");
    remove.Bind(1, userId);
    remove.Step();
    return;
  }
  SqlStatement upsert(directory.Database(),
                      "INSERT OR REPLACE INTO sign_in_window(user_id,text) VALUES(?,?)");
  upsert.Bind(1, userId);
  upsert.Bind(2, text);
  upsert.Step();
}

std::optional<SignInWindow> ParseSignInWindow(std::string_view text) {
  std::vector<std::uint32_t> values;
  while (values.size() < 4) {
    const std::size_t comma = text.find(',');
    // Without a further comma the substr length is npos, which takes the whole rest as the last
    // value. "1,5,28800" ends the loop with three values and is refused below.
    const auto value = ParseNumber<std::uint32_t>(text.substr(0, comma));
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (values.size() != 4) return std::nullopt;
  SignInWindow window{static_cast<int>(values[0]), static_cast<int>(values[1]), values[2],
                      values[3]};
  // Days run from 1 to 7 and seconds from 0 to 86399. Either pair may have its first value above
  // its last, since InRange lets it wrap.
  const bool days = values[0] >= 1 && values[0] <= 7 && values[1] >= 1 && values[1] <= 7;
  if (!days || window.firstSecond >= kSecondsPerDay || window.lastSecond >= kSecondsPerDay) {
    return std::nullopt;
  }
  return window;
}

// Day and time are tested apart, so the times hold within each allowed day. With days 1 to 5 and
// seconds 79200 to 21600, day 1 is open at 02:00 (7200) and at 23:00 (82800), but closed at noon.
bool InsideSignInWindow(const SignInWindow& window, int weekday, std::uint32_t secondOfDay) {
  return InRange(static_cast<std::uint32_t>(weekday), static_cast<std::uint32_t>(window.firstDay),
                 static_cast<std::uint32_t>(window.lastDay)) &&
         InRange(secondOfDay, window.firstSecond, window.lastSecond);
}

bool SignInAllowed(Directory& directory, std::uint32_t userId, std::time_t now) {
  const auto window = ParseSignInWindow(SignInWindowText(directory, userId));
  // No stored window, or text that does not parse, means no limit.
  if (!window) return true;
  std::tm local{};
  localtime_r(&now, &local);
  // tm_wday counts Sunday as 0, the window counts it as 7; the other days agree. Day and time are
  // in the server's local time zone.
  const int weekday = local.tm_wday == 0 ? 7 : local.tm_wday;
  const auto second =
      static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  return InsideSignInWindow(*window, weekday, second);
}

std::optional<std::vector<std::uint32_t>> ParseIdList(std::string_view text) {
  std::vector<std::uint32_t> ids;
  // "-" is the written form of an empty list, which differs from nullopt, the sign of a bad one.
  if (text == "-") return ids;
  while (true) {
    const std::size_t comma = text.find(',');
    const auto id = ParseNumber<std::uint32_t>(text.substr(0, comma));
    // One bad part refuses the whole list. Order and duplicates are kept: "9,5,5" gives 9, 5, 5.
    if (!id) return std::nullopt;
    ids.push_back(*id);
    if (comma == std::string_view::npos) return ids;
    text.remove_prefix(comma + 1);
  }
}
