#pragma once
// Column tables: how the fields of a record map to the columns of its table.
//
// Each record read from or written to a table has one constexpr table of {column name,
// pointer to member}. ReadColumns fills a record from the current row of a statement, column
// by column name (a column the row lacks reads as 0 or the empty text, as the getters do);
// ColumnParams binds a record's fields to the '?' parameters of a statement text, each
// parameter taking the field of the column the statement names for it (see
// StatementParameterColumns), so a statement's own column order decides the binding order.
// Integer fields of every width, double and QString are supported.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "SqlValue.h"

class CSqlite;

template <typename Record>
struct Column {
  using RecordType = Record;
  using Member = std::variant<std::int32_t Record::*, std::uint32_t Record::*,
                              std::int64_t Record::*, std::uint16_t Record::*,
                              std::uint8_t Record::*, double Record::*, QString Record::*>;

  template <typename T>
  constexpr Column(const char16_t* columnName, T Record::*field)
      : name(columnName), member(field) {}

  std::u16string_view name;  // its length is counted once, when the table is built
  Member member;
};

template <typename Record>
using ColumnTable = std::span<const Column<Record>>;

// The record type of a column table (an array or a span of columns).
template <typename Table>
using RecordOf =
    typename std::remove_cvref_t<decltype(*std::begin(std::declval<const Table&>()))>::RecordType;

// The column each '?' of the statement stands for, in order; an empty name for a parameter
// that is not a plain column value. INSERT ... (columns) VALUES (values): the column at the
// parameter's place; elsewhere the column compared with it ("name=?", "id<=?", "x like ?").
// Each thread remembers the names of the last statement texts it was given; the list stays
// valid until the thread's next call.
const std::vector<QString>& StatementParameterColumns(const QString& sql);

namespace column_detail {

// The position of the named column in the current row of db; -1 when none.
int IndexOf(const CSqlite& db, QStringView name);

// One value of the row at column (-1: none) into a field of the column's type, read as the
// getters read it (an unsigned 32-bit field through the 64-bit getter).
void ReadAt(const CSqlite& db, int column, std::int32_t& field);
void ReadAt(const CSqlite& db, int column, std::uint32_t& field);
void ReadAt(const CSqlite& db, int column, std::int64_t& field);
void ReadAt(const CSqlite& db, int column, std::uint16_t& field);
void ReadAt(const CSqlite& db, int column, std::uint8_t& field);
void ReadAt(const CSqlite& db, int column, double& field);
void ReadAt(const CSqlite& db, int column, QString& field);

template <typename Record>
const Column<Record>* Find(ColumnTable<Record> table, QStringView name) {
  for (const Column<Record>& column : table) {
    if (QStringView(column.name.data(), column.name.size()) == name) return &column;
  }
  return nullptr;
}

// Logs a statement parameter that names no column of the record's table.
void LogUnboundParameter(const QString& sql, int index, const QString& column);

}  // namespace column_detail

// Fills every field of the table from the current row of db.
template <typename Record>
void ReadColumns(const CSqlite& db, Record& record,
                 std::type_identity_t<ColumnTable<Record>> table) {
  for (const Column<Record>& column : table) {
    const int index =
        column_detail::IndexOf(db, QStringView(column.name.data(), column.name.size()));
    std::visit([&](auto member) { column_detail::ReadAt(db, index, record.*member); },
               column.member);
  }
}

// A record read from the current row of db, starting from a default record.
template <typename Table>
RecordOf<Table> ReadRecord(const CSqlite& db, const Table& table) {
  RecordOf<Table> record;
  ReadColumns(db, record, table);
  return record;
}

// The values of the statement's parameters taken from the record; nothing (logged) when a
// parameter names no column of the table.
template <typename Record>
std::optional<SqlParams> ColumnParams(const QString& sql, const Record& record,
                                      std::type_identity_t<ColumnTable<Record>> table) {
  SqlParams params;
  const std::vector<QString>& names = StatementParameterColumns(sql);
  params.reserve(names.size());
  for (const QString& name : names) {
    const Column<Record>* column = column_detail::Find(table, name);
    if (!column) {
      column_detail::LogUnboundParameter(sql, static_cast<int>(params.size()) + 1, name);
      return std::nullopt;
    }
    std::visit([&](auto member) { params.emplace_back(record.*member); }, column->member);
  }
  return params;
}
