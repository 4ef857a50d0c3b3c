#pragma once
// Copies of a write-ahead journal into its database file (checkpoints), one at a time per file
// within the process.
//
// The engine lets one connection at a time copy a file's journal and answers any other that
// tries meanwhile with SQLITE_BUSY ("database is locked") at once: its busy handler is not
// asked. Several connections of the program write the two shared files (the shared handle,
// the writer threads, the contact list's worker), so their checkpoints meet. Every connection
// the layer opens checkpoints through here instead of the engine's automatic checkpoint: after
// a commit that leaves the journal at the engine's automatic point (1,000 pages) or above, a
// checkpoint runs unless one of the same file is running already (that one, or the next
// commit's, copies the pages); a checkpoint asked for with CheckpointWal waits until a running
// one of the same file has ended, so that it does not fail for meeting it.

struct sqlite3;

// Replaces the engine's automatic checkpoint of the connection by the one above.
void InstallWalCheckpoints(sqlite3* db);

// Copies the main database's journal of the connection into its file without waiting for its
// readers or writers (a passive checkpoint), once any checkpoint of the same file running in
// the process has ended. The engine's code; SQLITE_OK for a file without a write-ahead journal.
int CheckpointWal(sqlite3* db);

// How many threads wait in CheckpointWal for another checkpoint of their file now.
int ThreadsWaitingForCheckpoints();

// A writer that commits many transactions one after the other (the history import) copies the
// journal itself while this lives: the commits of every other connection of the file, the
// shared handle's among them, then run no checkpoint, so that the user-interface thread's next
// write never copies the pages the writer left. The writer copies it before each of its
// transactions once its last commit left the given number of pages (CopyIfDue), what the others
// wrote meanwhile included, so that the transaction starts the journal afresh and the journal
// does not grow. The connection's commits are counted from here on; the automatic checkpoint is
// put back at the end, and what the last commits left copied. On the writer's thread, for a
// connection of its own.
class WalCheckpointTurn {
 public:
  WalCheckpointTurn(sqlite3* db, int pages);
  ~WalCheckpointTurn();
  WalCheckpointTurn(const WalCheckpointTurn&) = delete;
  WalCheckpointTurn& operator=(const WalCheckpointTurn&) = delete;

  // Copies the journal (CheckpointWal) once the connection's last commit left the number of
  // pages in it. The engine's code; SQLITE_OK when nothing was copied.
  int CopyIfDue();

 private:
  static int CountPages(void* turn, sqlite3* db, const char* schema, int pages);

  sqlite3* m_db;
  int m_threshold;
  int m_pages = 0;
};
