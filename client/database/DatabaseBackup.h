#pragma once
// The daily healthy copy of each per-user database: <folder>/dbbackup/<file name>.
//
// CSqlite::Open calls BackupDatabaseIfDue with its path before anything else. The first sight
// of a path in a process schedules its first check 360 seconds later; after that a check is
// due 86,400 seconds after the previous one. A due check runs on the process's backup worker,
// so the open never waits for it: the worker opens a connection of its own and runs
// PRAGMA quick_check; only a file that passes, and that lies under <data folder>/kivuser, is
// copied, with the engine's backup interface (which reads the write-ahead journal too) into a
// temporary file that then replaces the previous copy. A damaged file, a failed copy or a copy
// interrupted by StopDatabaseBackups never touches the live file or the previous copy.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

enum class BackupOutcome {
  NotOpened,    // the file could not be opened
  Unhealthy,    // the check failed: nothing copied
  Checked,      // healthy, outside the user folders: nothing to copy
  Copied,       // healthy and copied
  CopyFailed,   // healthy, the copy failed: the previous copy stays
  Interrupted,  // healthy, the copy was stopped: the previous copy stays
};

// Queues the check when it is due; true when one was queued.
bool BackupDatabaseIfDue(const QString& path);

// The check and copy themselves, run on the calling thread; stop is read between copy steps.
BackupOutcome CheckAndCopyDatabase(const QString& path, const std::atomic<bool>& stop);

// Blocks until no check is queued or running.
void WaitForDatabaseBackups();
// Interrupts a running copy, drops queued checks and joins the worker (the quit routine; the
// worker also stops at process exit). A later due check starts it again.
void StopDatabaseBackups();

// The clock of the schedule, seconds since 1970; an empty function restores the real clock.
void SetBackupClock(std::function<std::int64_t()> clock);
// Stops the worker and forgets every scheduled path and hook (as at process start).
void ResetBackupSchedule();

// Hooks for tests, called on the worker: before a check, after it with its outcome, and after
// every copy step that leaves pages to copy (with the worker's stop flag, read right after).
struct BackupHooks {
  std::function<void(const QString& path)> beforeCheck;
  std::function<void(const QString& path, BackupOutcome outcome)> afterCheck;
  std::function<void(const std::atomic<bool>& stop)> afterCopyStep;
};
void SetBackupHooks(BackupHooks hooks);
