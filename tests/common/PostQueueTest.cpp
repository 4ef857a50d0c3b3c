/*
 * Drives PostToWindow and the consumer thread that empties its queue. A test posts records with or
 * without a target window, lets a CWndMessageThread deliver them, and waits until recording
 * windows hold what arrived. Records stay queued while no consumer runs; once one does, a record
 * whose window is unset or gone goes to the main window, or is dropped and freed when there is
 * none. The queue and the main window handle are shared by the whole process, so the fixture
 * resets both around each test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "CountedRecord.h"
#include "PostQueue.h"
#include "TestSupport.h"
#include "Wnd.h"
#include "WndMessageThread.h"

namespace {

constexpr UINT kNumbered = WM_USER + 1;
constexpr Msg<QString> kText{WM_USER + 2};
constexpr Msg<CountedRecord> kCounted{WM_USER + 3};  // in no window's map

// Leaves lParam out, so Drain and the vector comparisons match on message number and wParam alone.
struct Received {
  UINT message;
  WPARAM wParam;
  bool operator==(const Received&) const = default;
};

// Records every message that reaches it, mapped or not.
class CRecordingWnd : public CWnd {
 public:
  std::vector<Received> received;
  std::vector<QString> texts;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Stored before the base class dispatches, so received grows ahead of texts; a test that needs
    // the text must wait on texts.
    received.push_back({message, wParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  LRESULT OnText(WPARAM, LPARAM lParam) {
    texts.push_back(*kText.Take(lParam));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingWnd, CWnd)
ON_MESSAGE(kText, OnText)
END_MESSAGE_MAP()

class PostQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A record left from an earlier test would otherwise reach this test's main window once its
    // consumer starts.
    PostQueueClear();
    SetMainWindowHandle(HWND{});
  }
  void TearDown() override {
    // The consumer stops first, so it takes no records while the queue is cleared and the main
    // window unset. Some tests never start it and one has already stopped it, so StopAndWait has
    // to accept both.
    m_consumer.StopAndWait();
    PostQueueClear();
    SetMainWindowHandle(HWND{});
  }

  // Waits until the consumer has handled everything queued so far: a marker posted last
  // arrives at `witness` only after every earlier record was delivered or dropped.
  // The witness may be the window the earlier records go to, so it waits for the marker
  // itself, not for any new message.
  void Drain(CRecordingWnd& witness) {
    const Received marker{kNumbered, 0xffff};
    PostToWindow(witness.GetSafeHwnd(), marker.message, marker.wParam);
    // On a timeout ASSERT_TRUE returns from Drain here, so pop_back below never meets an empty
    // vector.
    ASSERT_TRUE(WaitUntil(
        [&] { return !witness.received.empty() && witness.received.back() == marker; }));
    // Leaves only the test's own records, and makes a second Drain on the same window wait for its
    // own marker instead of finding this one.
    witness.received.pop_back();
  }

  CWndMessageThread m_consumer;
};

TEST_F(PostQueueTest, RecordWithoutWindowWaitsForTheMainWindowAndTheConsumer) {
  PostToWindow(HWND{}, kNumbered, 1);
  PostToWindow(HWND{}, kNumbered, 2);

  CRecordingWnd main;
  SetMainWindowHandle(main.GetSafeHwnd());
  // Gives a delivery posted too early the chance to arrive, so that the empty check can catch it.
  QCoreApplication::processEvents();
  EXPECT_TRUE(main.received.empty());  // nothing moves before the consumer runs

  m_consumer.Start();
  ASSERT_TRUE(WaitUntil([&] { return main.received.size() == 2; }));
  EXPECT_EQ(main.received, (std::vector<Received>{{kNumbered, 1}, {kNumbered, 2}}));
}

TEST_F(PostQueueTest, RecordWithNowhereToGoIsDropped) {
  CRecordingWnd witness;
  m_consumer.Start();
  PostToWindow(HWND{}, kNumbered, 1);
  Drain(witness);

  // The main window appears only after the first Drain, when the record has been handled; the
  // second Drain shows it was dropped and not kept for a later window.
  CRecordingWnd main;
  SetMainWindowHandle(main.GetSafeHwnd());
  Drain(witness);
  EXPECT_TRUE(main.received.empty());
  EXPECT_TRUE(witness.received.empty());
}

TEST_F(PostQueueTest, MessageZeroIsDropped) {
  CRecordingWnd main;
  SetMainWindowHandle(main.GetSafeHwnd());
  m_consumer.Start();
  PostToWindow(main.GetSafeHwnd(), 0, 5);
  PostToWindow(HWND{}, 0, 6);
  PostToWindow(main.GetSafeHwnd(), kNumbered, 7);
  Drain(main);
  EXPECT_EQ(main.received, (std::vector<Received>{{kNumbered, 7}}));
}

TEST_F(PostQueueTest, RecordForADestroyedWindowGoesToTheMainWindow) {
  CRecordingWnd main;
  SetMainWindowHandle(main.GetSafeHwnd());
  auto gone = std::make_unique<CRecordingWnd>();
  // Read while the window still exists; after the reset the handle names no live window.
  const HWND goneHandle = gone->GetSafeHwnd();
  gone.reset();

  m_consumer.Start();
  PostToWindow(goneHandle, kText, 0, std::make_unique<QString>("窗口已关闭"));
  ASSERT_TRUE(WaitUntil([&] { return main.texts.size() == 1; }));
  EXPECT_EQ(main.texts[0], QString("窗口已关闭"));
}

TEST_F(PostQueueTest, RecordWithNowhereToGoIsFreed) {
  CRecordingWnd witness;
  m_consumer.Start();
  PostToWindow(HWND{}, kCounted, 0, std::make_unique<CountedRecord>(1));
  PostToWindow(witness.GetSafeHwnd(), 0, 0);  // message 0 is dropped too
  Drain(witness);
  EXPECT_EQ(CountedRecord::live.load(), 0);
}

TEST_F(PostQueueTest, RecordsStillQueuedAtExitAreFreed) {
  for (int i = 0; i < 3; ++i)
    PostToWindow(HWND{}, kCounted, 0, std::make_unique<CountedRecord>(i));
  PostToWindow(HWND{}, kText, 0, std::make_unique<QString>("never shown"));
  // No consumer runs in this test, so all four records are still queued. The count is 3 because
  // the QString is not a CountedRecord.
  EXPECT_EQ(CountedRecord::live.load(), 3);
  PostQueueClear();
  EXPECT_EQ(CountedRecord::live.load(), 0);
}

TEST_F(PostQueueTest, RecordsFromSeveralThreadsKeepEachThreadsOrder) {
  constexpr WPARAM kThreads = 4;
  constexpr WPARAM kPerThread = 300;
  CRecordingWnd target;
  CRecordingWnd main;
  SetMainWindowHandle(main.GetSafeHwnd());
  const HWND handle = target.GetSafeHwnd();
  m_consumer.Start();

  std::vector<std::thread> threads;
  for (WPARAM t = 0; t < kThreads; ++t) {
    threads.emplace_back([=] {
      // The wParam packs the thread number above the index: t = 2, i = 5 gives 0x20005. The index
      // stays below 300, so it never runs into the upper bits.
      for (WPARAM i = 0; i < kPerThread; ++i) {
        // Half of them name their window, half go to the main window.
        PostToWindow(i % 2 ? handle : HWND{}, kNumbered, t << 16 | i);
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  ASSERT_TRUE(WaitUntil(
      [&] { return target.received.size() + main.received.size() == kThreads * kPerThread; }));

  // The main window gets the even indexes of every thread, the target the odd ones, each in
  // the thread's order.
  for (const CRecordingWnd* window : {&main, &target}) {
    const WPARAM first = window == &target ? 1 : 0;
    std::map<WPARAM, WPARAM> nextOfThread;
    for (const Received& r : window->received) {
      const WPARAM thread = r.wParam >> 16;
      // Inserts the starting index only when the thread is first seen. The iterator points into
      // the map, so adding 2 below moves the stored expectation on.
      auto [next, fresh] = nextOfThread.try_emplace(thread, first);
      EXPECT_EQ(r.wParam & 0xffff, next->second) << "thread " << thread;
      next->second += 2;
    }
    EXPECT_EQ(nextOfThread.size(), kThreads);
    // Catches records missing at the end: the main window's last index is 298, leaving 300 + 0,
    // and the target's is 299, leaving 300 + 1.
    for (const auto& [thread, next] : nextOfThread)
      EXPECT_EQ(next, kPerThread + first);
  }
}

TEST_F(PostQueueTest, StoppedConsumerLeavesRecordsForTheNextOne) {
  CRecordingWnd main;
  SetMainWindowHandle(main.GetSafeHwnd());
  m_consumer.Start();
  m_consumer.StopAndWait();
  EXPECT_FALSE(m_consumer.m_bRunning);

  PostToWindow(HWND{}, kNumbered, 3);
  QCoreApplication::processEvents();
  EXPECT_TRUE(main.received.empty());

  CWndMessageThread next;
  next.Start();
  EXPECT_TRUE(WaitUntil([&] { return main.received.size() == 1; }));
  next.StopAndWait();
  EXPECT_EQ(main.received, (std::vector<Received>{{kNumbered, 3}}));
}

}  // namespace
