/*
 * Wraps one sqlite3_stmt from preparation to finalization, turning SQLite's result codes into
 * exceptions. A caller binds values, calls Step until it returns false, reading columns after each
 * true, and calls Reset before binding for another run. The connection is only borrowed, so it
 * must outlive the statement.
 */
#pragma once
// A prepared statement of the service's SQLite file, freed on every path. Every value is
// bound; a failing call throws std::runtime_error with SQLite's message.

#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class SqlStatement {
 public:
  SqlStatement(sqlite3* db, const char* sql) : m_db(db) {
    // If preparation fails the destructor does not run, but SQLite then leaves the statement null,
    // so nothing leaks.
    if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) Fail();
  }
  ~SqlStatement() { sqlite3_finalize(m_statement); }
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  void Bind(int index, std::int64_t value) { Check(sqlite3_bind_int64(m_statement, index, value)); }
  void Bind(int index, std::string_view text) {
    // Parameter indexes start at 1, while column indexes start at 0. SQLITE_TRANSIENT makes SQLite
    // copy the bytes, so the caller's buffer may go away before Step.
    Check(sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
  }
  void BindBlob(int index, std::span<const std::uint8_t> bytes) {
    Check(sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()),
                            SQLITE_TRANSIENT));
  }
  // True while a row is there.
  bool Step() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail();
    return false;
  }
  // Makes the statement ready to run again with new values.
  void Reset() {
    // The result can be ignored: sqlite3_reset only repeats an error that Step has already thrown.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(m_statement, column); }
  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(m_statement, column);
    // SQL NULL gives a null pointer, which becomes an empty string.
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
  }
  std::vector<std::uint8_t> Blob(int column) const {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
    // A null pointer stands for NULL and for a zero-length blob, so both come back empty.
    return bytes
               ? std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(m_statement, column))
               : std::vector<std::uint8_t>();
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) Fail();
  }
  [[noreturn]] void Fail() { throw std::runtime_error(sqlite3_errmsg(m_db)); }

  sqlite3* m_db;
  sqlite3_stmt* m_statement = nullptr;
};
