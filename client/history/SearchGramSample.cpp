#include "SearchGramSample.h"

#include <QHash>
#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

#include "HistorySearchIndex.h"
#include "StatementSupport.h"

namespace SearchGramSample {
namespace {

constexpr int kSampleRows = 2000;
// A message's pairs are sampled from its first characters only.
constexpr int kSampledCharacters = 1000;

struct Sample {
  QString path;
  std::int64_t newestId = 0;
  int rows = 0;
  QHash<QString, int> rowsWith;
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
const Sample* Current(const QString& table) {
  const auto found = Samples().find(table);
  if (found == Samples().end() || found->second.path != MainDatabasePath()) return nullptr;
  return &found->second;
}

}  // namespace

bool Refresh(CSqlite& db, const QString& path, const QString& table) {
  std::optional<std::int64_t> newest;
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
    if (found != Samples().end() && found->second.path == path &&
        std::abs(*newest - found->second.newestId) <= kSampleRows / 4)
      return true;
  }
  Sample sample{path, *newest, 0, {}};
  if (!RunQuery(db, QStringLiteral("SELECT content FROM %1 ORDER BY id DESC LIMIT ?").arg(table),
                {kSampleRows})) {
    const std::lock_guard lock(Lock());
    Samples().erase(table);
    return false;
  }
  while (db.NextRow() == 0) {
    ++sample.rows;
    const QString grams = SearchGrams(db.GetTextAt(0).left(kSampledCharacters));
    QSet<QStringView> seen;
    for (const QStringView gram : QStringView(grams).split(u' ', Qt::SkipEmptyParts))
      if (!seen.contains(gram)) {
        seen.insert(gram);
        ++sample.rowsWith[gram.toString()];
      }
  }
  db.Finalize();
  const std::lock_guard lock(Lock());
  Samples()[table] = std::move(sample);
  return true;
}

std::optional<int> RowsWith(const QString& table, const QString& gram) {
  const std::lock_guard lock(Lock());
  const Sample* sample = Current(table);
  if (!sample) return std::nullopt;
  return sample->rowsWith.value(gram, 0);
}

std::optional<int> SampledRows(const QString& table) {
  const std::lock_guard lock(Lock());
  const Sample* sample = Current(table);
  if (!sample) return std::nullopt;
  return sample->rows;
}

}  // namespace SearchGramSample
