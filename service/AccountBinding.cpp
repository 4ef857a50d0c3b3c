/*
 * Handle is the way in for web forms: it checks the call's name, the checksum and the account's
 * pcode in that order, and only then passes the form to the function for that call. Binding takes
 * two steps, with the state between them kept in the database: BindEmail leaves a pending address
 * that OnHook's "confirm" moves into place, and BindMobile leaves a code that CheckCode consumes.
 * CreateTables must have run first, and RememberCredential must have stored a pcode before a form
 * for that account can pass.
 */
#include "AccountBinding.h"

#include <stdexcept>

#include "Credentials.h"
#include "SqlStatement.h"

namespace {

using Fields = std::map<std::string, std::string>;

// A missing field and an empty one look the same to callers, so their empty tests cover both.
std::string Field(const Fields& fields, const char* name) {
  const auto found = fields.find(name);
  return found == fields.end() ? std::string() : found->second;
}

// Whether some account (this one too) has the value bound in the column.
bool BoundElsewhere(sqlite3* db, const char* column, const std::string& value) {
  // A column name cannot be a bound parameter, so it is spliced into the text; callers pass only
  // literals. NOCASE makes values that differ just in ASCII letter case count as the same.
  const std::string sql =
      std::string("SELECT 1 FROM account_binding WHERE ") + column + "=? COLLATE NOCASE LIMIT 1";
  SqlStatement query(db, sql.c_str());
  query.Bind(1, value);
  return query.Step();
}

// An existing row is left as it is, so the other columns keep their values; a new one starts with
// the table's empty defaults.
void EnsureRow(sqlite3* db, const std::string& account) {
  SqlStatement insert(db, "INSERT OR IGNORE INTO account_binding(account) VALUES(?)");
  insert.Bind(1, account);
  insert.Step();
}

void SetColumn(sqlite3* db, const char* column, const std::string& account,
               const std::string& value) {
  // The UPDATE below changes nothing when the account has no row yet, hence the insert first.
  EnsureRow(db, account);
  const std::string sql =
      std::string("UPDATE account_binding SET ") + column + "=? WHERE account=?";
  SqlStatement update(db, sql.c_str());
  update.Bind(1, value);
  update.Bind(2, account);
  update.Step();
}

// Only pending_email is written, so an address bound earlier stays in force until the new one is
// confirmed; a second request replaces the pending address.
AccountBinding::Answer BindEmail(sqlite3* db, const std::string& account, const Fields& fields) {
  const std::string email = Field(fields, "email");
  if (email.empty()) return {1, "bad request"};
  if (BoundElsewhere(db, "email", email)) return {2000, "该邮箱已经被绑定"};
  SetColumn(db, "pending_email", account, email);
  return {0, "verification mail sent"};
}

AccountBinding::Answer BindMobile(sqlite3* db, const std::string& account, const Fields& fields,
                                  std::time_t now) {
  const std::string mobile = Field(fields, "mobile");
  if (mobile.empty()) return {1, "bad request"};
  if (BoundElsewhere(db, "mobile", mobile)) return {2002, "该手机号码已经被绑定"};
  // Days are counted in UTC from the epoch: 172799 falls in day 1 and 172800 in day 2, so the
  // allowance renews at midnight UTC.
  const std::int64_t day = now / 86400;
  std::int64_t sent = 0;
  {
    SqlStatement query(db, "SELECT day, sent FROM sms_code WHERE account=?");
    query.Bind(1, account);
    // A row from an earlier day leaves sent at 0, which restarts the count without any clean-up
    // job.
    if (query.Step() && query.Int(0) == day) sent = query.Int(1);
  }
  if (sent >= AccountBinding::kSmsPerDay) return {2007, "今天的验证码短信数量已经用尽"};
  // The remainder runs from 0 to 899999, so the code lies between 100000 and 999999 and has six
  // digits with no padding.
  const std::string code = std::to_string(100000 + RandomNonZeroU32() % 900000);
  // The account has a single row, so a new code replaces the previous one and its number; an older
  // code stops working even if it had time left.
  SqlStatement store(db,
                     "INSERT OR REPLACE INTO sms_code(account, mobile, code, issued, day, sent) "
                     "VALUES(?,?,?,?,?,?)");
  store.Bind(1, account);
  store.Bind(2, mobile);
  store.Bind(3, code);
  store.Bind(4, static_cast<std::int64_t>(now));
  store.Bind(5, day);
  store.Bind(6, sent + 1);
  store.Step();
  return {0, "code sent"};
}

// The row is looked up by account and number together, so a code sent to one number cannot bind
// another.
AccountBinding::Answer CheckCode(sqlite3* db, const std::string& account, const Fields& fields,
                                 std::time_t now) {
  const std::string mobile = Field(fields, "mobile");
  SqlStatement query(db, "SELECT code, issued FROM sms_code WHERE account=? AND mobile=?");
  query.Bind(1, account);
  query.Bind(2, mobile);
  // A used code is cleared but its row stays; the empty test keeps such a row from matching a form
  // that has no auth_code.
  if (!query.Step() || query.Text(0).empty() ||
      !SameSecret(query.Text(0), Field(fields, "auth_code"))) {
    return {2008, "验证码错误"};
  }
  // An age of exactly 600 seconds still passes; 601 is too old.
  if (now - query.Int(1) > AccountBinding::kCodeLifetime) return {2010, "短信验证码已过期"};
  // Only the code is cleared: deleting the row would also lose day and sent, and with them the
  // daily count.
  SqlStatement used(db, "UPDATE sms_code SET code='' WHERE account=?");
  used.Bind(1, account);
  used.Step();
  SetColumn(db, "mobile", account, mobile);
  return {0, "bound"};
}

// The value must equal the bound text exactly, letter case included. An empty value is refused
// first, since it would equal the empty text of an account with nothing bound.
AccountBinding::Answer Unbind(sqlite3* db, const char* column, const std::string& account,
                              const std::string& bound, const std::string& value) {
  if (value.empty() || bound != value) return {2009, "未绑定"};
  SetColumn(db, column, account, std::string());
  return {0, "unbound"};
}

}  // namespace

void AccountBinding::CreateTables(sqlite3* db) {
  char* error = nullptr;
  if (sqlite3_exec(db,
                   "CREATE TABLE IF NOT EXISTS binding_credential(account TEXT PRIMARY KEY "
                   "COLLATE NOCASE, pcode TEXT NOT NULL);"
                   "CREATE TABLE IF NOT EXISTS account_binding(account TEXT PRIMARY KEY COLLATE "
                   "NOCASE, email TEXT NOT NULL DEFAULT '', mobile TEXT NOT NULL DEFAULT '', "
                   "pending_email TEXT NOT NULL DEFAULT '');"
                   "CREATE TABLE IF NOT EXISTS sms_code(account TEXT PRIMARY KEY COLLATE NOCASE, "
                   "mobile TEXT NOT NULL, code TEXT NOT NULL, issued INTEGER NOT NULL, "
                   "day INTEGER NOT NULL, sent INTEGER NOT NULL);",
                   nullptr, nullptr, &error) != SQLITE_OK) {
    // The message belongs to SQLite and is copied before sqlite3_free, so the exception does not
    // refer to freed memory.
    const std::string reason = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("binding: cannot create the tables: " + reason);
  }
}

std::optional<AccountBinding::Answer> AccountBinding::Handle(sqlite3* db, const std::string& salt,
                                                             const std::string& call,
                                                             const Fields& fields,
                                                             std::time_t now) {
  // The last return of this method relies on this list: whatever no earlier branch took is handled
  // as unbindMobile, so a call added here needs its own branch too.
  if (call != "bindEmail" && call != "bindMobile" && call != "checkSmsAuthCode" &&
      call != "unbindEmail" && call != "unbindMobile") {
    return std::nullopt;
  }
  if (Field(fields, "id") != "qor" || !fields.contains("ochecksum"))
    return Answer{1, "bad request"};
  // The map iterates in ascending key order, which the checksum depends on. Fields id=qor,
  // org_id=7 and user_id=bob append "&id=qor&org_id=7&user_id=bob" to the salt.
  std::string checked = salt;
  for (const auto& [key, value] : fields)
    if (key != "ochecksum") checked += "&" + key + "=" + value;
  if (!SameSecret(Md5HexOf(checked), Field(fields, "ochecksum"))) return Answer{3, "bad checksum"};
  const std::string userId = Field(fields, "user_id");
  const std::string account = userId + "@" + Field(fields, "org_id");
  SqlStatement credential(db, "SELECT pcode FROM binding_credential WHERE account=?");
  credential.Bind(1, account);
  // An unknown account and a wrong pcode get the same answer, so the reply does not tell which
  // accounts exist.
  if (userId.empty() || !credential.Step() ||
      !SameSecret(credential.Text(0), Field(fields, "pcode"))) {
    return Answer{4, "wrong account or password"};
  }
  if (call == "bindEmail") return BindEmail(db, account, fields);
  if (call == "bindMobile") return BindMobile(db, account, fields, now);
  if (call == "checkSmsAuthCode") return CheckCode(db, account, fields, now);
  const Bound bound = BoundOf(db, account);
  if (call == "unbindEmail")
    return Unbind(db, "email", account, bound.email, Field(fields, "email"));
  return Unbind(db, "mobile", account, bound.mobile, Field(fields, "mobile"));
}

// Replaces the stored pcode, so forms made with the earlier credential are refused from then on.
// The user id is the text before the first '@', or the whole name when there is none.
void AccountBinding::RememberCredential(sqlite3* db, const std::string& account,
                                        const std::string& credential) {
  const std::string userId = account.substr(0, account.find('@'));
  SqlStatement store(db, "INSERT OR REPLACE INTO binding_credential(account, pcode) VALUES(?,?)");
  store.Bind(1, account);
  store.Bind(2, Md5HexOf(Md5HexOf(userId) + credential));
  store.Step();
}

std::optional<std::string> AccountBinding::OnHook(sqlite3* db, const std::string& verb,
                                                  const std::string& account) {
  if (verb == "confirm") {
    SqlStatement query(db, "SELECT pending_email FROM account_binding WHERE account=?");
    query.Bind(1, account);
    if (!query.Step() || query.Text(0).empty()) return "error no mail waits";
    const std::string email = query.Text(0);
    // The address is bound before the pending one is cleared, so a second confirm finds nothing
    // waiting.
    SetColumn(db, "email", account, email);
    SetColumn(db, "pending_email", account, std::string());
    return "ok " + email;
  }
  if (verb == "code") {
    SqlStatement query(db, "SELECT code FROM sms_code WHERE account=?");
    query.Bind(1, account);
    if (!query.Step() || query.Text(0).empty()) return "error no code";
    return "ok " + query.Text(0);
  }
  if (verb == "expire") {
    // With issued at 0 the code's age becomes the current time itself, far beyond kCodeLifetime,
    // so CheckCode takes its expired branch.
    SqlStatement update(db, "UPDATE sms_code SET issued=0 WHERE account=?");
    update.Bind(1, account);
    update.Step();
    // The account is the primary key, so the update touches one row or none.
    return sqlite3_changes(db) == 1 ? "ok" : "error no code";
  }
  return std::nullopt;
}

AccountBinding::Bound AccountBinding::BoundOf(sqlite3* db, const std::string& account) {
  SqlStatement query(db, "SELECT email, mobile FROM account_binding WHERE account=?");
  query.Bind(1, account);
  if (!query.Step()) return {};
  return {query.Text(0), query.Text(1)};
}
