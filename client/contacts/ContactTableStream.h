#pragma once
// The rows of an organisation tree that arrives in parts, written to the contact table as they
// come, on a worker thread with a connection of its own: one transaction, begun with the rows
// that wait for the tree (the contact list before it), each batch of tree rows written when it
// is taken, committed once the last rows are written, and the store's records then built as
// ContactTableWrite.h builds them, when the write asks for them. The table then holds what the rows
// written one after the other in arrival order would leave: a waiting row is written with the first
// tree rows of its contact, or at the end when the tree has none. Nothing is committed before the
// last rows: a tree that is cut off is rolled back whole and its waiting rows are handed back to be
// written alone; a write that fails hands back every row, unwritten. A tree whose parts pause gives
// up its transaction, so that other writers of the database do not wait for the rest: its rows are
// then held, and all of them, those that waited first, written at once with the last rows, as a
// whole tree is (ContactTableWrite.h).
//
// The window thread takes the rows; Run, on the worker, writes them and hands the write over
// (written, failed or cut) once, then copies the journal into the file.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "ContactRecords.h"
#include "ContactTableWrite.h"

class CContactTableStream {
 public:
  using HandOver = std::function<void(ContactTableWrite)>;

  // The write's settings and the rows that wait for the tree (write.batches).
  explicit CContactTableStream(ContactTableWrite write);
  CContactTableStream(const CContactTableStream&) = delete;
  CContactTableStream& operator=(const CContactTableStream&) = delete;

  // The tree's rows in arrival order; Finish takes the last ones, Cut voids the tree. Nothing is
  // taken after Finish or Cut. Window thread.
  void Add(std::vector<ContactUpdateRecord> rows);
  void Finish(std::vector<ContactUpdateRecord> rows);
  void Cut();
  // The parts paused: the transaction is rolled back and every row held. Once.
  void Pause();
  // The rows taken so far, those that waited included. Window thread.
  std::size_t TakenRows() const { return m_takenRows; }
  // The transaction was given up after a pause: the rows are held, none written. Any thread.
  bool Held() const { return m_held; }

  // The worker: until the tree is finished or cut. Once.
  void Run(const HandOver& handOver);

 private:
  enum class Step { kRows, kPause, kLast, kCut };
  struct Job {
    Step step;
    std::vector<ContactUpdateRecord> rows;
  };
  void Post(Step step, std::vector<ContactUpdateRecord> rows);
  Job NextJob();

  std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<Job> m_jobs;     // guarded by m_mutex
  ContactTableWrite m_write;  // the worker's from Run on
  std::size_t m_takenRows = 0;
  bool m_ended = false;   // Finish or Cut was called
  bool m_paused = false;  // Pause was called
  std::atomic<bool> m_held{false};
};
