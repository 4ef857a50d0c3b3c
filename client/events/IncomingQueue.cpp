#include "IncomingQueue.h"

#include <QElapsedTimer>
#include <QStringList>

#include <optional>
#include <vector>

#include "Log.h"
#include "ReceivedIds.h"
#include "ReceivedMessage.h"
#include "SearchIndexDeferral.h"
#include "SharedTransactions.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "UiThread.h"
#include "UserFolders.h"

namespace {

// Rows of the chat logs wait for the search index.
bool IndexRowsWaiting() {
  return WaitingRowCount(QStringLiteral("singlelog")) +
             WaitingRowCount(QStringLiteral("multilogatt")) >
         0;
}

}  // namespace

CIncomingQueue::CIncomingQueue(std::function<bool(std::unique_ptr<ReceivedMessage>)> present,
                               std::function<void()> playSound)
    : m_present(std::move(present)), m_playSound(std::move(playSound)) {}

CIncomingQueue::~CIncomingQueue() {
  Finish();
}

void CIncomingQueue::SetSliceHooks(std::function<void()> begin, std::function<void()> end) {
  m_beginSlice = std::move(begin);
  m_endSlice = std::move(end);
}

void CIncomingQueue::QueueMessage(std::unique_ptr<ReceivedMessage> message) {
  PQ_ASSERT_UI_THREAD();
  if (!message) return;
  m_waiting.push_back({std::move(message), {}});
  ScheduleSlice();
}

void CIncomingQueue::RunInOrder(QueuedEvent event) {
  PQ_ASSERT_UI_THREAD();
  if (!event) return;
  if (Idle()) {
    event();
    return;
  }
  m_waiting.push_back({nullptr, std::move(event)});
  ScheduleSlice();
}

void CIncomingQueue::QueueEvent(QueuedEvent event) {
  PQ_ASSERT_UI_THREAD();
  if (!event) return;
  m_waiting.push_back({nullptr, std::move(event)});
  ScheduleSlice();
}

void CIncomingQueue::Finish() {
  // A slice that is running (this is called from inside it) finishes what it holds itself.
  while (!m_waiting.empty() && !m_running)
    RunSlice(true);
}

void CIncomingQueue::ScheduleSlice() {
  if (m_scheduled || (m_waiting.empty() && !IndexRowsWaiting())) return;
  m_scheduled = true;
  // Posted: it runs after what the event loop already holds (input, paints, other messages).
  QMetaObject::invokeMethod(
      &m_context,
      [this] {
        m_scheduled = false;
        RunSlice(false);
      },
      Qt::QueuedConnection);
}

void CIncomingQueue::RunSlice(bool toTheEnd) {
  // A nested event loop inside a slice (a window made modal by what it shows) must not start
  // another one in the middle of it: the running slice goes on with what waits.
  if (m_running) return;
  if (m_waiting.empty()) {
    if (!toTheEnd && RunIndexSlice()) ScheduleSlice();
    return;
  }
  m_running = true;
  ++m_slices;
  // Threads waiting for the shared database handles have their turn before the slice holds
  // them.
  CSqlite::LetWaitersFirst();
  bool sound = false;
  std::vector<Presented> presented;
  QStringList notStored;
  {
    const QString mainPath = MainDatabasePath();
    SharedTransactions transactions{mainPath, UserFolders::MsgboxDbPath()};
    // The main database's shared handle, inside the slice's transaction.
    CSqlite main;
    const bool batched = transactions.Holds(mainPath) && main.Open(mainPath) == 0 && main.InBatch();
    std::optional<SearchIndexDeferral> deferral;
    if (batched) deferral.emplace(main);
    if (m_beginSlice) m_beginSlice();
    QElapsedTimer timer;
    timer.start();
    do {
      Entry entry = std::move(m_waiting.front());
      m_waiting.pop_front();
      if (entry.message) {
        const ReceivedMessage& message = *entry.message;
        presented.push_back({message.kind, message.sender, message.time,
                             MessageIdFromBytes(message.messageId.data())});
        sound = m_present(std::move(entry.message)) || sound;
      } else {
        entry.event();
      }
    } while (!m_waiting.empty() && (toTheEnd || timer.elapsed() < kSliceMs));
    if (m_endSlice) m_endSlice();
    if (deferral) (void)deferral->Finish();
    notStored = transactions.Commit();
    // The rows left for the index, as kept or rolled back with the slice.
    if (batched) RecountWaitingRows(main);
  }
  m_running = false;
  for (const QString& path : notStored) {
    for (const Presented& message : presented) {
      LogError(__FILE__, __LINE__,
               u"received message %lld (kind %d) from %s at %u not stored in %s\r\n", message.id,
               message.kind, message.sender, message.time, path);
    }
  }
  if (sound) m_playSound();
  if (!toTheEnd) ScheduleSlice();
}

bool CIncomingQueue::RunIndexSlice() {
  if (!IndexRowsWaiting()) return false;
  CSqlite::LetWaitersFirst();
  bool more = false;
  {
    const QString mainPath = MainDatabasePath();
    SharedTransactions transaction{mainPath};
    CSqlite main;
    if (!transaction.Holds(mainPath) || main.Open(mainPath) != 0) return false;
    QElapsedTimer timer;
    timer.start();
    do {
      more = IndexWaitingRows(main, kIndexStep);
    } while (more && timer.elapsed() < kSliceMs);
    const bool committed = transaction.Commit().isEmpty();
    RecountWaitingRows(main);
    // A step that failed is not repeated at once: the rows wait for the next message.
    more = more && committed;
  }
  return more && IndexRowsWaiting();
}
