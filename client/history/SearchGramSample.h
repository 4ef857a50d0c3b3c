#pragma once
// How many of a chat log's newest messages hold each pair of characters, from a sample of the
// newest rows kept per log and read again as the log grows. An estimate only: it chooses which
// pairs a long search asks the search index for (the rarest, whose lists are shortest), never
// what a search finds, since such a search always confirms its rows with LIKE. The sample
// belongs to the signed-in user's main database; another database's sample is not used.
// Thread-safe.

#include <QString>

#include <optional>

class CSqlite;

namespace SearchGramSample {

// Reads the sample of the log ("singlelog" or "multilogatt") of the database db has open
// (path) when there is none for it or the log has changed by more than a quarter of the sample
// since; false when the database could not be read (logged; the old sample is dropped).
bool Refresh(CSqlite& db, const QString& path, const QString& table);
// The sampled rows of the log of the signed-in user's main database that hold the pair, as
// SearchGrams writes it; nothing without a sample.
std::optional<int> RowsWith(const QString& table, const QString& gram);
// The number of rows sampled; nothing without a sample.
std::optional<int> SampledRows(const QString& table);

}  // namespace SearchGramSample
