#pragma once
// The received messages waiting for the user-interface thread, and the events that must keep
// their place behind them. The main window's handler of a received message (3062) only queues
// it; the queue presents what waits in slices of a few milliseconds and yields between them,
// so that input, paints and other posted messages keep running through a burst (thousands of
// kept messages delivered at sign-in). A slice writes into one transaction per database (the
// main database and the message box's), so that a message's stamp, log row and box rows are
// stored together; the slice's hooks let the recent pane refill once at its end, and the
// message sound plays at most once per slice. The stamps of received messages always wait for
// a slice; the events that must not overtake a waiting message (members joining and leaving,
// shakes, failures of own messages, read marks from other terminals) wait behind it, and run at
// once when nothing waits. Whatever still waits when the queue goes (sign-out, quit) is
// presented first.
//
// A slice's rows go to the files' writer threads (DatabaseWriter.h, one batch per file and
// slice), which commit them while this thread presents what follows; whoever reads a file waits
// for its writer first, so nothing painted as received is missing from a read, and the writers
// write all they hold before the user signs off or the program quits. A batch whose commit fails
// is rolled back and each message of it is logged as not stored in that file. The message box's
// rows of a slice are gathered in memory and handed over at its end (CMessageBoxStore::HoldRows,
// through the slice hooks); when they fail, each message they belong to is logged likewise. The
// search index of the messages a slice writes is brought up to date afterwards, in slices of its
// own while no message waits and the writer has committed what it holds (SearchIndexDeferral.h).
// The main database's batch of a slice commits only after the message box's batch of it is
// committed or rolled back: a kill between the two leaves the slice's messages to be fetched
// again (the message box keeps each once), never their stamps or the point without their rows.
//
// A slice does not end between an event and the message behind it, so a message's stamp is
// committed with its rows. Its last write sets the id the next sign-in asks for missed messages
// from (WriteMissedMessagesPoint) to the newest id it presented: that point is committed only
// with everything before it. Once a batch of the main database was rolled back, the point stays
// where it was for the rest of the session, so the next sign-in fetches the messages not stored
// again.
//
// While the answer to a request for missed messages comes (from BeginCatchUp, and from the
// queue's start, to EndCatchUp, each in its place among the messages), only the messages of
// that answer move the point: they come oldest first, so each has every older one of the
// answer stored before it. A message that comes live meanwhile may be newer than answered ones
// still on their way; its id moves the point once the answer has ended. A session whose answer
// never ends leaves the point at the newest answered message, and the next sign-in takes the
// live ones again and drops them as received. UI thread.

#include <QObject>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "DatabaseWriter.h"
#include "QueuedEvent.h"

struct ReceivedMessage;

class CIncomingQueue {
 public:
  // The work of one slice before it yields, in milliseconds.
  static constexpr int kSliceMs = 8;
  // The rows one step of the search index's catch-up indexes.
  static constexpr int kIndexStep = 50;

  // present shows and keeps one message and tells whether it asks for the message sound;
  // playSound plays it.
  CIncomingQueue(std::function<bool(std::unique_ptr<ReceivedMessage>)> present,
                 std::function<void()> playSound);
  ~CIncomingQueue();
  CIncomingQueue(const CIncomingQueue&) = delete;
  CIncomingQueue& operator=(const CIncomingQueue&) = delete;

  // Run first and last in every slice (inside its transactions).
  void SetSliceHooks(std::function<void()> begin, std::function<void()> end);
  // The monotonic milliseconds a slice's time is measured on: the machine's steady clock
  // unless a test gives its own (an empty function gives the machine's back).
  void SetSliceClock(std::function<std::int64_t()> nowMs) { m_nowMs = std::move(nowMs); }

  // Queues the message (null: nothing) and makes sure a slice will come.
  void QueueMessage(std::unique_ptr<ReceivedMessage> message);
  // Runs the event now when nothing waits, else queues it behind what waits.
  void RunInOrder(QueuedEvent event);
  // Queues the event like a message: it runs in a slice, inside its transactions (a message's
  // stamp is stored in the same slice as the message that follows it).
  void QueueEvent(QueuedEvent event);
  // A request for missed messages went out; its answer has ended (both queued like events).
  void BeginCatchUp();
  void EndCatchUp();
  // Presents everything that waits now, without yielding.
  void Finish();

  // Nothing waits and no slice runs.
  bool Idle() const { return m_waiting.empty() && !m_running; }
  std::size_t Waiting() const { return m_waiting.size(); }
  // The number of slices run so far (each yields to the event loop after it).
  std::size_t Slices() const { return m_slices; }

 private:
  struct Entry {
    std::unique_ptr<ReceivedMessage> message;
    QueuedEvent event;
  };
  // A message id with the message's time, as the point stores them.
  struct MissedPoint {
    std::int64_t id = 0;
    std::uint32_t time = 0;
    void Raise(const MissedPoint& other) {
      if (other.id > id) *this = other;
    }
  };
  void ScheduleSlice();
  std::int64_t NowMs() const;
  // Works through the queue, for one slice's time unless toTheEnd; with no message waiting,
  // brings the search index a slice's time closer to the logs.
  void RunSlice(bool toTheEnd);
  // One slice of the search index's catch-up; true when rows still wait.
  bool RunIndexSlice();
  // A no-op write for the main database's writer that schedules a slice once it is committed.
  DatabaseWriter::Write SliceAfterCommit();
  // Schedules a slice once the main database's writer has written what it holds now.
  void ScheduleSliceAfterWriter();

  std::function<bool(std::unique_ptr<ReceivedMessage>)> m_present;
  std::function<void()> m_playSound;
  std::function<void()> m_beginSlice;
  std::function<void()> m_endSlice;
  std::function<std::int64_t()> m_nowMs;
  std::deque<Entry> m_waiting;
  bool m_scheduled = false;
  bool m_running = false;
  std::size_t m_slices = 0;
  // A batch of the main database holding a message was rolled back (set on the writer's thread).
  std::atomic<bool> m_notStored{false};
  // The answer to a request for missed messages has not ended yet.
  bool m_catchingUp = true;
  // The newest message presented in the running slice that moves the point, and the newest one
  // that came live while the answer came.
  MissedPoint m_slicePoint;
  MissedPoint m_livePoint;
  // The posted slices run in this object's name; they go with it.
  QObject m_context;
};
