#pragma once
// The account-binding web interface (POST /api/account/<call>, WebSite): an account's login
// e-mail and mobile number. Every form carries user_id and org_id (the account is
// user_id@org_id), id "qor", pcode = md5hex(md5hex(user_id) + credential) of the account's
// current credential, and ochecksum = md5hex(salt + every other field as "&key=value" in
// ascending key order, values decoded). The answer is {"ret", "msg", "data": {}}:
//
//   bindEmail         2000 the address is bound already; else it waits for the verification
//                     mail (the test hook "bind confirm <account>" plays the click in it)
//   bindMobile        2002 the number is bound already; 2007 three codes were sent to the
//                     account today; else a new 6-digit SMS code (hook "bind code <account>"
//                     reads it) valid 10 minutes
//   checkSmsAuthCode  2008 no code was sent for this number or it differs; 2010 the code has
//                     expired (hook "bind expire <account>" ages it); else the number is bound
//   unbindEmail/unbindMobile  2009 the account has no such address or number bound; else it
//                     is removed
//
// 1 a malformed form, 3 a wrong checksum, 4 an unknown account or a wrong pcode. The state
// lives in three tables of the directory file, reached from the web server's and the
// service's connections:
//   binding_credential(account PRIMARY KEY, pcode)        from the last password sign-in
//   account_binding(account PRIMARY KEY, email, mobile, pending_email)
//   sms_code(account PRIMARY KEY, mobile, code, issued, day, sent)

#include <sqlcipher/sqlite3.h>

#include <ctime>
#include <map>
#include <optional>
#include <string>

class AccountBinding {
 public:
  struct Answer {
    int ret = 0;
    std::string msg;
  };

  static constexpr int kSmsPerDay = 3;
  static constexpr std::time_t kCodeLifetime = 10 * 60;

  // CREATE TABLE IF NOT EXISTS of the three tables. Throws std::runtime_error.
  static void CreateTables(sqlite3* db);

  // The answer to one call ("bindEmail" ...); nothing for an unknown call.
  static std::optional<Answer> Handle(sqlite3* db, const std::string& salt, const std::string& call,
                                      const std::map<std::string, std::string>& fields,
                                      std::time_t now);

  // After a sign-in or a password change with the credential: the pcode the account's forms
  // must carry.
  static void RememberCredential(sqlite3* db, const std::string& account,
                                 const std::string& credential);

  // The test hook's verbs "bind confirm|code|expire <account>"; the answer line, or nothing
  // for other words.
  static std::optional<std::string> OnHook(sqlite3* db, const std::string& verb,
                                           const std::string& account);

  // The account's bound e-mail and mobile number (empty when none).
  struct Bound {
    std::string email;
    std::string mobile;
  };
  static Bound BoundOf(sqlite3* db, const std::string& account);
};
