#pragma once
// How many of a chat log's newest messages hold a piece of text (ASCII letters in either case,
// as LIKE compares), from a sample of the newest rows kept per log and read again as the log
// grows. An estimate only: it chooses which part of a long search the search index is asked
// for (the rarest, whose candidates are fewest) and whether a long conversation's places are
// read beside the index's candidates (where these are expected to be many), never what a search
// finds, since such a search always confirms its rows with LIKE. The sample belongs to the
// signed-in user's main database; another database's sample is not used. Thread-safe.

#include <QString>

#include <optional>
#include <utility>

class CSqlite;

namespace SearchGramSample {

// The characters of the part of a long search that the index is asked for: two pairs in a
// row.
inline constexpr int kWindowCharacters = 3;

// Reads the sample of the log ("singlelog" or "multilogatt") of the database db has open
// (path) when there is none for it or the log has changed by more than a quarter of the sample
// since; false when the database could not be read (logged; the old sample is dropped).
bool Refresh(CSqlite& db, const QString& path, const QString& table);
// The number of rows sampled of the log of the signed-in user's main database; nothing without
// a sample.
std::optional<int> SampledRows(const QString& table);
// Of the text's runs of that many characters, the one the fewest sampled rows hold (the first
// of equals), with that number; nothing without a sample or for a shorter text.
std::optional<std::pair<QString, int>> RarestWindow(const QString& table, const QString& text,
                                                    int characters = kWindowCharacters);

// How many of the sampled rows of the log hold the text; nothing without a sample.
std::optional<int> RowsHolding(const QString& table, const QString& text);

}  // namespace SearchGramSample
