// Column tables: the generic row reader and the statement writer.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "ColumnTable.h"
#include "DatabaseTestSupport.h"
#include "Sqlite.h"

namespace {

// One field of every type a column table handles.
struct EveryType {
  // Zero defaults matter here: a column that a row does not carry is expected to read as the same
  // value as a fresh field.
  std::int32_t id = 0;
  std::int32_t i32 = 0;
  std::uint32_t u32 = 0;
  std::int64_t i64 = 0;
  std::uint16_t u16 = 0;
  std::uint8_t u8 = 0;
  double real = 0.0;
  QString text;

  // Compares field by field. By this comparison -0.0 equals 0.0 and a null QString equals an empty
  // one, so neither difference would be noticed.
  bool operator==(const EveryType&) const = default;
};

// Pairs each column name with a pointer to the member that holds it. Reading and binding both go
// by these names, so the order of the entries need not match the table or a statement.
constexpr Column<EveryType> kEveryTypeColumns[] = {
    {u"id", &EveryType::id},     {u"i32", &EveryType::i32},   {u"u32", &EveryType::u32},
    {u"i64", &EveryType::i64},   {u"u16", &EveryType::u16},   {u"u8", &EveryType::u8},
    {u"real", &EveryType::real}, {u"text", &EveryType::text},
};

class ColumnTableTest : public ::testing::Test {
 protected:
  // The table has a column for each entry of kEveryTypeColumns, with the same names.
  void SetUp() override {
    ASSERT_EQ(m_db.Open(m_folder.path(QStringLiteral("columns.db"))), 0);
    ASSERT_EQ(m_db.Execute(QStringLiteral(
                  "CREATE TABLE every (id INTEGER PRIMARY KEY, i32 INTEGER, u32 INTEGER, "
                  "i64 INTEGER, u16 INTEGER, u8 INTEGER, real REAL, text TEXT)")),
              0);
  }

  // Binds the record to the statement by column and runs it.
  int Write(const QString& sql, const EveryType& record) {
    // No value means that some parameter of the statement has no matching field. The statement is
    // then not run at all, and -2 fails the callers' comparison with 0.
    const std::optional<SqlParams> params = ColumnParams(sql, record, kEveryTypeColumns);
    if (!params) return -2;
    return m_db.Execute(sql, *params);
  }

  std::optional<EveryType> Read(const QString& sql, const SqlParams& params) {
    // A failed query and a query without a row both give no record.
    if (m_db.ExecuteQuery(sql, params) != 0 || m_db.NextRow() != 0) return std::nullopt;
    return ReadRecord(m_db, kEveryTypeColumns);
  }

  DatabaseTestFolder m_folder;
  CSqlite m_db;
};

TEST_F(ColumnTableTest, EveryTypeComesBackAsWritten) {
  // The extremes of each integer type, plus values just past a signed limit: 2,147,483,648 is one
  // more than the largest int32, and 0x8000 and 0x80 set the top bit of their types. They would
  // come back negative if read as signed. The texts carry quotes, a question mark that is no
  // parameter, a character outside the 16-bit range, and a zero character in the middle that cuts
  // the text short if its length is ignored.
  const EveryType cases[] = {
      {1, 0, 0, 0, 0, 0, 0.0, QString()},
      {2, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::uint32_t>::max(),
       std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint16_t>::max(),
       std::numeric_limits<std::uint8_t>::max(), -1.5e300, QStringLiteral("it's \"引号\"")},
      {3, std::numeric_limits<std::int32_t>::max(), 2'147'483'648u,
       std::numeric_limits<std::int64_t>::max(), 1, 1, 0.1, QStringLiteral("😀 a?b")},
      {4, -1, 1, -1, 0x8000, 0x80, -0.0, QString::fromUtf16(u"a\0b", 3)},
  };
  for (const EveryType& record : cases) {
    SCOPED_TRACE(record.id);
    ASSERT_EQ(Write(QStringLiteral("INSERT INTO every(id,i32,u32,i64,u16,u8,real,text) "
                                   "VALUES(?,?,?,?,?,?,?,?)"),
                    record),
              0);
    const std::optional<EveryType> read =
        Read(QStringLiteral("SELECT * FROM every WHERE id=?"), {record.id});
    // Stops the test when no row came back, before the value is dereferenced.
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, record);
  }
}

TEST_F(ColumnTableTest, StatementOrderDecidesTheBinding) {
  // Every field has a different value, so a value bound to the wrong column shows up in the
  // comparison.
  EveryType record{7, 1, 2, 3, 4, 5, 6.5, QStringLiteral("first")};
  ASSERT_EQ(Write(QStringLiteral("INSERT INTO every(text, real,u8,u16 , i64,u32,i32,id) "
                                 "VALUES(?,?,?,?,?,?,?,?)"),
                  record),
            0);
  record.text = QStringLiteral("second");
  record.i64 = -9;
  record.u8 = 200;  // not in the update: stays 5
  // Three parameters are bound by name: i64 gets -9, text gets "second" and id gets 7. The tab and
  // spaces before WHERE must not disturb the names.
  ASSERT_EQ(Write(QStringLiteral("UPDATE every SET i64=?, text=?\t WHERE id=?"), record), 0);
  const std::optional<EveryType> read = Read(QStringLiteral("SELECT * FROM every WHERE id=?"), {7});
  ASSERT_TRUE(read);
  // The record as changed in memory, except for u8: the statement does not name it, so the row
  // keeps the 5 from the insert.
  EveryType expected = record;
  expected.u8 = 5;
  EXPECT_EQ(*read, expected);
}

TEST_F(ColumnTableTest, ColumnsTheRowLacksReadAsZeroAndEmpty) {
  ASSERT_EQ(Write(QStringLiteral("INSERT INTO every(id,i32,text) VALUES(?,?,?)"),
                  {9, 42, 0, 0, 0, 0, 0.0, QStringLiteral("x")}),
            0);
  // Starts with old values in most fields, so the zeros expected below must have been written by
  // the read.
  EveryType record{0, 0, 1, 1, 1, 1, 1.0, QStringLiteral("old")};
  ASSERT_EQ(m_db.ExecuteQuery(QStringLiteral("SELECT i32 FROM every WHERE id=9")), 0);
  ASSERT_EQ(m_db.NextRow(), 0);
  // The query selects i32 alone. Even id becomes 0, although the row's id is 9, because the result
  // does not carry that column.
  ReadColumns(m_db, record, kEveryTypeColumns);
  EXPECT_EQ(record, (EveryType{0, 42, 0, 0, 0, 0, 0.0, QString()}));
}

TEST_F(ColumnTableTest, ParameterWithoutAFieldFailsTheStatement) {
  const EveryType record{10, 1, 1, 1, 1, 1, 1.0, QStringLiteral("x")};
  // One unknown name is enough to refuse the whole statement, although id does have a field.
  EXPECT_FALSE(ColumnParams(QStringLiteral("UPDATE every SET missing=? WHERE id=?"), record,
                            kEveryTypeColumns));
  // The parameters of an IN list are not given a column name, so there is no field to take their
  // values from.
  EXPECT_FALSE(ColumnParams(QStringLiteral("SELECT * FROM every WHERE id in (?,?)"), record,
                            kEveryTypeColumns));
}

TEST(StatementParameterColumns, NamesTheColumnOfEachParameter) {
  struct Case {
    const char16_t* sql;
    // One entry for each parameter, in order; a null text marks a parameter that belongs to no
    // single column.
    std::vector<QString> columns;
  };
  // The cases cover what makes the naming hard. NULL or 1 in the value list uses up a column
  // without being a parameter, so in "t(id,a,b) values(NULL,?,?)" the first parameter is a, not
  // id. A parameter inside lower(?) gets no name, a question mark within quotes is not counted,
  // and letter case and spacing do not matter.
  const Case cases[] = {
      {u"INSERT INTO t(a, b,c) VALUES(?, ?,?)", {u"a"_qs, u"b"_qs, u"c"_qs}},
      {u"insert into t(id,a,b) values(NULL,?,?)", {u"a"_qs, u"b"_qs}},
      {u"INSERT INTO t(id,a)VALUES(?,?)", {u"id"_qs, u"a"_qs}},
      {u"INSERT INTO t(a, \t\t b) \t VALUES(?, ? )", {u"a"_qs, u"b"_qs}},
      {u"INSERT INTO t(a,b,c) VALUES(1,lower(?),?)", {QString(), u"c"_qs}},
      {u"update  t set a=?, b =?,c= ?  where id=?", {u"a"_qs, u"b"_qs, u"c"_qs, u"id"_qs}},
      {u"select * from t where id<=? and id>? and x!=? and y<>?",
       {u"id"_qs, u"id"_qs, u"x"_qs, u"y"_qs}},
      {u"select * from t where name like ? and s='a=?'", {u"name"_qs}},
      {u"select * from t where id in (?,?)", {QString(), QString()}},
      {u"DELETE FROM t WHERE a=? and b=?", {u"a"_qs, u"b"_qs}},
      {u"select * from t limit ? offset ?", {QString(), QString()}},
  };
  // Twice: the second time the names come from what the thread remembers.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      // Names the statement in a failure message, since all cases share one check.
      SCOPED_TRACE(QString::fromUtf16(c.sql).toStdString());
      EXPECT_EQ(StatementParameterColumns(QString::fromUtf16(c.sql)), c.columns);
    }
  }
}

TEST(StatementParameterColumns, ManyTextsAreEachNamedByTheirOwnColumns) {
  // More texts than are remembered, each asked twice in turn, then all again.
  const auto text = [](int i) { return QStringLiteral("UPDATE t SET c%1=? WHERE id=?").arg(i); };
  // The column name carries the number of the text, so an answer remembered for another text would
  // be caught.
  const auto columns = [](int i) {
    return std::vector<QString>{QStringLiteral("c%1").arg(i), QStringLiteral("id")};
  };
  // The second question follows at once, while the first answer is the newest one remembered.
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(StatementParameterColumns(text(i)), columns(i)) << i;
    ASSERT_EQ(StatementParameterColumns(text(i)), columns(i)) << i;
  }
  // By now 299 other texts have been asked since each one's last turn, so its answer may have been
  // replaced and has to be worked out again correctly.
  for (int i = 0; i < 300; ++i)
    ASSERT_EQ(StatementParameterColumns(text(i)), columns(i)) << i;
}

}  // namespace
