/*
 * Keeps the newest texts of each chat log in memory and estimates from them how common a piece of
 * text is. Refresh reads a sample from the database and swaps it in; the lookups reach it through
 * Current and count the rows that hold the text. One mutex guards the samples and the remembered
 * answers inside them, so lookups may come from several threads. Without a Refresh for the
 * signed-in user's database they return nothing.
 */
#include "SearchGramSample.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "StatementSupport.h"

namespace SearchGramSample {
namespace {

constexpr int kSampleRows = 2000;
// A message is sampled by its first characters only.
constexpr int kSampledCharacters = 1000;
// The texts whose rarest windows a sample remembers: a search asks for its window from each of
// its statements.
constexpr std::size_t kRememberedTexts = 16;

// The remembered answers live inside the sample they were counted from, so replacing the sample
// drops them with it.
struct Sample {
  QString path;
  std::int64_t newestId = 0;
  std::vector<QString> texts;  // ASCII letters in lower case
  // The rarest run of each text asked for, by its length and the text.
  std::map<std::pair<int, QString>, std::optional<std::pair<QString, int>>> rarest;
  // The sampled rows that hold each text asked for, by text.
  std::map<QString, int> holding;
};

std::mutex& Lock() {
  static std::mutex mutex;
  return mutex;
}

std::map<QString, Sample>& Samples() {
  static std::map<QString, Sample> samples;
  return samples;
}

// The sample of the log when it belongs to the signed-in user's main database; under the lock.
Sample* Current(const QString& table) {
  // The pointer returned below is good only while the caller holds the lock: a later Refresh may
  // replace or erase the sample.
  const auto found = Samples().find(table);
  if (found == Samples().end() || found->second.path != MainDatabasePath()) return nullptr;
  return &found->second;
}

// Only A to Z change, by 32 ("A" 65 to "a" 97); other letters keep their case, as in SQLite's own
// LIKE.
QString Folded(QString text) {
  for (QChar& c : text)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return text;
}

// Counts rows, not occurrences: a text that holds the piece three times adds 1. The sample's texts
// are folded already, so only the piece is folded here.
int CountRows(const Sample& sample, const QString& piece) {
  const QString folded = Folded(piece);
  int rows = 0;
  for (const QString& text : sample.texts)
    rows += text.contains(folded) ? 1 : 0;
  return rows;
}

}  // namespace

// The database is read without the lock, which is taken only to compare and to swap, so lookups
// need not wait for the queries.
bool Refresh(CSqlite& db, const QString& path, const QString& table) {
  std::optional<std::int64_t> newest;
  // An empty log gives 0 through ifnull, so newest stays unset only when the read failed.
  if (RunQuery(db, QStringLiteral("SELECT ifnull(max(id),0) FROM %1").arg(table)) &&
      db.NextRow() == 0)
    newest = db.GetInt64At(0);
  db.Finalize();
  {
    const std::lock_guard lock(Lock());
    if (!newest) {
      Samples().erase(table);
      return false;
    }
    const auto found = Samples().find(table);
    // A quarter of 2000 is 500: a sample taken at id 10000 still serves at 10500 and is read again
    // at 10501. The absolute value also catches a newest id that has dropped after deletions.
    if (found != Samples().end() && found->second.path == path &&
        std::abs(*newest - found->second.newestId) <= kSampleRows / 4)
      return true;
  }
  Sample sample{path, *newest, {}, {}, {}};
  if (!RunQuery(db, QStringLiteral("SELECT content FROM %1 ORDER BY id DESC LIMIT ?").arg(table),
                {kSampleRows})) {
    const std::lock_guard lock(Lock());
    Samples().erase(table);
    return false;
  }
  while (db.NextRow() == 0)
    sample.texts.push_back(Folded(db.GetTextAt(0).left(kSampledCharacters)));
  db.Finalize();
  const std::lock_guard lock(Lock());
  // There is one sample per table name, so a Refresh for another path takes the place of the
  // former database's sample.
  Samples()[table] = std::move(sample);
  return true;
}

std::optional<int> SampledRows(const QString& table) {
  const std::lock_guard lock(Lock());
  const Sample* sample = Current(table);
  if (!sample) return std::nullopt;
  // At most 2000, and fewer for a shorter log. It gives the other counts their scale: 50 rows of
  // 2000 is one message in 40.
  return static_cast<int>(sample->texts.size());
}

std::optional<std::pair<QString, int>> RarestWindow(const QString& table, const QString& text,
                                                    int characters) {
  // Windows are cut by code point, so a character stored as a surrogate pair is never split.
  const QList<uint> points = text.toUcs4();
  if (characters < 1 || points.size() < characters) return std::nullopt;
  const std::lock_guard lock(Lock());
  Sample* sample = Current(table);
  if (!sample) return std::nullopt;
  // The length belongs to the key because the same text has other windows at another length.
  const std::pair<int, QString> key(characters, text);
  if (const auto found = sample->rarest.find(key); found != sample->rarest.end())
    return found->second;
  std::optional<std::pair<QString, int>> rarest;
  // "abcd" with 3 characters gives "abc" and "bcd"; if 40 and 7 rows hold them, the answer is
  // "bcd" with 7. Each window scans the whole sample, which is why the answer is remembered.
  for (qsizetype i = 0; i + characters <= points.size(); ++i) {
    const QString window = QString::fromUcs4(
        reinterpret_cast<const char32_t*>(points.constData() + i), characters);
    const int rows = CountRows(*sample, window);
    // The strict comparison keeps the earlier window when two are equally rare.
    if (!rarest || rows < rarest->second) rarest.emplace(window, rows);
  }
  // At 16 remembered answers the map is emptied whole before the next goes in, which bounds its
  // size without tracking age.
  if (sample->rarest.size() >= kRememberedTexts) sample->rarest.clear();
  sample->rarest.emplace(key, rarest);
  return rarest;
}

std::optional<int> RowsHolding(const QString& table, const QString& text) {
  const std::lock_guard lock(Lock());
  Sample* sample = Current(table);
  if (!sample) return std::nullopt;
  // The text is looked up as given, so "Ab" and "ab" are counted separately, with equal results.
  if (const auto found = sample->holding.find(text); found != sample->holding.end())
    return found->second;
  const int rows = CountRows(*sample, text);
  if (sample->holding.size() >= kRememberedTexts) sample->holding.clear();
  sample->holding.emplace(text, rows);
  return rows;
}

}  // namespace SearchGramSample
