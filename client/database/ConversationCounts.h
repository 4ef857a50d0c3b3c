#pragma once
// The number of messages of every conversation of the chat logs, kept beside them so that a
// conversation's count is read in a few index steps however long it is. singlelog_counts holds
// one row per (sender, recver, chat_type) that the log holds, with its number of rows n;
// multilogatt_counts one per multilog_id. Every condition by which the history counts a
// conversation without a time span or a search reads only these columns (and the visitor
// table), so summing n over the rows that meet it gives the count of the log's rows that meet
// it. Values compare with IS, so a NULL in a column is a value of its own, as GROUP BY takes it.
//
// Triggers keep the counts current for every writer; a connection that turns its triggers off
// for a batch of inserts (the search index's bulk writers) counts that batch itself with
// CountAddedRows before its transaction commits.

#include <QString>

#include <cstdint>

class CSqlite;

// The counts table beside a log ("singlelog" or "multilogatt").
QString ConversationCountsTable(const QString& log);

// Creates what is missing on the main database: for a log without its counts table, the
// table, its rows counted from the log and its triggers, in one transaction. False when a
// statement failed (logged; the log is then counted from its rows).
bool EnsureConversationCounts(CSqlite& db);

// Whether the database keeps the log's counts.
bool HasConversationCounts(CSqlite& db, const QString& log);

// Adds the log's rows with ids from first to last, written while the connection's triggers
// were off, to the counts; inside the writer's transaction. False when a statement failed
// (logged).
bool CountAddedRows(CSqlite& db, const QString& log, std::int64_t first, std::int64_t last);
