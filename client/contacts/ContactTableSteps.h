#pragma once
// The steps of a contact-table write that both the write of rows arriving at once
// (ContactTableWrite.h) and the write of a tree taken as its parts come (ContactTableStream.h)
// take: a merged row written, the stored rows read, the store's records built from them.

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ContactInfo.h"
#include "ContactRecords.h"
#include "ContactRowMerge.h"
#include "ContactTableWrite.h"
#include "WalCheckpoint.h"

class CSqlite;

// Fills the record as the contact table's reader would once the merged write was written over
// the stored row the record holds (if any), sharing the row's texts; equal domains share one
// string through domains.
void ApplyWrite(const MergedContactWrite& merged, int builtInAvatars,
                QHash<QString, QString>& domains, ContactInfo& info);

// Logs a failed statement by its template (no values, no contact data) and the engine's error.
void LogStatementFailure(const QString& sql, CSqlite& db);

// Writes one merged row with the statement its case needs (an insert, or an update with or
// without the structure); sql is the statement used. The engine's code.
int WriteMergedRow(CSqlite& db, const MergedContactWrite& write, const QString*& sql);

// Every stored row, whatever its type, in id order; false when the table could not be read.
bool ReadEveryRow(CSqlite& db, int builtInAvatars, std::vector<ContactInfo>& rows);

// The persons and departments the table holds after the write, in id order, from the rows
// stored before it (consumed; in id order) and the merged writes (in id order).
// Fills write.persons and write.departments, with write.builtInAvatars.
void BuildRecords(std::vector<ContactInfo>& stored, const std::vector<MergedContactWrite>& writes,
                  ContactTableWrite& write);

// Frees the texts of the rows that no merged write refers to, and whole batches none of whose
// rows are referred to, before the records are made.
void ReleaseUnreferencedRows(std::vector<std::vector<ContactUpdateRecord>>& batches,
                             const std::vector<MergedContactWrite>& writes);

// Opens the main database on a connection of its own whose commits leave their pages in the
// write-ahead journal until HandOverWrite copies them; false (logged) when it could not open.
// Until then `copying` holds the journal's copy for the writer: the commits of the other
// connections of the file (the user-interface thread's writes) copy none of its pages
// (WalCheckpointTurn). It goes before the connection closes.
bool OpenContactWriter(CSqlite& db, const QString& path, std::optional<WalCheckpointTurn>& copying);

// Hands the write over, its rows freed first when written (the records share what they keep
// of them); then, when written, copies the journal's pages into the file, after any other
// checkpoint of the file has ended (WalCheckpoint.h), and gives the copying back.
void HandOverWrite(CSqlite& db, ContactTableWrite write,
                   const std::function<void(ContactTableWrite)>& handOver,
                   std::optional<WalCheckpointTurn>& copying);
