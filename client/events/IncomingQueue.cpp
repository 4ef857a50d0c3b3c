#include "IncomingQueue.h"

#include <QElapsedTimer>

#include "ReceivedMessage.h"
#include "SharedTransactions.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "UiThread.h"
#include "UserFolders.h"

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
  if (m_scheduled) return;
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
  if (m_running || m_waiting.empty()) return;
  m_running = true;
  ++m_slices;
  // Threads waiting for the shared database handles have their turn before the slice holds
  // them.
  CSqlite::LetWaitersFirst();
  bool sound = false;
  {
    const SharedTransactions transactions{MainDatabasePath(), UserFolders::MsgboxDbPath()};
    if (m_beginSlice) m_beginSlice();
    QElapsedTimer timer;
    timer.start();
    do {
      Entry entry = std::move(m_waiting.front());
      m_waiting.pop_front();
      if (entry.message) {
        sound = m_present(std::move(entry.message)) || sound;
      } else {
        entry.event();
      }
    } while (!m_waiting.empty() && (toTheEnd || timer.elapsed() < kSliceMs));
    if (m_endSlice) m_endSlice();
  }
  m_running = false;
  if (sound) m_playSound();
  if (!m_waiting.empty() && !toTheEnd) ScheduleSlice();
}
