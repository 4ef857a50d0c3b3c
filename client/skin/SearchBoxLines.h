#pragma once
// The clipboard texts of the main window's search box. A selection is a row of pieces, typed
// text and entries (a person's id and the name shown). Copy writes the plain names, one a line,
// and the same lines with each entry as "<id>N<txt>name" in the box's own type, so that a
// paste turns them back into entries; paste reads either form.

#include <QString>

#include <cstdint>
#include <vector>

// One piece of a selection or one line read back.
struct SearchBoxPiece {
  bool entry = false;
  std::int32_t id = 0;
  QString text;  // the typed text, or the entry's name
  bool operator==(const SearchBoxPiece&) const = default;
};

// The MIME type of the lines with entries.
inline const QString kSearchBoxEntriesMime =
    QStringLiteral("application/x-vantorixq-search-entries");

// The pieces' names and texts split at every ";", trimmed, each non-empty one followed by a
// line feed.
QString SearchBoxPlainLines(const std::vector<SearchBoxPiece>& pieces);
// The same lines with each entry written as "<id>N<txt>name".
QString SearchBoxEntryLines(const std::vector<SearchBoxPiece>& pieces);
// The lines of a clipboard text: "<id>N<txt>name" is an entry (N a decimal id from 1 to
// 2147483647), any other line text. Lines end with a line feed (a carriage return before it
// is dropped); the rest after the last one counts when it is not blank.
std::vector<SearchBoxPiece> ReadSearchBoxLines(const QString& text);
