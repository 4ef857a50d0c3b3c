#include "IncomingQueue.h"

#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "DatabaseWriter.h"
#include "Log.h"
#include "ReceivedIds.h"
#include "ReceivedMessage.h"
#include "RecentStatements.h"
#include "SearchIndexDeferral.h"
#include "SharedTransactions.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "TimingMarks.h"
#include "UiThread.h"
#include "UserFolders.h"
#include "WriterBatches.h"

namespace {

// Rows of the chat logs wait for the search index.
bool IndexRowsWaiting() {
  return WaitingRowCount(QStringLiteral("singlelog")) +
             WaitingRowCount(QStringLiteral("multilogatt")) >
         0;
}

// A message of the slice: when the writer's batch that holds its rows is rolled back, the log
// says which message was not stored, and notStored is set.
DatabaseWriter::Write NotStoredNote(const QString& path, const ReceivedMessage& message,
                                    std::atomic<bool>& notStored) {
  return {[](CSqlite&) { return true; },
          [path, kind = message.kind, sender = message.sender, time = message.time,
           id = MessageIdFromBytes(message.messageId.data()), &notStored] {
            notStored = true;
            LogError(__FILE__, __LINE__,
                     u"received message %lld (kind %d) from %s at %u not stored in %s\r\n", id,
                     kind, sender, time, path);
          },
          {}};
}

// The last write of a slice: the next sign-in asks for the messages after the newest one the
// slice presented, unless a message of the session was not stored.
DatabaseWriter::Write MissedPointWrite(std::int64_t newest, std::uint32_t time,
                                       const std::atomic<bool>& notStored) {
  return {[newest, time, &notStored](CSqlite& db) {
            return notStored || WriteMissedMessagesPoint(db, newest, time);
          },
          {},
          {}};
}

// Opened once the message box's batch of a slice is committed or rolled back; the main
// database's batch of the slice waits for it before it commits.
class BoxBatchDone {
 public:
  void Open() {
    {
      std::lock_guard lock(m_mutex);
      m_open = true;
    }
    m_opened.notify_all();
  }
  void Wait() {
    std::unique_lock lock(m_mutex);
    m_opened.wait(lock, [this] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_opened;
  bool m_open = false;
};

// The main database's batch of a slice (its stamps, log rows and the point) commits only after
// the message box's batch of it: a kill between the two commits leaves the slice's messages to
// be fetched again at the next sign-in, where the box finds their rows by their ids, and never
// a stamp or a point without the box rows of its message.
void CommitMainAfterBox(DatabaseWriter& main, DatabaseWriter& box) {
  const auto done = std::make_shared<BoxBatchDone>();
  box.Post({[](CSqlite&) { return true; }, [done] { done->Open(); }, [done] { done->Open(); }});
  main.Post({[done](CSqlite&) {
               done->Wait();
               return true;
             },
             {},
             {}});
}

// The main database's writer has written all it was given.
bool MainWriterIdle() {
  const std::shared_ptr<DatabaseWriter> writer = CSqlite::SharedWriter(MainDatabasePath());
  return !writer || writer->Idle();
}

}  // namespace

CIncomingQueue::CIncomingQueue(std::function<bool(std::unique_ptr<ReceivedMessage>)> present,
                               std::function<void()> playSound)
    : m_present(std::move(present)), m_playSound(std::move(playSound)) {}

CIncomingQueue::~CIncomingQueue() {
  Finish();
  // The writer's calls back into this queue are done before it goes.
  if (const std::shared_ptr<DatabaseWriter> writer = CSqlite::SharedWriter(MainDatabasePath()))
    writer->Drain();
}

void CIncomingQueue::SetSliceHooks(std::function<void()> begin, std::function<void()> end) {
  m_beginSlice = std::move(begin);
  m_endSlice = std::move(end);
}

std::int64_t CIncomingQueue::NowMs() const {
  if (m_nowMs) return m_nowMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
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

void CIncomingQueue::BeginCatchUp() {
  QueueEvent([this] { m_catchingUp = true; });
}

void CIncomingQueue::EndCatchUp() {
  QueueEvent([this] {
    m_catchingUp = false;
    m_slicePoint.Raise(m_livePoint);
    m_livePoint = {};
  });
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

DatabaseWriter::Write CIncomingQueue::SliceAfterCommit() {
  return {[](CSqlite&) { return true; },
          {},
          [this] {
            QMetaObject::invokeMethod(
                &m_context, [this] { ScheduleSlice(); }, Qt::QueuedConnection);
          }};
}

void CIncomingQueue::ScheduleSliceAfterWriter() {
  if (const std::shared_ptr<DatabaseWriter> writer = CSqlite::SharedWriter(MainDatabasePath()))
    writer->Post(SliceAfterCommit());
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
  {
    const QString mainPath = MainDatabasePath();
    WriterBatches batches{mainPath, UserFolders::MsgboxDbPath()};
    DatabaseWriter* mainWriter = batches.Writer(mainPath);
    if (m_beginSlice) m_beginSlice();
    const std::int64_t start = NowMs();
    m_slicePoint = {};
    bool event = false;
    do {
      Entry entry = std::move(m_waiting.front());
      m_waiting.pop_front();
      event = !entry.message;
      if (entry.message) {
        const ReceivedMessage& message = *entry.message;
        const MissedPoint reached{MessageIdFromBytes(message.messageId.data()), message.time};
        (m_catchingUp && !message.isCatchUp ? m_livePoint : m_slicePoint).Raise(reached);
        if (mainWriter) mainWriter->Post(NotStoredNote(mainPath, message, m_notStored));
        TimingMarks::Mark("recv.present");
        sound = m_present(std::move(entry.message)) || sound;
        TimingMarks::Mark("recv.presented");
      } else {
        entry.event();
      }
      // An event and the message behind it (its stamp and its rows) go in one slice.
    } while (!m_waiting.empty() &&
             (toTheEnd || NowMs() - start < kSliceMs || (event && m_waiting.front().message)));
    if (m_endSlice) m_endSlice();
    if (DatabaseWriter* boxWriter = batches.Writer(UserFolders::MsgboxDbPath());
        mainWriter && boxWriter)
      CommitMainAfterBox(*mainWriter, *boxWriter);
    if (mainWriter && m_slicePoint.id != 0)
      mainWriter->Post(MissedPointWrite(m_slicePoint.id, m_slicePoint.time, m_notStored));
    // Once the writer committed the slice, the search index catches up with it.
    if (mainWriter) mainWriter->Post(SliceAfterCommit());
  }
  m_running = false;
  if (sound) m_playSound();
  if (!toTheEnd) ScheduleSlice();
}

bool CIncomingQueue::RunIndexSlice() {
  if (!IndexRowsWaiting()) return false;
  // The rows still with the writer are counted once it committed them, and another's write
  // (an open window's) may hold it: the user-interface thread does not wait for it, and the
  // writer schedules the next slice once it is done with what it holds.
  if (!MainWriterIdle()) {
    ScheduleSliceAfterWriter();
    return false;
  }
  CSqlite::LetWaitersFirst();
  bool more = false;
  {
    const QString mainPath = MainDatabasePath();
    SharedTransactions transaction{mainPath};
    CSqlite main;
    if (!transaction.Holds(mainPath) || main.Open(mainPath) != 0) return false;
    const std::int64_t start = NowMs();
    do {
      more = IndexWaitingRows(main, kIndexStep);
    } while (more && NowMs() - start < kSliceMs);
    const bool committed = transaction.Commit().isEmpty();
    RecountWaitingRows(main);
    // A step that failed is not repeated at once: the rows wait for the next message.
    more = more && committed;
  }
  return more && IndexRowsWaiting();
}
