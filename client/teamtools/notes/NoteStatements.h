#pragma once
// Every statement the notes code runs on the note table of note.db. Each function opens the
// file, runs its statements with every value bound and closes it again; nothing keeps note.db
// open. A failed open or statement is logged (with the database's text, or the disk-full text
// for a full disk) and reported through the result, never taken for success.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "NoteRecord.h"

class CSqlite;

// "<user folder>/note.db" of the signed-in user.
QString NoteDatabasePath();

// A new plain note or reminder (type, alarmtime, context, notetime, mode); its id is the
// database's. False when nothing was written.
bool InsertNote(const QString& path, const NoteRecord& note);
// The note's type, alarmtime, context, notetime and mode, by its id.
bool UpdateNote(const QString& path, const NoteRecord& note);

// Whether a note still exists; a failed look-up is not taken for a missing note.
enum class NoteLookup { kFound, kMissing, kFailed };
NoteLookup LookUpNote(const QString& path, std::int32_t id);

// A follow-up of the reminder pid, due at alarmtime.
bool InsertFollowUp(const QString& path, const QString& alarmtime, const QString& context,
                    const QString& notetime, std::int32_t pid);
// Moves a row (a follow-up, or a repeating reminder) to a new time.
bool MoveNoteAlarm(const QString& path, std::int32_t id, const QString& alarmtime);
// Deletes the notes and, in the same transaction, the follow-ups of each, so that a snoozed
// reminder of a deleted note never comes back. False, with nothing deleted, on a failure.
bool DeleteNotes(const QString& path, const std::vector<std::int32_t>& ids);
// The reminder (type 1, not a follow-up) with the id; nothing when there is none or the
// look-up failed.
std::optional<NoteRecord> ReadReminder(const QString& path, std::int32_t id);

// The lists of the notes window, each in its order, on an open connection; false when the
// query failed (logged).
bool ReadRepeatingReminders(CSqlite& db, std::vector<NoteRecord>& rows);
bool ReadReminders(CSqlite& db, std::vector<NoteRecord>& rows);
bool ReadPlainNotes(CSqlite& db, std::vector<NoteRecord>& rows);
bool ReadFollowUps(CSqlite& db, std::vector<NoteRecord>& rows);
// Runs every (id, alarmtime) move, or every deletion, in one transaction on an open
// connection; false when any of them failed (then none is kept).
bool MoveNoteAlarms(CSqlite& db, const std::vector<std::pair<std::int32_t, QString>>& moves);
bool DeleteNoteRows(CSqlite& db, const std::vector<std::int32_t>& ids);
