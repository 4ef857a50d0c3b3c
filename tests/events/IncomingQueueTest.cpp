// The queue of received messages: a burst is kept whole and in order (the chat log, msgbox.db,
// the message box in memory, each hidden window's queue), in slices between which the event
// loop runs what was posted meanwhile, with one message sound per slice at most; events that
// arrive behind waiting messages keep their place; what waits when the queue goes or the user
// quits is kept; a slice whose commit fails, or whose message-box rows fail, reports each of its
// messages; the search index catches up after a burst.

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "ChatDlg.h"
#include "DatabaseUpdateRecord.h"
#include "DatabaseWriter.h"
#include "FakeHotKeyBackend.h"
#include "FakeProcessExit.h"
#include "GroupCheckRecords.h"
#include "HistorySearchIndex.h"
#include "HotKeys.h"
#include "IncomingEventCalls.h"
#include "IncomingEvents.h"
#include "IncomingQueue.h"
#include "Log.h"
#include "PresenterFixture.h"
#include "QuitSequence.h"
#include "RecentStatements.h"
#include "RecordingTrayBackend.h"
#include "SearchIndexDeferral.h"
#include "SessionPaths.h"
#include "SignInValues.h"
#include "SkinTestSupport.h"
#include "StatementSupport.h"
#include "TestSupport.h"
#include "TrayIcon.h"
#include "UserSetup.h"

namespace {

constexpr int kPeers = 40;
constexpr int kFirstPeer = 2000;
// How many looks at the slice clock make a millisecond (SlowClock): with the 8 ms of a slice,
// about 160 messages, or 160 steps of the search index, fill one.
constexpr int kLooksPerMs = 20;

class IncomingQueueTest : public PresenterFixture {
 protected:
  // Runs change on the connection of the shared file's writer thread, which writes the slices'
  // rows, and waits for it.
  static void OnWriterOf(const QString& path, std::function<void(CSqlite&)> change) {
    const std::shared_ptr<DatabaseWriter> writer = CSqlite::MakeSharedWriter(path);
    ASSERT_NE(writer, nullptr);
    writer->Post({[change](CSqlite& db) {
                    change(db);
                    return true;
                  },
                  {},
                  {}});
    writer->Drain();
  }
  // The i-th message of the burst: from peer i % 40, text "第i条", server id and time rising.
  static std::unique_ptr<ReceivedMessage> Nth(int i) {
    auto message = std::make_unique<ReceivedMessage>();
    message->kind = 1;
    message->chatType = 1;
    message->sender = QString::number(kFirstPeer + i % kPeers);
    message->receivers = QString::number(kAlice);
    message->content = QStringLiteral("第%1条").arg(i);
    message->time = static_cast<std::uint32_t>(kNow + i);
    const auto sid = static_cast<std::uint64_t>(0x500000000LL + i);
    for (int b = 0; b < 8; ++b)
      message->messageId[b] = static_cast<std::uint8_t>(sid >> (8 * b));
    return message;
  }
  // A slice clock on which each look costs 1 / looksPerMs milliseconds: a slice holds as many
  // messages (or steps of the search index) however fast the machine runs.
  static std::function<std::int64_t()> SlowClock(int looksPerMs = kLooksPerMs) {
    return [looks = std::int64_t{0}, looksPerMs]() mutable { return looks++ / looksPerMs; };
  }
  std::unique_ptr<CIncomingQueue> MakeQueue(int looksPerMs = kLooksPerMs) {
    auto queue = std::make_unique<CIncomingQueue>(
        [this](std::unique_ptr<ReceivedMessage> message) {
          return m_messages.Present(std::move(message));
        },
        PlayMessageSound);
    queue->SetSliceClock(SlowClock(looksPerMs));
    return queue;
  }
  // Runs the event loop until stop, looked at by a posted event that posts itself again each
  // time it runs, says so: it runs between two slices of the queue, never inside one. False
  // when it did not say so in time.
  static bool RunUntilBetweenSlices(const std::function<bool()>& stop, int timeoutMs = 120000) {
    QEventLoop loop;
    QObject context;
    bool stopped = false;
    std::function<void()> probe = [&] {
      if (stop()) {
        stopped = true;
        loop.quit();
        return;
      }
      QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return stopped;
  }
  // The message numbers of the peer's log rows, in the order they were written.
  std::vector<int> LoggedNumbers(std::int32_t peer) {
    std::vector<int> numbers;
    CSqlite db;
    if (db.Open(UserFolders::MainDbPath()) != 0 ||
        db.ExecuteQuery(QStringLiteral("select content from singlelog where sender=? order by id"),
                        {peer}) != 0)
      return numbers;
    while (db.NextRow() == 0)
      numbers.push_back(db.GetTextAt(0).mid(1).chopped(1).toInt());
    return numbers;
  }
  // The texts of the log rows whose index entries match the text of the i-th message.
  QStringList FoundTexts(int i) {
    QStringList texts;
    CSqlite db;
    if (db.Open(UserFolders::MainDbPath()) != 0 ||
        db.ExecuteQuery(QStringLiteral("select content from singlelog where id in (select docid "
                                       "from singlelog_search where grams match ?)"),
                        {*SearchMatchPhrase(QStringLiteral("第%1条").arg(i))}) != 0)
      return texts;
    while (db.NextRow() == 0)
      texts.push_back(db.GetTextAt(0));
    return texts;
  }
  // The log reports exactly the messages first .. first + count - 1 as not stored in database.
  static void ExpectReported(int first, int count, const QString& database) {
    const QByteArray bytes =
        ReadFileBytes(SessionPaths::UserFolder() + QStringLiteral("/exe_log.txt"));
    const QString log = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    EXPECT_EQ(log.count(QStringLiteral(" not stored in ")), count);
    for (int i = first; i < first + count; ++i) {
      const QString line =
          QStringLiteral("received message %1 (kind 1) from %2 at %3 not stored in %4\r\n")
              .arg(0x500000000LL + i)
              .arg(kFirstPeer + i % kPeers)
              .arg(kNow + i)
              .arg(database);
      EXPECT_TRUE(log.contains(line)) << line.toStdString();
    }
  }
  CChatDlg* WindowOf(std::int32_t peer) {
    const ChatWindowEntry* entry = m_host.windows.FindSingleChatWindow(peer);
    return entry ? m_chat.Window(entry->window) : nullptr;
  }
};

TEST_F(IncomingQueueTest, ABurstIsKeptWholeAndInOrderInSlicesThatLetPostedEventsThrough) {
  constexpr int kMessages = 2000;
  const auto queue = MakeQueue();
  for (int i = 0; i < kMessages; ++i)
    queue->QueueMessage(Nth(i));
  // Nothing is presented by the handler itself.
  EXPECT_EQ(queue->Waiting(), static_cast<std::size_t>(kMessages));
  EXPECT_EQ(m_store.Items().size(), 0u);

  // A posted event that posts itself again each time it runs: it notes how many messages
  // still wait whenever the event loop gets its turn.
  QObject context;
  std::vector<std::size_t> seenWaiting;
  std::function<void()> probe = [&] {
    seenWaiting.push_back(queue->Waiting());
    if (!queue->Idle()) QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
  };
  QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
  ASSERT_TRUE(WaitUntil([&] { return queue->Idle(); }, 120000));

  // The probe ran between slices while most of the burst still waited, again and again.
  std::size_t between = 0;
  for (std::size_t waiting : seenWaiting) {
    if (waiting > 0 && waiting < static_cast<std::size_t>(kMessages)) ++between;
  }
  EXPECT_GE(queue->Slices(), 2u);
  EXPECT_GE(between, 2u);
  EXPECT_GE(seenWaiting.size(), queue->Slices() - 1);

  // Everything is kept: the log, msgbox.db, the box in memory, one notice per peer.
  EXPECT_EQ(MainRows("select count(*) from singlelog where recver=1000"), kMessages);
  EXPECT_EQ(BoxRows("select count(*) from msgboxsingle"), kMessages);
  EXPECT_EQ(BoxRows("select count(*) from msgboxmain"), kPeers);
  ASSERT_EQ(m_store.Items().size(), static_cast<std::size_t>(kMessages));
  ASSERT_EQ(m_store.Entries().size(), static_cast<std::size_t>(kPeers));
  ASSERT_EQ(m_box.pending.Notices().size(), static_cast<std::size_t>(kPeers));
  for (const PendingNotice& notice : m_box.pending.Notices())
    EXPECT_EQ(notice.count, kMessages / kPeers);
  // In arrival order everywhere.
  for (int i = 0; i < kMessages; ++i)
    ASSERT_EQ(m_store.Items()[static_cast<std::size_t>(i)].content,
              QStringLiteral("第%1条").arg(i));
  for (int p = 0; p < kPeers; ++p) {
    SCOPED_TRACE(p);
    std::vector<int> expected;
    for (int i = p; i < kMessages; i += kPeers)
      expected.push_back(i);
    EXPECT_EQ(LoggedNumbers(kFirstPeer + p), expected);
    CChatDlg* window = WindowOf(kFirstPeer + p);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->Conversation().State().created);
    const std::vector<PendingChatItem>& items = window->Conversation().PendingItems();
    ASSERT_EQ(items.size(), 2 * expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
      EXPECT_TRUE(items[2 * k + 1].text.startsWith(QStringLiteral("第%1条").arg(expected[k])));
  }
  // One sound per slice at most, however many messages it presented.
  EXPECT_GE(m_sound.played.size(), 1u);
  EXPECT_LE(m_sound.played.size(), queue->Slices());
}

TEST_F(IncomingQueueTest, OneMessageIsPresentedOnItsOwnWithOneSound) {
  const auto queue = MakeQueue();
  queue->QueueMessage(nullptr);
  EXPECT_TRUE(queue->Idle());
  queue->QueueMessage(Nth(0));
  ASSERT_TRUE(WaitUntil([&] { return queue->Idle(); }));
  EXPECT_EQ(queue->Slices(), 1u);
  EXPECT_EQ(MainRows("select count(*) from singlelog"), 1);
  EXPECT_EQ(BoxRows("select count(*) from msgboxsingle"), 1);
  EXPECT_EQ(m_store.Items().size(), 1u);
  EXPECT_EQ(m_sound.played.size(), 1u);
}

TEST_F(IncomingQueueTest, EventsBehindWaitingMessagesKeepTheirPlace) {
  CGroupCheckRecords records;
  CIncomingEvents events(m_box, m_host, records);
  CIncomingQueue& queue = events.Queue();
  // Nothing waits: an event runs at once.
  int ran = 0;
  queue.RunInOrder([&] { ++ran; });
  EXPECT_EQ(ran, 1);

  // Bob's messages wait; his phone's read mark of both comes behind them and clears the entry
  // they make (run first, it would find nothing and leave both waiting).
  auto first = Nth(0);
  auto second = Nth(kPeers);
  first->sender = second->sender = QString::number(kBob);
  queue.QueueMessage(std::move(first));
  queue.QueueMessage(std::move(second));
  const CMessageBoxStore& store = events.Store();
  std::size_t itemsWhenRun = 99;
  queue.RunInOrder([&] { itemsWhenRun = store.Items().size(); });
  events.SyncMessageBoxItems(1, kBob, 0, 0x500000000LL + kPeers);
  EXPECT_EQ(itemsWhenRun, 99u);
  ASSERT_TRUE(WaitUntil([&] { return queue.Idle(); }));
  EXPECT_EQ(itemsWhenRun, 2u);
  EXPECT_EQ(store.FindEntry(1, kBob, 0), nullptr);
  EXPECT_EQ(BoxRows("select count(*) from msgboxsingle"), 0);
  EXPECT_EQ(MainRows("select count(*) from singlelog where sender=1002"), 2);
}

TEST_F(IncomingQueueTest, WhatWaitsWhenTheQueueGoesIsKept) {
  constexpr int kMessages = 60;
  auto queue = MakeQueue();
  for (int i = 0; i < kMessages; ++i)
    queue->QueueMessage(Nth(i));
  queue.reset();  // as at sign-out: the event loop never ran a slice
  EXPECT_EQ(MainRows("select count(*) from singlelog"), kMessages);
  EXPECT_EQ(BoxRows("select count(*) from msgboxsingle"), kMessages);
  EXPECT_EQ(m_store.Items().size(), static_cast<std::size_t>(kMessages));
  // The slice posted for the queue that went runs nothing.
  ProcessEvents();
  EXPECT_EQ(m_store.Items().size(), static_cast<std::size_t>(kMessages));
}

TEST_F(IncomingQueueTest, AReaderBetweenSlicesSeesTheRowsOfEveryMessagePresented) {
  constexpr int kMessages = 600;
  const auto queue = MakeQueue();
  for (int i = 0; i < kMessages; ++i)
    queue->QueueMessage(Nth(i));
  // Between slices (as a conversation window opened then reads its log), the files hold a row
  // of each message presented so far, though their writers may not have committed them yet.
  QObject context;
  int reads = 0;
  std::function<void()> probe = [&] {
    const auto presented = static_cast<std::int64_t>(m_store.Items().size());
    EXPECT_EQ(MainRows("select count(*) from singlelog where recver=1000"), presented);
    EXPECT_EQ(BoxRows("select count(*) from msgboxsingle"), presented);
    ++reads;
    if (!queue->Idle()) QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
  };
  QMetaObject::invokeMethod(&context, probe, Qt::QueuedConnection);
  ASSERT_TRUE(WaitUntil([&] { return queue->Idle(); }, 120000));
  EXPECT_GE(queue->Slices(), 2u);
  EXPECT_GE(reads, 2);
  EXPECT_EQ(m_store.Items().size(), static_cast<std::size_t>(kMessages));
}

TEST_F(IncomingQueueTest, WhatWaitsWhenTheUserQuitsDuringABurstIsStored) {
  constexpr int kMessages = 3000;
  CGroupCheckRecords records;
  CIncomingEvents events(m_box, m_host, records);
  IncomingEventCalls::Register(&events);  // as the main window's events register it
  CIncomingQueue& queue = events.Queue();
  queue.SetSliceClock(SlowClock());
  for (int i = 0; i < kMessages; ++i)
    queue.QueueMessage(Nth(i));
  // Some slices ran, their rows handed to the writers; most of the burst still waits.
  ASSERT_TRUE(RunUntilBetweenSlices([&] { return queue.Slices() >= 2; }));
  ASSERT_GT(queue.Waiting(), 0u);

  FakeHotKeyBackend hotKeyBackend;
  CHotKeys hotKeys{hotKeyBackend};
  RecordingTrayBackend trayBackend;
  CTrayIcon tray{trayBackend};
  FakeProcessExit exit;
  UserSetup setup;
  setup.SetFilePath(SessionPaths::UserFolder() + QStringLiteral("/setup.ini"));
  CQuitSequence quit{exit, hotKeys, tray, std::chrono::seconds(1)};
  quit.Run(0, setup);
  IncomingEventCalls::Register(nullptr);
  ProgramExitingFlag = false;
  ASSERT_EQ(exit.codes, std::vector<int>{CQuitSequence::kExitCode});

  // The process would end here: everything is in the files already.
  EXPECT_TRUE(queue.Idle());
  EXPECT_EQ(CSqlite::SharedWriter(MainDatabasePath()), nullptr);
  EXPECT_EQ(MainRows("select count(*) from singlelog where recver=1000"), kMessages);
  EXPECT_EQ(BoxRows("select count(*) from msgboxsingle"), kMessages);
}

TEST_F(IncomingQueueTest, ASliceWhoseCommitFailsReportsEachOfItsMessagesAndKeepsWhatCameBefore) {
  constexpr int kKept = 30;
  constexpr int kFailed = 20;
  // The report goes to the log.
  OpenLogFile();
  struct LogCloser {
    ~LogCloser() { CloseLogFile(); }
  } closer;
  const auto queue = MakeQueue();
  for (int i = 0; i < kKept; ++i)
    queue->QueueMessage(Nth(i));
  ASSERT_TRUE(WaitUntil([&] { return queue->Idle(); }, 60000));

  // The main database's writer refuses its next commit after the one that sets the hook (the
  // engine rolls the transaction back).
  int commits = 0;
  const auto setHook = [&](bool on) {
    OnWriterOf(MainDatabasePath(), [&commits, on](CSqlite& db) {
      sqlite3_commit_hook(
          db.Handle(),
          on ? +[](void* count) { return ++*static_cast<int*>(count) == 2 ? 1 : 0; } : nullptr,
          on ? &commits : nullptr);
    });
  };
  setHook(true);
  for (int i = kKept; i < kKept + kFailed; ++i)
    queue->QueueMessage(Nth(i));
  queue->Finish();  // one slice
  // Its batch is written before the hook goes (a write that waited with it would share its
  // transaction).
  CSqlite::SharedWriter(MainDatabasePath())->Drain();
  setHook(false);
  ASSERT_GE(commits, 2);

  // The messages stored before are all there, the failed slice's log rows are not; the message
  // box's file committed its rows.
  std::vector<int> logged;
  for (int p = 0; p < kPeers; ++p) {
    for (const int number : LoggedNumbers(kFirstPeer + p))
      logged.push_back(number);
  }
  std::sort(logged.begin(), logged.end());
  std::vector<int> kept(kKept);
  std::iota(kept.begin(), kept.end(), 0);
  EXPECT_EQ(logged, kept);
  EXPECT_EQ(BoxRows("select count(*) from msgboxsingle"), kKept + kFailed);
  // The rows noted for the search index went with the slice.
  EXPECT_EQ(WaitingRowCount(QStringLiteral("singlelog")),
            MainRows("select ifnull(sum(last_id-first_id+1),0) from history_search_waiting"));

  // Each message of the failed slice is reported, none of the others.
  ExpectReported(kKept, kFailed, MainDatabasePath());

  // The next message is stored as usual.
  queue->QueueMessage(Nth(kKept + kFailed));
  ASSERT_TRUE(WaitUntil([&] { return queue->Idle(); }));
  EXPECT_EQ(MainRows("select count(*) from singlelog where recver=1000"), kKept + 1);
}

// A message's stamp (an event queued just before it) and its rows go in one slice, however long
// the event takes: a slice whose time ran out on an event goes on with the message behind it.
TEST_F(IncomingQueueTest, AnEventAndTheMessageBehindItShareASlice) {
  std::vector<std::string> slices;
  std::string current;
  std::int64_t nowMs = 0;
  CIncomingQueue queue(
      [&](std::unique_ptr<ReceivedMessage> message) {
        current += 'm';
        return m_messages.Present(std::move(message));
      },
      PlayMessageSound);
  queue.SetSliceHooks([&] { current.clear(); }, [&] { slices.push_back(current); });
  queue.SetSliceClock([&] { return nowMs; });
  for (int i = 0; i < 3; ++i) {
    // An event that takes longer than a slice's time.
    queue.QueueEvent([&] {
      current += 'e';
      nowMs += 2 * CIncomingQueue::kSliceMs;
    });
    queue.QueueMessage(Nth(i));
  }
  ASSERT_TRUE(WaitUntil([&] { return queue.Idle(); }, 60000));
  ASSERT_FALSE(slices.empty());
  for (const std::string& slice : slices)
    EXPECT_EQ(slice.back(), 'm') << slice;
}

// The next sign-in asks for the messages after the newest one stored with everything received
// before it: once a slice was rolled back, the point stays before its messages, whatever is
// stored after them, so that they are fetched again.
TEST_F(IncomingQueueTest, TheNextSignInAsksFromBeforeTheFirstMessageNotStored) {
  constexpr int kKept = 10;
  constexpr int kFailed = 5;
  const auto id = [](int i) { return 0x500000000LL + i; };
  const auto queue = MakeQueue();
  // The sign-in's request for missed messages was answered: live messages move the point.
  queue->EndCatchUp();
  // Each message behind its stamp, as the receive thread posts them.
  const auto queueWithStamp = [&](int i) {
    queue->QueueEvent([i, &id] {
      WriteOnPath(MainDatabasePath(), [i, &id](CSqlite& db) {
        const auto sid = static_cast<std::uint64_t>(id(i));
        const int result = ApplyMessageIdRecord(
            db, {1, 0, 0, 0, static_cast<std::uint32_t>(sid), static_cast<std::uint32_t>(sid >> 32),
                 static_cast<std::uint32_t>(kNow + i)});
        return result == 0 || result == 101;
      });
    });
    queue->QueueMessage(Nth(i));
  };
  for (int i = 0; i < kKept; ++i)
    queueWithStamp(i);
  ASSERT_TRUE(WaitUntil([&] { return queue->Idle(); }, 60000));
  CSqlite::SharedWriter(MainDatabasePath())->Drain();
  EXPECT_EQ(GetMissedMessagesSince(MainDatabasePath()), id(kKept - 1));

  // The main database's writer refuses the commit after the one that sets the hook.
  int commits = 0;
  const auto setHook = [&](bool on) {
    OnWriterOf(MainDatabasePath(), [&commits, on](CSqlite& db) {
      sqlite3_commit_hook(
          db.Handle(),
          on ? +[](void* count) { return ++*static_cast<int*>(count) == 2 ? 1 : 0; } : nullptr,
          on ? &commits : nullptr);
    });
  };
  setHook(true);
  for (int i = kKept; i < kKept + kFailed; ++i)
    queueWithStamp(i);
  queue->Finish();  // one slice
  CSqlite::SharedWriter(MainDatabasePath())->Drain();
  setHook(false);
  ASSERT_GE(commits, 2);

  // A later message is stored; the point does not pass the ones rolled back.
  queueWithStamp(kKept + kFailed);
  ASSERT_TRUE(WaitUntil([&] { return queue->Idle(); }));
  CSqlite::SharedWriter(MainDatabasePath())->Drain();
  EXPECT_EQ(MainRows("select count(*) from singlelog where recver=1000"), kKept + 1);
  EXPECT_EQ(GetMissedMessagesSince(MainDatabasePath()), id(kKept - 1));
}

// While the answer to a request for missed messages comes, a message that comes live may be
// newer than answered ones still on their way: only the answered messages move the point, and
// the live ones do once the answer has ended. Each request after a re-login starts that again.
TEST_F(IncomingQueueTest, ALiveMessageMovesThePointOnlyOnceTheAnswerForMissedOnesEnded) {
  constexpr int kEnd = -1;      // the answer ends
  constexpr int kRequest = -2;  // a request goes out
  struct Step {
    int message;    // a message number, or kEnd or kRequest
    bool answered;  // the message comes with the answer
    int point;      // the message number the point names afterwards
  };
  const Step steps[] = {
      {0, true, 0},           {1, true, 1},      {100, false, 1},    {2, true, 2},
      {101, false, 2},        {3, true, 3},      {kEnd, false, 101}, {102, false, 102},
      {kRequest, false, 102}, {200, false, 102}, {150, true, 150},   {kEnd, false, 200},
  };
  const auto queue = MakeQueue();
  // The number of the message the point names, once what waits is stored.
  const auto point = [&] {
    EXPECT_TRUE(WaitUntil([&] { return queue->Idle(); }, 60000));
    CSqlite::SharedWriter(MainDatabasePath())->Drain();
    return static_cast<int>(GetMissedMessagesSince(MainDatabasePath()) - 0x500000000LL);
  };
  // Each step in a slice of its own, then the steps up to each end in one slice.
  for (const int first : {0, 1000}) {
    const bool oneByOne = first == 0;
    SCOPED_TRACE(oneByOne ? "a slice for each step" : "the steps up to an end in one slice");
    queue->BeginCatchUp();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
      const Step& step = steps[i];
      if (!oneByOne && step.message == kEnd) {
        EXPECT_EQ(point(), first + steps[i - 1].point) << i;
      }
      if (step.message == kEnd) {
        queue->EndCatchUp();
      } else if (step.message == kRequest) {
        queue->BeginCatchUp();
      } else {
        auto message = Nth(first + step.message);
        message->isCatchUp = step.answered;
        message->notNew = step.answered ? 1 : 0;
        queue->QueueMessage(std::move(message));
      }
      if (oneByOne) {
        EXPECT_EQ(point(), first + step.point) << i;
      }
    }
    EXPECT_EQ(point(), first + 200);
  }
}

TEST_F(IncomingQueueTest, ASliceWhoseBoxRowsFailReportsEachOfItsMessagesAndKeepsTheRest) {
  constexpr int kKept = 30;
  constexpr int kFailed = 20;
  OpenLogFile();
  struct LogCloser {
    ~LogCloser() { CloseLogFile(); }
  } closer;
  CGroupCheckRecords records;
  CIncomingEvents events(m_box, m_host, records);
  CIncomingQueue& queue = events.Queue();
  for (int i = 0; i < kKept; ++i)
    queue.QueueMessage(Nth(i));
  ASSERT_TRUE(WaitUntil([&] { return queue.Idle(); }, 60000));

  // msgbox.db's writer refuses the row of one message of the next slice.
  const auto refuse = [](bool on) {
    OnWriterOf(UserFolders::MsgboxDbPath(), [on](CSqlite& db) {
      EXPECT_EQ(db.Execute(on ? QStringLiteral("CREATE TEMP TRIGGER refuse_box BEFORE INSERT ON "
                                               "main.msgboxsingle WHEN new.content='第%1条' BEGIN "
                                               "SELECT RAISE(ABORT,'refused'); END")
                                    .arg(kKept + kFailed / 2)
                              : QStringLiteral("DROP TRIGGER temp.refuse_box")),
                0);
    });
  };
  refuse(true);
  for (int i = kKept; i < kKept + kFailed; ++i)
    queue.QueueMessage(Nth(i));
  queue.Finish();  // one slice
  CSqlite::SharedWriter(UserFolders::MsgboxDbPath())->Drain();
  refuse(false);

  // None of that slice's box rows is stored, and the conversations' counts are those of the
  // rows that are; its log rows and the message box in memory keep every message.
  EXPECT_EQ(BoxRows("select count(*) from msgboxsingle"), kKept);
  EXPECT_EQ(BoxRows("select sum(count) from msgboxmain"), kKept);
  EXPECT_EQ(MainRows("select count(*) from singlelog where recver=1000"), kKept + kFailed);
  EXPECT_EQ(events.Store().Items().size(), static_cast<std::size_t>(kKept + kFailed));

  // Each message of that slice is reported, none of the others.
  ExpectReported(kKept, kFailed, UserFolders::MsgboxDbPath());

  // The next message is stored as usual.
  queue.QueueMessage(Nth(kKept + kFailed));
  ASSERT_TRUE(WaitUntil([&] { return queue.Idle(); }));
  EXPECT_EQ(BoxRows("select count(*) from msgboxsingle"), kKept + 1);
  EXPECT_EQ(BoxRows("select sum(count) from msgboxmain"), kKept + 1);
}

// A slice's stamps, log rows and point in the main database are committed only after its rows
// in msgbox.db: a kill between the two commits then leaves its messages to be fetched again,
// never a point or a stamp that drops a message whose box rows are gone. A message fetched
// again whose box rows were committed is not added to the box a second time.
TEST_F(IncomingQueueTest, ASlicesMainRowsCommitAfterItsBoxRowsAndAMessageFetchedAgainIsBoxedOnce) {
  CGroupCheckRecords records;
  CIncomingEvents events(m_box, m_host, records);
  CIncomingQueue& queue = events.Queue();
  queue.EndCatchUp();
  queue.QueueMessage(Nth(0));
  ASSERT_TRUE(WaitUntil([&] { return queue.Idle(); }));

  // msgbox.db's writer is held until the test lets it go, on every way out.
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    void Open() {
      {
        std::lock_guard lock(mutex);
        open = true;
      }
      changed.notify_all();
    }
    ~Gate() { Open(); }
  };
  const auto gate = std::make_shared<Gate>();
  const std::shared_ptr<DatabaseWriter> box =
      CSqlite::MakeSharedWriter(UserFolders::MsgboxDbPath());
  const std::shared_ptr<DatabaseWriter> main = CSqlite::MakeSharedWriter(MainDatabasePath());
  ASSERT_NE(box, nullptr);
  ASSERT_NE(main, nullptr);
  box->Post({[gate](CSqlite&) {
               std::unique_lock lock(gate->mutex);
               gate->changed.wait(lock, [&] { return gate->open; });
               return true;
             },
             {},
             {}});
  queue.QueueMessage(Nth(1));
  queue.Finish();  // one slice
  // A write behind the slice in the main database commits with it or after it: what msgbox.db
  // holds at that moment are the box rows committed before the slice's main rows.
  std::atomic<bool> mainCommitted{false};
  std::atomic<std::int64_t> boxRowsAtMainCommit{-1};
  main->Post({[](CSqlite&) { return true; },
              {},
              [&] {
                boxRowsAtMainCommit = BoxRows("select count(*) from msgboxsingle");
                mainCommitted = true;
              }});
  // While msgbox.db's writer is held, the main database's batch of the slice waits.
  EXPECT_FALSE(WaitUntil([&] { return mainCommitted.load(); }, 500));
  gate->Open();
  ASSERT_TRUE(WaitUntil([&] { return mainCommitted.load(); }));
  EXPECT_EQ(boxRowsAtMainCommit, 2);
  main->Drain();
  EXPECT_EQ(GetMissedMessagesSince(MainDatabasePath()), 0x500000001LL);

  // The program ended after the box rows of message 1 were committed and before its log rows
  // were, and the next sign-in fetched it again: the box keeps it once.
  queue.QueueMessage(Nth(1));
  ASSERT_TRUE(WaitUntil([&] { return queue.Idle(); }));
  box->Drain();
  EXPECT_EQ(events.Store().Items().size(), 2u);
  EXPECT_EQ(BoxRows("select count(*) from msgboxsingle"), 2);
  EXPECT_EQ(BoxRows("select sum(count) from msgboxmain"), 2);
}

TEST_F(IncomingQueueTest, OrderHoldsAcrossSlicesAndTheSearchIndexCatchesUpAfterwards) {
  constexpr int kMessages = 1200;
  const auto queue = MakeQueue();
  for (int i = 0; i < kMessages; ++i)
    queue->QueueMessage(Nth(i));
  ASSERT_TRUE(WaitUntil([&] { return queue->Idle(); }, 120000));
  ASSERT_GE(queue->Slices(), 2u);

  // The log's rows, across every slice, in the order the messages came.
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  ASSERT_EQ(db.ExecuteQuery(QStringLiteral("select content from singlelog order by id")), 0);
  std::vector<int> numbers;
  while (db.NextRow() == 0)
    numbers.push_back(db.GetTextAt(0).mid(1).chopped(1).toInt());
  db.Close();
  std::vector<int> arrival(kMessages);
  std::iota(arrival.begin(), arrival.end(), 0);
  ASSERT_EQ(numbers, arrival);

  // The search index catches up in slices of its own, and then holds every message once.
  ASSERT_TRUE(WaitUntil([] { return IsHistorySearchReady(QStringLiteral("singlelog")); }, 120000));
  EXPECT_EQ(MainRows("select count(*) from singlelog_search"), kMessages);
  EXPECT_EQ(MainRows("select count(*) from history_search_waiting"), 0);
  for (const int i : {0, 1, 37, kMessages / 2, kMessages - 1}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(FoundTexts(i).contains(QStringLiteral("第%1条").arg(i)));
  }
}

// The catch-up meets the main database's writer busy with another's write (an open window's,
// say): it goes on once the writer is done, with no further message to wake it.
TEST_F(IncomingQueueTest, TheSearchIndexCatchUpGoesOnAfterTheWriterWasBusy) {
  constexpr int kMessages = 1200;
  // A slice of the catch-up indexes 8 steps of 50 rows: the catch-up takes three.
  const auto queue = MakeQueue(1);
  for (int i = 0; i < kMessages; ++i)
    queue->QueueMessage(Nth(i));
  // Once the catch-up has begun, another write holds the writer until it is let go.
  std::int64_t waiting = 0;
  ASSERT_TRUE(RunUntilBetweenSlices([&] {
    const std::int64_t now = WaitingRowCount(QStringLiteral("singlelog"));
    waiting = std::max(waiting, now);
    return queue->Idle() && now > 0 && now < waiting;
  }));
  const std::shared_ptr<DatabaseWriter> writer = CSqlite::SharedWriter(UserFolders::MainDbPath());
  ASSERT_NE(writer, nullptr);
  std::promise<void> letGo;
  std::shared_future<void> released = letGo.get_future().share();
  std::atomic<bool> holding{false};
  writer->Post({[released, &holding](CSqlite&) {
                  holding = true;
                  released.wait();
                  return true;
                },
                {},
                {}});
  ASSERT_TRUE(WaitUntil([&] { return holding.load(); }, 10000));
  // The catch-up's next step finds the writer busy.
  ASSERT_TRUE(DrainPostedMessages());
  const std::int64_t held = WaitingRowCount(QStringLiteral("singlelog"));
  EXPECT_GT(held, 0);
  letGo.set_value();
  writer->Drain();
  EXPECT_TRUE(WaitUntil([] { return IsHistorySearchReady(QStringLiteral("singlelog")); }, 20000))
      << WaitingRowCount(QStringLiteral("singlelog")) << " rows still wait";
  EXPECT_EQ(MainRows("select count(*) from singlelog_search"), kMessages);
}

}  // namespace
