/*
 * Keeps an organisation's departments, people and sign-in data in one SQLite file. A new file is
 * filled in a single transaction, either by Open from an SQL fixture or by Generate from a
 * computed organisation, and its version number is set in that same transaction. For a sign-in,
 * FindAccount returns the salt and verifier that VerifyCredential needs, and RecordLogin stores
 * the login that the next FindAccount reports. The Directory owns the connection, so statements on
 * it must be gone before the Directory is.
 */
#include "Directory.h"

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Credentials.h"
#include "GeneratedOrganisation.h"
#include "SqlStatement.h"

namespace {

// SQLite reports 0 for a file that never had a version set, which Open takes as an empty file, so
// this must not be 0. Open refuses a file with any other number.
constexpr int kSchemaVersion = 1;

// These are plain CREATE TABLE statements, so they can run only once per file. NOCASE on the
// unique account means that two accounts differing only in the case of ASCII letters collide, and
// that lookups ignore that case.
constexpr const char* kSchema = R"sql(
CREATE TABLE organisation(id INTEGER PRIMARY KEY, name TEXT NOT NULL,
                          suspended INTEGER NOT NULL DEFAULT 0);
CREATE TABLE department(id INTEGER PRIMARY KEY, org_id INTEGER NOT NULL,
                        parent_id INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL,
                        order_id INTEGER NOT NULL DEFAULT 0);
CREATE TABLE person(id INTEGER PRIMARY KEY, org_id INTEGER NOT NULL,
                    department_id INTEGER NOT NULL, account TEXT NOT NULL UNIQUE COLLATE NOCASE,
                    name TEXT NOT NULL, nickname TEXT NOT NULL DEFAULT '',
                    email TEXT NOT NULL DEFAULT '', mobile TEXT NOT NULL DEFAULT '',
                    sex INTEGER NOT NULL DEFAULT 0, disabled INTEGER NOT NULL DEFAULT 0,
                    salt TEXT NOT NULL, verifier TEXT NOT NULL,
                    update_time INTEGER NOT NULL DEFAULT 0,
                    last_kind INTEGER NOT NULL DEFAULT 0, last_location INTEGER NOT NULL DEFAULT 0,
                    last_ip INTEGER NOT NULL DEFAULT 0, last_time INTEGER NOT NULL DEFAULT 0);
CREATE TABLE chat_group(id INTEGER PRIMARY KEY, org_id INTEGER NOT NULL, name TEXT NOT NULL,
                        creator_id INTEGER NOT NULL);
CREATE TABLE group_member(group_id INTEGER NOT NULL, person_id INTEGER NOT NULL,
                          level INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(group_id, person_id));
)sql";

// The super administrators of each organisation and the time of the list's last change.
// Created with the schema, and in a directory file made before they existed.
constexpr const char* kSuperAdminTables = R"sql(
CREATE TABLE IF NOT EXISTS super_admin(org_id INTEGER NOT NULL, person_id INTEGER NOT NULL,
                                       PRIMARY KEY(org_id, person_id));
CREATE TABLE IF NOT EXISTS super_admin_change(org_id INTEGER PRIMARY KEY,
                                              update_time INTEGER NOT NULL);
)sql";

// The departments a person sits in besides the one of his row (generated organisations only).
// Created with the schema, and in a directory file made before it existed.
constexpr const char* kSecondDepartments = R"sql(
CREATE TABLE IF NOT EXISTS person_department(person_id INTEGER NOT NULL,
                                             department_id INTEGER NOT NULL,
                                             PRIMARY KEY(person_id, department_id));
)sql";

// What a person's own profile sets besides the columns of his row: the signature, the office
// telephone and the avatar index he chose. Created with the schema, and in a directory file
// made before it existed.
constexpr const char* kPersonDetails = R"sql(
CREATE TABLE IF NOT EXISTS person_detail(person_id INTEGER PRIMARY KEY,
                                         signature TEXT NOT NULL DEFAULT '',
                                         tel TEXT NOT NULL DEFAULT '',
                                         avatar INTEGER NOT NULL DEFAULT 0);
)sql";

// Returns an open connection that the caller must close; on failure it closes the connection
// itself and throws.
sqlite3* OpenFile(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails. It holds the error text, so
    // the text is copied before the close; null means there was no memory for it.
    std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + path + ": " + reason);
  }
  // Every message is kept before it is relayed, on the thread that relays it: a commit waits
  // for no disk. The written pages reach the file through the system's cache, so a kill of the
  // process loses nothing committed and an interrupted transaction is rolled back from its
  // journal at the next open; the journal stays beside the file between transactions (its head
  // cleared) instead of being made and removed for each.
  for (const char* pragma : {"PRAGMA journal_mode = PERSIST", "PRAGMA synchronous = OFF"}) {
    if (sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::string reason = sqlite3_errmsg(db);
      sqlite3_close(db);
      throw std::runtime_error("cannot set up " + path + ": " + reason);
    }
  }
  return db;
}

// The organisation is fixed at 1, which leaves eleven values to bind, in the order of the column
// names without org_id.
constexpr const char* kInsertPerson =
    "INSERT INTO person(id,org_id,department_id,account,name,nickname,email,mobile,disabled,"
    "salt,verifier,update_time) VALUES(?,1,?,?,?,?,?,?,?,?,?,?)";

// The texts are only borrowed, so their owners must live until the insert has run.
struct PersonFields {
  std::uint32_t id;
  std::uint32_t departmentId;
  std::string_view account, name, nickname, email, mobile;
};

// One person through the prepared kInsertPerson, with a fresh salt and the verifier of the
// password's credential.
void InsertPerson(SqlStatement& insert, const PersonFields& person, std::string_view password,
                  bool disabled) {
  // A salt for each person gives two people with the same password different verifiers.
  const std::string salt = RandomHex(16);
  insert.Bind(1, person.id);
  insert.Bind(2, person.departmentId);
  insert.Bind(3, person.account);
  insert.Bind(4, person.name);
  insert.Bind(5, person.nickname);
  insert.Bind(6, person.email);
  insert.Bind(7, person.mobile);
  insert.Bind(8, disabled ? 1 : 0);
  insert.Bind(9, salt);
  // The verifier covers the credential, not the password itself, because VerifyCredential is
  // handed the credential and repeats this same hash.
  insert.Bind(10, HashCredential(salt, CredentialOfPassword(password)));
  insert.Bind(11, static_cast<std::int64_t>(std::time(nullptr)));
  insert.Step();
  // Makes the statement ready for the next person. All eleven values are bound again on each call,
  // so none carries over from the person before.
  insert.Reset();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the fixture " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::unique_ptr<Directory> Directory::Open(const std::string& path,
                                           const std::string& fixturePath) {
  // The connection gets its owner at once, so an exception further down still closes it.
  std::unique_ptr<Directory> directory(new Directory(OpenFile(path)));
  SqlStatement version(directory->m_db, "PRAGMA user_version");
  const std::int64_t current = version.Step() ? version.Int(0) : 0;
  if (current == 0) {
    // Read before the transaction begins, so an unreadable fixture leaves the file without tables
    // and still at version 0.
    const std::string fixture = ReadFile(fixturePath.empty() ? PQ_DEMO_FIXTURE : fixturePath);
    // Schema, version number and fixture are committed together. If the fixture fails halfway,
    // closing the connection rolls all of it back, and the next Open finds version 0 and starts
    // afresh. The fixture must therefore not begin or end a transaction itself.
    directory->Execute("BEGIN");
    directory->CreateSchema();
    directory->Execute(fixture.c_str());
    directory->Execute("COMMIT");
  } else if (current != kSchemaVersion) {
    throw std::runtime_error(path + " holds an unknown directory version");
  } else {
    // The version number does not tell whether a file has these tables, so they are asked for at
    // each opening; where they exist, their rows stay as they are.
    directory->Execute(kSuperAdminTables);
    directory->Execute(kSecondDepartments);
    directory->Execute(kPersonDetails);
  }
  return directory;
}

void Directory::Generate(const std::string& path, int count, const OrgShape& shape) {
  GeneratedOrganisation org;
  try {
    org = GenerateOrganisation(count, shape);
  } catch (const std::invalid_argument& problem) {
    // Callers then have the same exception type to handle as for a file that cannot be opened.
    throw std::runtime_error(problem.what());
  }
  // The old file goes only after the organisation has been computed, so a refused count or shape
  // does not cost it. It has to go, since the schema cannot be created over existing tables.
  std::filesystem::remove(path);
  std::unique_ptr<Directory> directory(new Directory(OpenFile(path)));
  // Without one transaction around them, the thousands of inserts a large organisation needs would
  // each be committed alone, and a failure would leave a partly filled file.
  directory->Execute("BEGIN");
  directory->CreateSchema();
  directory->Execute("INSERT INTO organisation(id,name) VALUES(1,'Bench Organisation')");
  // SQLite checks table names when it prepares a statement, so this and the two statements below
  // can be made only after CreateSchema.
  SqlStatement department(directory->m_db,
                          "INSERT INTO department(id,org_id,parent_id,name,order_id) "
                          "VALUES(?,1,?,?,?)");
  for (const GeneratedDepartment& row : org.departments) {
    department.Bind(1, row.id);
    department.Bind(2, row.parentId);
    department.Bind(3, row.name);
    // Departments sort in the order of their ids: id 5 gets order 4.
    department.Bind(4, row.id - 1);
    department.Step();
    department.Reset();
  }
  SqlStatement insert(directory->m_db, kInsertPerson);
  SqlStatement second(directory->m_db,
                      "INSERT INTO person_department(person_id,department_id) VALUES(?,?)");
  for (const GeneratedPerson& person : org.people) {
    InsertPerson(insert,
                 {person.id, person.departmentId, person.account, person.name, person.nickname,
                  person.email, person.mobile},
                 kGeneratedPassword, false);
    // 0 stands for no second department. The first one is already in the person's row and is not
    // repeated in this table.
    if (person.secondDepartmentId == 0) continue;
    second.Bind(1, person.id);
    second.Bind(2, person.secondDepartmentId);
    second.Step();
    second.Reset();
  }
  directory->Execute("COMMIT");
}

Directory::~Directory() {
  sqlite3_close(m_db);
}

void Directory::Execute(const char* sql) {
  char* error = nullptr;
  // Runs all statements in the text and stops at the first that fails; those before it stay in
  // effect unless a surrounding transaction is rolled back. The error text belongs to SQLite, so
  // it is copied and then released.
  if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string reason = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(reason);
  }
}

// Both callers have a transaction open around this, which keeps the tables and the version number
// together.
void Directory::CreateSchema() {
  Execute(kSchema);
  Execute(kSuperAdminTables);
  Execute(kSecondDepartments);
  Execute(kPersonDetails);
  Execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
}

// Finds a person by account and returns the spelling stored in the directory, which can differ in
// case from the one asked for. The join means that a person whose organisation has no row is not
// found.
std::optional<Account> Directory::FindAccount(std::string_view account) const {
  SqlStatement query(
      m_db,
      "SELECT p.id, p.account, p.disabled, o.suspended, p.last_kind, p.last_location, "
      "p.last_ip, p.last_time, p.salt, p.verifier FROM person p "
      "JOIN organisation o ON o.id = p.org_id WHERE p.account = ?");
  query.Bind(1, account);
  if (!query.Step()) return std::nullopt;
  Account found;
  found.userId = static_cast<std::uint32_t>(query.Int(0));
  found.account = query.Text(1);
  // Disabled people and suspended organisations are reported, not filtered out, so the caller can
  // tell them from an unknown account.
  found.disabled = query.Int(2) != 0;
  found.organisationSuspended = query.Int(3) != 0;
  found.last.terminalKind = static_cast<std::uint16_t>(query.Int(4));
  found.last.locationCode = static_cast<std::uint32_t>(query.Int(5));
  found.last.address = static_cast<std::uint32_t>(query.Int(6));
  found.last.time = static_cast<std::uint32_t>(query.Int(7));
  found.salt = query.Text(8);
  found.verifier = query.Text(9);
  return found;
}

// Works from the salt and verifier in the account passed in, without reading the file again. The
// disabled and suspended flags play no part in the result.
bool Directory::VerifyCredential(const Account& account, std::string_view credential) {
  return SameSecret(HashCredential(account.salt, credential), account.verifier);
}

// Overwrites the previous login, so a caller that wants to show the earlier one must have called
// FindAccount before this. An id without a row changes nothing.
void Directory::RecordLogin(std::uint32_t userId, const LastLogin& login) {
  SqlStatement update(m_db,
                      "UPDATE person SET last_kind=?, last_location=?, last_ip=?, last_time=? "
                      "WHERE id=?");
  update.Bind(1, login.terminalKind);
  update.Bind(2, login.locationCode);
  update.Bind(3, login.address);
  update.Bind(4, login.time);
  update.Bind(5, userId);
  update.Step();
}

// Takes the plain password and stores only its salted verifier. The person joins organisation 1;
// the id and the account must both be unused, and the schema does not check that the department
// exists.
void Directory::AddPerson(std::uint32_t id, std::uint32_t departmentId, std::string_view account,
                          std::string_view name, std::string_view password, bool disabled) {
  SqlStatement insert(m_db, kInsertPerson);
  InsertPerson(insert, {id, departmentId, account, name, {}, {}, {}}, password, disabled);
}
