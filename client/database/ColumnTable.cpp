/*
 * Works out which table column each '?' of a statement stands for, and copies row values into
 * record fields of several types. A statement text is cut into tokens, an INSERT or REPLACE pairs
 * its column list with its value list, and a parameter that finds no column there takes the one
 * compared with it. ColumnParams uses the resulting names to choose the fields to bind, while
 * ReadColumns goes the other way through IndexOf and ReadAt. The names are remembered per thread,
 * so no lock is needed.
 */
#include "ColumnTable.h"

#include <unordered_map>

#include "Log.h"
#include "Sqlite.h"

namespace {

enum class TokenKind { Name, Parameter, Operator, Other };

// The text is a view into the statement, not a copy, so the statement's QString must outlive its
// tokens.
struct Token {
  TokenKind kind;
  QStringView text;
};

bool IsNameChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_';
}

bool IsOperatorChar(QChar c) {
  return c == u'=' || c == u'<' || c == u'>' || c == u'!';
}

// Names, parameters, comparison operators and single other characters; quoted texts and
// white space are dropped.
std::vector<Token> Tokenize(const QString& sql) {
  std::vector<Token> tokens;
  const QStringView text(sql);
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text[i];
    if (c.isSpace()) {
      ++i;
    } else if (c == u'\'') {
      // Skips a quoted text whole, so that a '?' inside it is not counted as a parameter. A
      // doubled quote stands for one quote within the text: 'it''s' is passed over as one literal.
      // Without a closing quote the rest of the statement is dropped.
      for (++i; i < text.size(); ++i) {
        if (text[i] != u'\'') continue;
        if (i + 1 < text.size() && text[i + 1] == u'\'') {
          ++i;
          continue;
        }
        ++i;
        break;
      }
    } else if (IsNameChar(c)) {
      const qsizetype start = i;
      while (i < text.size() && IsNameChar(text[i]))
        ++i;
      tokens.push_back({TokenKind::Name, text.mid(start, i - start)});
    } else if (IsOperatorChar(c)) {
      // A run of operator characters becomes one token, so "id<=?" gives id, <= and ?, with the
      // name exactly two places before the parameter.
      const qsizetype start = i;
      while (i < text.size() && IsOperatorChar(text[i]))
        ++i;
      tokens.push_back({TokenKind::Operator, text.mid(start, i - start)});
    } else {
      tokens.push_back({c == u'?' ? TokenKind::Parameter : TokenKind::Other, text.mid(i, 1)});
      ++i;
    }
  }
  return tokens;
}

bool IsKeyword(const Token& token, QStringView keyword) {
  return token.kind == TokenKind::Name && token.text.compare(keyword, Qt::CaseInsensitive) == 0;
}

bool IsPunctuation(const Token& token, char16_t c) {
  return token.kind == TokenKind::Other && token.text == QStringView(&c, 1);
}

// The column compared with the parameter at index: "name op ?" or "name like ?".
QString ComparedColumn(const std::vector<Token>& tokens, std::size_t index) {
  // The two tokens before the parameter must exist. In "in (?)" the token before it is a
  // parenthesis, so the result is empty.
  if (index < 2) return {};
  const Token& op = tokens[index - 1];
  const Token& name = tokens[index - 2];
  if (op.kind != TokenKind::Operator && !IsKeyword(op, u"like")) return {};
  return name.kind == TokenKind::Name ? name.text.toString() : QString();
}

// For "INSERT INTO t(c1,...) VALUES(v1,...)": the column of each parameter that stands
// alone as a value, keyed by its token index.
std::vector<std::pair<std::size_t, QString>> InsertedColumns(const std::vector<Token>& tokens) {
  std::vector<std::pair<std::size_t, QString>> found;
  if (tokens.empty() || !(IsKeyword(tokens[0], u"insert") || IsKeyword(tokens[0], u"replace")))
    return found;
  std::size_t i = 0;
  // The first parenthesis opens the column list, whatever words stand between INSERT and the table
  // name.
  while (i < tokens.size() && !IsPunctuation(tokens[i], u'('))
    ++i;
  std::vector<QString> columns;
  for (++i; i < tokens.size() && !IsPunctuation(tokens[i], u')'); ++i) {
    if (tokens[i].kind == TokenKind::Name) columns.push_back(tokens[i].text.toString());
  }
  // The bounds check comes first because the next two tokens are read. An INSERT that takes its
  // rows from a SELECT ends here with nothing found.
  if (i + 2 >= tokens.size() || !IsKeyword(tokens[i + 1], u"values") ||
      !IsPunctuation(tokens[i + 2], u'('))
    return found;
  std::size_t value = 0;
  std::size_t valueStart = i + 3;
  int depth = 1;
  // Starts just inside the value list at depth 1. Commas inside a nested call are at depth 2 or
  // more and do not end a value.
  for (i += 3; i < tokens.size() && depth > 0; ++i) {
    if (IsPunctuation(tokens[i], u'(')) ++depth;
    const bool closes = IsPunctuation(tokens[i], u')') && --depth == 0;
    if (closes || (depth == 1 && IsPunctuation(tokens[i], u','))) {
      // A value counts when it is exactly one token and that token is a parameter. In "t(a,b,c)
      // VALUES('x',?,lower(?))" the quoted text left no token, so a gets nothing, the first
      // parameter gets b, and the one inside lower() gets no column.
      if (i == valueStart + 1 && tokens[valueStart].kind == TokenKind::Parameter &&
          value < columns.size())
        found.emplace_back(valueStart, columns[value]);
      ++value;
      valueStart = i + 1;
    }
  }
  return found;
}

std::vector<QString> ParseParameterColumns(const QString& sql) {
  const std::vector<Token> tokens = Tokenize(sql);
  const std::vector<std::pair<std::size_t, QString>> inserted = InsertedColumns(tokens);
  std::vector<QString> names;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Parameter) continue;
    QString name;
    for (const auto& [index, column] : inserted) {
      if (index == i) name = column;
    }
    // The name is added even when it is empty, since a name's position in the list is its
    // parameter's position in the statement.
    names.push_back(name.isEmpty() ? ComparedColumn(tokens, i) : name);
  }
  return names;
}

// Statement texts are the program's own constants, so a handful of them is parsed again and
// again (for thousands of visitor rows, parsing took longer than running the statements); each
// thread keeps the names by text. Bounded: texts made at run time would only be parsed again.
constexpr std::size_t kParsedStatements = 64;

}  // namespace

const std::vector<QString>& StatementParameterColumns(const QString& sql) {
  thread_local std::unordered_map<QString, std::vector<QString>> parsed;
  if (const auto found = parsed.find(sql); found != parsed.end()) return found->second;
  // When a new text arrives with 64 already kept, the whole map is emptied, which also ends the
  // life of lists returned earlier on this thread.
  if (parsed.size() >= kParsedStatements) parsed.clear();
  return parsed.emplace(sql, ParseParameterColumns(sql)).first->second;
}

void column_detail::LogUnboundParameter(const QString& sql, int index, const QString& column) {
  LogError(__FILE__, __LINE__, u"%s\r\nparameter %d (%s) has no field\r\n", sql, index, column);
}

int column_detail::IndexOf(const CSqlite& db, QStringView name) {
  return db.GetColumnIndex(name);
}

void column_detail::ReadAt(const CSqlite& db, int column, std::int32_t& field) {
  field = db.GetIntAt(column);
}

void column_detail::ReadAt(const CSqlite& db, int column, std::uint32_t& field) {
  // A value such as 3000000000 does not fit a signed 32-bit integer, hence the wider getter before
  // the cast.
  field = static_cast<std::uint32_t>(db.GetInt64At(column));
}

void column_detail::ReadAt(const CSqlite& db, int column, std::int64_t& field) {
  field = db.GetInt64At(column);
}

void column_detail::ReadAt(const CSqlite& db, int column, std::uint16_t& field) {
  // The cast keeps the low 16 bits, so 65536 would read as 0.
  field = static_cast<std::uint16_t>(db.GetIntAt(column));
}

void column_detail::ReadAt(const CSqlite& db, int column, std::uint8_t& field) {
  field = static_cast<std::uint8_t>(db.GetIntAt(column));
}

void column_detail::ReadAt(const CSqlite& db, int column, double& field) {
  field = db.GetDoubleAt(column);
}

void column_detail::ReadAt(const CSqlite& db, int column, QString& field) {
  field = db.GetTextAt(column);
}
