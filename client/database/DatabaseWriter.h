#pragma once
// A thread that writes to one database file on a connection of its own, so that a thread that
// produces many rows at once (the user-interface thread through a burst of received messages)
// only hands them over and goes on. The producing thread gathers its writes between BeginBatch
// and EndBatch; each batch runs in one transaction on the writer's connection (batches that wait
// together share one), batches in the order they were handed over and the writes of a batch in
// the order they were posted. A write posted while the calling thread gathers nothing is a batch
// of its own.
//
// A write logs why it failed (a statement that fails changes nothing and the batch goes on).
// A batch whose transaction cannot begin or commit, or that a failed write lost (the engine
// rolled it all back), because another connection or process holds the file locked beyond the
// connection's busy timeout is written again, whole, after a pause, until it is written (the
// first such failure logged with its cause); one that fails otherwise is rolled back. Then, on
// the writer's thread, every write's failed callback runs (rolled back), or the committed
// callback of each write that did not fail on its own and the failed one of each that did.
// With the search index deferred (the main database), each batch runs inside a
// SearchIndexDeferral and the waiting rows are recounted after its commit.
//
// Drain waits until everything handed over is written, after handing over what the calling
// thread gathers (it goes on gathering). CSqlite drains a shared file's writer before any other
// connection opens the file, so a reader always sees the rows written before it. The destructor
// drains and stops the thread: a writer goes before the program quits or the user signs off, and
// nothing handed to it is lost (but a batch whose file stays locked through a few more attempts
// then, which is rolled back and logged).

#include <QString>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CSqlite;

class DatabaseWriter {
 public:
  struct Write {
    // Runs on the writer's connection inside the batch's transaction; false when it failed (it
    // logs why).
    std::function<bool(CSqlite&)> write;
    // Run on the writer's thread when the batch's changes were rolled back, or committed.
    std::function<void()> failed;
    std::function<void()> committed;
  };
  enum class SearchIndex { Kept, Deferred };

  DatabaseWriter(QString path, SearchIndex index);
  ~DatabaseWriter();
  DatabaseWriter(const DatabaseWriter&) = delete;
  DatabaseWriter& operator=(const DatabaseWriter&) = delete;

  const QString& Path() const { return m_path; }
  // The calling thread gathers its posts into one batch until EndBatch hands it over. One
  // thread gathers at a time: a thread that begins hands over what another one gathered.
  void BeginBatch();
  void EndBatch();
  // Whether the calling thread gathers a batch now.
  bool Gathering() const;
  void Post(Write write);
  // Hands over what the calling thread gathers and waits until everything handed over is
  // written. Returns at once on the writer's own thread.
  void Drain();
  // Nothing handed over waits or is being written, and nothing is gathered.
  bool Idle() const;
  // The transactions rolled back (or not begun) so far.
  std::size_t RolledBack() const;
  // The batches written again so far because the file was locked.
  std::size_t WrittenAgain() const;

 private:
  void Run();
  enum class Attempt { Committed, RolledBack, Locked };
  // Runs writes in one transaction on the connection (until one of them loses it), then their
  // callbacks; a batch that met the file locked is written again.
  void WriteBatch(CSqlite& db, const std::vector<Write>& batch);
  // One attempt at the batch's transaction: which writes failed on their own, and the engine's
  // code of the failure that rolled it back.
  Attempt TryBatch(CSqlite& db, const std::vector<Write>& batch, std::vector<bool>& failedAlone,
                   int& cause);
  // Pauses before the next attempt of this count; false once the stopping writer gives up.
  bool WaitToWriteAgain(int attempts);
  // Hands the gathered writes over; the lock held.
  void HandOverLocked();

  const QString m_path;
  const SearchIndex m_index;
  // The writer's connection; only its thread uses it once it runs.
  std::unique_ptr<CSqlite> m_db;
  int m_opened = -1;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_written;
  std::vector<std::vector<Write>> m_waiting;
  std::vector<Write> m_gathered;
  std::thread::id m_gatherer;
  bool m_writing = false;
  bool m_stop = false;
  std::size_t m_rolledBack = 0;
  std::size_t m_writtenAgain = 0;
  std::thread m_thread;
};
