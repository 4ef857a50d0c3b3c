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
