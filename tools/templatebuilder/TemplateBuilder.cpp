// pq_templatebuilder <program folder> <script.sql>...
//
// Turns each SQL script into a keyed database in the program folder: login.sql into
// database/login.db, every other <name>.sql into kivtpl/<name>.db. Each file is built beside
// its target, checked and then renamed into place, so a failed build leaves no half-made
// template. The user version 1 is written to every file, so that even a template without
// tables is a keyed database and not an empty file.

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "DefaultPassPhrase.h"

namespace fs = std::filesystem;

namespace {

bool Exec(sqlite3* db, const std::string& sql, const fs::path& script) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return true;
  std::cerr << script.string() << ": " << (error ? error : "error") << '\n';
  sqlite3_free(error);
  return false;
}

bool IsHealthy(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
  sqlite3_finalize(stmt);
  return ok;
}

bool Build(const fs::path& script, const fs::path& target) {
  std::ifstream in(script, std::ios::binary);
  if (!in) {
    std::cerr << script.string() << ": cannot read\n";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();

  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  const fs::path temporary = target.string() + ".tmp";
  fs::remove(temporary, error);

  sqlite3* db = nullptr;
  bool ok = sqlite3_open(temporary.c_str(), &db) == SQLITE_OK &&
            sqlite3_key(db, kDefaultDatabasePassPhrase.data(),
                        static_cast<int>(kDefaultDatabasePassPhrase.size())) == SQLITE_OK &&
            Exec(db, "BEGIN;", script) && Exec(db, text.str(), script) &&
            Exec(db, "PRAGMA user_version = 1; COMMIT;", script) && IsHealthy(db);
  if (!ok && db) std::cerr << script.string() << ": " << sqlite3_errmsg(db) << '\n';
  sqlite3_close(db);
  if (ok) {
    fs::rename(temporary, target, error);
    ok = !error;
  }
  if (!ok) fs::remove(temporary, error);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: pq_templatebuilder <program folder> <script.sql>...\n";
    return 2;
  }
  const fs::path programFolder = argv[1];
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    const fs::path script = argv[i];
    const std::string name = script.stem().string();
    const fs::path target = name == "login" ? programFolder / "database" / "login.db"
                                            : programFolder / "kivtpl" / (name + ".db");
    if (!Build(script, target)) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
