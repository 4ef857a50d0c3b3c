#pragma once
// The broadcast log (table broadcastlog of the main database) as the broadcast window writes
// and its readers read it: a row with a formatted body holds the plain text in style and the
// RTF in content; a row without one holds the plain-text style "0,0,0,0,200,0,宋体" and the
// plain text in content. Partner is the receivers' ids joined by "," (the refusal notice's own
// text for a refusal). Every value is bound. UI thread.

#include <QString>

#include <cstdint>

// The style of a row without a formatted body.
inline constexpr char16_t kPlainBroadcastLogStyle[] = u"0,0,0,0,200,0,宋体";

struct BroadcastLogText {
  QString plain;
  QString rtf;  // empty: the row has no formatted body
};

// Writes one row; time is stored as its low 32 bits. False, with the database's log line, when
// nothing was written.
bool StoreBroadcastRow(std::int32_t sender, const QString& partner, const BroadcastLogText& text,
                       std::int64_t time);
// The texts of a row read back by the convention above.
BroadcastLogText ReadBroadcastRow(const QString& style, const QString& content);
