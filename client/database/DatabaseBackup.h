#pragma once
// The daily healthy copy of each per-user database: <folder>/dbbackup/<file name>.
//
// CSqlite::Open calls BackupDatabaseIfDue with its path before anything else. The first sight
// of a path in a process schedules its first check 360 seconds later; after that a check is
// due 86,400 seconds after the previous one. A due check opens the file and runs
// PRAGMA quick_check; only a file that passes, and that lies under <data folder>/kivuser, is
// copied, with the engine's backup interface into a temporary file that then replaces the
// previous copy. A damaged file therefore never overwrites the good copy.

#include <QString>

#include <cstdint>
#include <functional>

// True when a check ran and found the file healthy.
bool BackupDatabaseIfDue(const QString& path);

// The clock of the schedule, seconds since 1970; an empty function restores the real clock.
void SetBackupClock(std::function<std::int64_t()> clock);
// Forgets every scheduled path (as at process start).
void ResetBackupSchedule();
