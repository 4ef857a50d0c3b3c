/*
 * Runs one count on its own thread and hands the result to the receiver's thread. Two flags stop
 * it: m_cancelled ends the waiting and reading on the worker, and m_live, touched on the
 * receiver's thread, drops a result already queued.
 */
#include "SearchCount.h"

#include <condition_variable>
#include <mutex>

#include <sqlcipher/sqlite3.h>

#include "MsgDB.h"
#include "Sqlite.h"

namespace {

struct Hold {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
};

Hold& Counts() {
  static Hold hold;
  return hold;
}

}  // namespace

SearchCount::SearchCount(const CMsgDB& reader, const HistoryQuery& query, QObject* receiver,
                         Done done)
    : m_receiver(receiver), m_done(std::move(done)) {
  // The query is copied into the thread, the reader is only referred to.
  m_thread = std::thread([this, &reader, query] { Run(reader, query); });
}

SearchCount::~SearchCount() {
  Cancel();
}

void SearchCount::HoldCounts(bool hold) {
  Hold& counts = Counts();
  {
    const std::lock_guard lock(counts.mutex);
    counts.held = hold;
  }
  counts.changed.notify_all();
}

void SearchCount::Cancel() {
  *m_live = false;
  // Set before the lock is taken below: a waiting count then either sees the flag in its test or
  // is already asleep when notified, so the wake-up is not lost.
  m_cancelled = true;
  {
    // Wakes a count waiting while counts are held.
    const std::lock_guard lock(Counts().mutex);
  }
  Counts().changed.notify_all();
  // The test lets the destructor call Cancel again after an explicit one.
  if (m_thread.joinable()) m_thread.join();
}

void SearchCount::Run(const CMsgDB& reader, HistoryQuery query) {
  {
    Hold& counts = Counts();
    std::unique_lock lock(counts.mutex);
    counts.changed.wait(lock, [&] { return !counts.held || m_cancelled; });
  }
  if (m_cancelled) return;
  // SQLite calls the handler about every 1000 steps of its virtual machine; a result of 1
  // interrupts the statement.
  std::optional<ConversationLog::Counted> counted =
      reader.CountOnOwnConnection(query, [this](CSqlite* connection) {
        // Every statement of the count stops soon after a cancel.
        if (connection)
          sqlite3_progress_handler(
              connection->Handle(), 1000,
              [](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; },
              &m_cancelled);
      });
  if (m_cancelled) return;
  // The call holds copies of live and done and not this, since the SearchCount may be gone when it
  // runs.
  QMetaObject::invokeMethod(
      m_receiver,
      [live = m_live, done = m_done, counted = std::move(counted)] {
        if (*live) done(counted);
      },
      Qt::QueuedConnection);
}
