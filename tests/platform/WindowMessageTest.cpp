#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CountedRecord.h"
#include "TestSupport.h"
#include "Wnd.h"

namespace {

constexpr UINT kNumbered = WM_USER + 1;
constexpr Msg<std::string> kText{WM_USER + 2};
constexpr UINT kAnswer = WM_USER + 3;
constexpr UINT kBaseOnly = WM_USER + 4;
constexpr UINT kOverridden = WM_USER + 5;
constexpr UINT kUnmapped = WM_USER + 6;
constexpr Msg<CountedRecord> kCounted{WM_USER + 7};     // taken by the window
constexpr Msg<CountedRecord> kCountedLeft{WM_USER + 8};  // not in the window's map
// The same number as kCounted with another record type.
constexpr Msg<std::string> kCountedAsText{kCounted.id};

// Records what reaches it through its message map.
class CRecordingWnd : public CWnd {
 public:
  std::vector<WPARAM> numbers;
  std::vector<std::string> texts;
  std::vector<int> counted;
  QThread* answeredOn = nullptr;

 protected:
  LRESULT OnNumbered(WPARAM wParam, LPARAM) {
    numbers.push_back(wParam);
    return 0;
  }
  LRESULT OnText(WPARAM, LPARAM lParam) {
    const std::unique_ptr<std::string> text = kText.Take(lParam);
    texts.push_back(text ? *text : std::string("(none)"));
    return 0;
  }
  LRESULT OnCounted(WPARAM, LPARAM lParam) {
    const std::unique_ptr<CountedRecord> record = kCounted.Take(lParam);
    counted.push_back(record ? record->value : -1);
    return 0;
  }
  LRESULT OnAnswer(WPARAM wParam, LPARAM lParam) {
    answeredOn = QThread::currentThread();
    return static_cast<LRESULT>(wParam) * 1000 + lParam;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingWnd, CWnd)
ON_MESSAGE(kNumbered, OnNumbered)
ON_MESSAGE(kText, OnText)
ON_MESSAGE(kAnswer, OnAnswer)
ON_MESSAGE(kCounted, OnCounted)
END_MESSAGE_MAP()

class CBaseWnd : public CWnd {
 protected:
  LRESULT OnBaseOnly(WPARAM, LPARAM) { return 1; }
  LRESULT OnOverriddenInBase(WPARAM, LPARAM) { return 2; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_MESSAGE(kBaseOnly, OnBaseOnly)
ON_MESSAGE(kOverridden, OnOverriddenInBase)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
 protected:
  LRESULT OnOverridden(WPARAM, LPARAM) { return 3; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_MESSAGE(kOverridden, OnOverridden)
END_MESSAGE_MAP()

// A class that declares a map without entries of its own.
class CEmptyMapWnd : public CDerivedWnd {
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEmptyMapWnd, CDerivedWnd)
END_MESSAGE_MAP()

TEST(WindowMessageTest, PostsFromSeveralThreadsKeepEachThreadsOrder) {
  constexpr WPARAM kThreads = 4;
  constexpr WPARAM kPerThread = 500;
  CRecordingWnd window;
  const HWND handle = window.GetSafeHwnd();

  std::vector<std::thread> threads;
  for (WPARAM t = 0; t < kThreads; ++t) {
    threads.emplace_back([=] {
      for (WPARAM i = 0; i < kPerThread; ++i)
        EXPECT_TRUE(PostMessage(handle, kNumbered, t << 16 | i));
    });
  }
  for (auto& thread : threads)
    thread.join();
  ASSERT_TRUE(WaitUntil([&] { return window.numbers.size() == kThreads * kPerThread; }));

  std::map<WPARAM, WPARAM> nextOfThread;
  for (const WPARAM number : window.numbers) {
    const WPARAM thread = number >> 16;
    EXPECT_EQ(number & 0xffff, nextOfThread[thread]++) << "thread " << thread;
  }
  for (WPARAM t = 0; t < kThreads; ++t)
    EXPECT_EQ(nextOfThread[t], kPerThread);
}

TEST(WindowMessageTest, PostsFromOneThreadArriveInPostingOrder) {
  CRecordingWnd window;
  std::vector<WPARAM> expected;
  for (WPARAM i = 0; i < 300; ++i) {
    // Alternate between the free function and the member.
    EXPECT_TRUE(i % 2 ? window.PostMessage(kNumbered, i)
                      : PostMessage(window.GetSafeHwnd(), kNumbered, i));
    expected.push_back(i);
  }
  ASSERT_TRUE(WaitUntil([&] { return window.numbers.size() == expected.size(); }));
  EXPECT_EQ(window.numbers, expected);
}

TEST(WindowMessageTest, TypedRecordTravelsFromAWorkerToTheHandler) {
  CRecordingWnd window;
  const HWND handle = window.GetSafeHwnd();
  std::thread sender([&] {
    EXPECT_TRUE(PostMessage(handle, kText, 0, std::make_unique<std::string>("来自后台的消息")));
  });
  sender.join();
  ASSERT_TRUE(WaitUntil([&] { return window.texts.size() == 1; }));
  EXPECT_EQ(window.texts[0], "来自后台的消息");
  // The member posts the same way.
  EXPECT_TRUE(window.PostMessage(kText, 0, std::make_unique<std::string>("second")));
  ASSERT_TRUE(WaitUntil([&] { return window.texts.size() == 2; }));
  EXPECT_EQ(window.texts[1], "second");
}

// Every way a posted record can end: taken by the handler, not taken, taken with a declaration
// of another type, left undelivered when the window goes, refused for a window that is gone.
TEST(WindowMessageTest, EveryPostedRecordIsFreedWithItsOwnType) {
  ASSERT_EQ(CountedRecord::live.load(), 0);
  {
    CRecordingWnd window;
    EXPECT_TRUE(window.PostMessage(kCounted, 0, std::make_unique<CountedRecord>(7)));
    EXPECT_TRUE(window.PostMessage(kCountedLeft, 0, std::make_unique<CountedRecord>(8)));
    EXPECT_TRUE(window.PostMessage(kNumbered, 1));
    ASSERT_TRUE(WaitUntil([&] { return window.numbers.size() == 1; }));
    EXPECT_EQ(window.counted, (std::vector<int>{7}));
    EXPECT_EQ(CountedRecord::live.load(), 0);
  }
  {
    // A record taken with a declaration of another type is not handed out, and still freed.
    CRecordingWnd window;
    EXPECT_TRUE(window.PostMessage(kCountedAsText, 0, std::make_unique<std::string>("text")));
    EXPECT_TRUE(window.PostMessage(kNumbered, 2));
    ASSERT_TRUE(WaitUntil([&] { return window.numbers.size() == 1; }));
    EXPECT_EQ(window.counted, (std::vector<int>{-1}));

    PostedPayload payload(std::make_unique<CountedRecord>(9));
    EXPECT_FALSE(kCountedAsText.Take(payload));
    EXPECT_EQ(CountedRecord::live.load(), 1);
  }
  EXPECT_EQ(CountedRecord::live.load(), 0);
  {
    auto window = std::make_unique<CRecordingWnd>();
    for (int i = 0; i < 5; ++i)
      EXPECT_TRUE(window->PostMessage(kCounted, 0, std::make_unique<CountedRecord>(i)));
    EXPECT_EQ(CountedRecord::live.load(), 5);
    window.reset();  // before the events were delivered
    EXPECT_EQ(CountedRecord::live.load(), 0);
  }
  {
    auto window = std::make_unique<CRecordingWnd>();
    const HWND gone = window->GetSafeHwnd();
    window.reset();
    auto record = std::make_unique<CountedRecord>(3);
    EXPECT_FALSE(PostMessage(gone, kCounted, 0, std::move(record)));
    ASSERT_TRUE(record) << "a refused record stays with the sender";
    EXPECT_EQ(record->value, 3);
  }
  EXPECT_EQ(CountedRecord::live.load(), 0);
}

TEST(WindowMessageTest, DestroyedWindowIsGoneAndItsHandleNeverComesBack) {
  auto window = std::make_unique<CRecordingWnd>();
  const HWND old = window->GetSafeHwnd();
  EXPECT_NE(old, HWND{});
  EXPECT_TRUE(IsWindow(old));
  window.reset();

  EXPECT_FALSE(IsWindow(old));
  EXPECT_FALSE(PostMessage(old, kNumbered, 1));
  EXPECT_EQ(SendMessage(old, kAnswer, 1, 2), 0);
  EXPECT_FALSE(IsWindow(HWND{}));
  EXPECT_FALSE(PostMessage(HWND{}, kNumbered, 1));

  CRecordingWnd newer;
  EXPECT_NE(newer.GetSafeHwnd(), old);
  EXPECT_FALSE(IsWindow(old));
}

TEST(WindowMessageTest, MessagesStillQueuedForADestroyedWindowAreDiscarded) {
  auto window = std::make_unique<CRecordingWnd>();
  for (WPARAM i = 0; i < 10; ++i)
    ASSERT_TRUE(window->PostMessage(kNumbered, i));
  window.reset();
  // Nothing may reach the destroyed window (ASan reports a use after free otherwise).
  QCoreApplication::processEvents();
  CRecordingWnd witness;
  witness.PostMessage(kNumbered, 1);
  EXPECT_TRUE(WaitUntil([&] { return witness.numbers.size() == 1; }));
}

TEST(WindowMessageTest, SendMessageRunsTheHandlerOnTheUiThread) {
  CRecordingWnd window;
  const HWND handle = window.GetSafeHwnd();

  // From the UI thread: at once.
  EXPECT_EQ(SendMessage(handle, kAnswer, 4, 2), 4002);
  EXPECT_EQ(window.SendMessage(kAnswer, 5, 1), 5001);
  EXPECT_EQ(window.answeredOn, QThread::currentThread());

  // From a worker: blocks until the UI thread ran the handler.
  window.answeredOn = nullptr;
  std::atomic<LRESULT> fromWorker{-1};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    fromWorker = SendMessage(handle, kAnswer, 7, 3);
    done = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(fromWorker, 7003);
  EXPECT_EQ(window.answeredOn, QThread::currentThread());
}

TEST(WindowMessageTest, SendMessageFromAWorkerToAWindowDestroyedOnTheWayReturnsZero) {
  auto window = std::make_unique<CRecordingWnd>();
  const HWND handle = window->GetSafeHwnd();
  std::atomic<LRESULT> result{-1};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    result = SendMessage(handle, kAnswer, 7, 3);
    done = true;
  });
  // The call is queued for the UI thread (or the worker finds the window gone already).
  window.reset();
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(result, 0);
}

TEST(WindowMessageTest, MessageMapsChainToTheBaseClass) {
  struct Case {
    UINT message;
    LRESULT derived;
    LRESULT base;
  };
  const Case cases[] = {
      {kBaseOnly, 1, 1},    // only the base maps it
      {kOverridden, 3, 2},  // the derived entry wins over the base entry
      {kUnmapped, 0, 0},    // nobody maps it
  };
  CBaseWnd base;
  CDerivedWnd derived;
  CEmptyMapWnd emptyMap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(base.SendMessage(c.message), c.base);
    EXPECT_EQ(derived.SendMessage(c.message), c.derived);
    EXPECT_EQ(emptyMap.SendMessage(c.message), c.derived);
  }
}

class CTimerWnd : public CWnd {
 public:
  CTimerWnd() { clock.start(); }

  QElapsedTimer clock;
  std::map<UINT_PTR, int> fired;
  std::map<UINT_PTR, std::vector<qint64>> firedAtMs;  // on the window's clock

 protected:
  void OnTimer(UINT_PTR id) override {
    ++fired[id];
    firedAtMs[id].push_back(clock.elapsed());
  }
};

TEST(WindowTimerTest, FiresRepeatedlyUntilKilled) {
  CTimerWnd window;
  ASSERT_TRUE(window.SetTimer(1, 20));
  ASSERT_TRUE(window.SetTimer(2, 20));
  ASSERT_TRUE(WaitUntil([&] { return window.fired[1] >= 3 && window.fired[2] >= 3; }));

  EXPECT_TRUE(window.KillTimer(1));
  EXPECT_FALSE(window.KillTimer(1));
  EXPECT_FALSE(window.KillTimer(99));
  const int afterKill = window.fired[1];
  const int otherBefore = window.fired[2];
  // The other timer of the same period keeps running; the killed one would have run as often.
  EXPECT_TRUE(WaitUntil([&] { return window.fired[2] >= otherBefore + 3; }));
  EXPECT_EQ(window.fired[1], afterKill);
}

TEST(WindowTimerTest, SetTimerWithTheSameIdRestartsIt) {
  CTimerWnd window;
  ASSERT_TRUE(window.SetTimer(7, 300));
  // Two ticks of a 100 ms timer: at least 200 ms of the first period have passed.
  ASSERT_TRUE(window.SetTimer(8, 100));
  ASSERT_TRUE(WaitUntil([&] { return window.fired[8] >= 2; }));
  EXPECT_TRUE(window.KillTimer(8));
  const qint64 restartedAt = window.clock.elapsed();
  const int before = window.fired[7];    // none unless the machine stalled past 300 ms
  ASSERT_TRUE(window.SetTimer(7, 300));  // the next tick is 300 ms from now, not 100
  EXPECT_TRUE(WaitUntil([&] { return window.fired[7] > before; }));
  // Timers may run a little early (coarse timers allow 5 %, and the clock counts whole
  // milliseconds); a timer that was not restarted would fire within 100 ms.
  EXPECT_GE(window.firedAtMs[7].back() - restartedAt, 250);
  EXPECT_TRUE(window.KillTimer(7));
  EXPECT_FALSE(window.KillTimer(7));  // one timer per id
}

}  // namespace
