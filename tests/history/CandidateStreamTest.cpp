// The hand-over of a search index's ids from the thread that lists them to the threads that
// confirm them: every listed id of the conversation goes out exactly once, never before every
// side of the conversation has handed its ids over, and a stop or the list's end lets every
// waiting thread go.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "CandidateStream.h"

namespace {

TEST(IdSetTest, FindsExactlyTheIdsGivenInAnyOrderDenseOrSparse) {
  struct Case {
    std::vector<std::int32_t> ids;
    std::vector<std::int32_t> outside;
  };
  const Case cases[] = {
      {{}, {0, 1, INT_MAX}},
      {{5, 3, 9, 4, 3}, {2, 6, 7, 8, 10, 0, INT_MAX, INT_MIN}},  // a bit per id
      {{1000000, 1, 7}, {0, 2, 6, 8, 999999, 1000001}},          // searched
      {{INT_MAX, 1}, {0, 2, INT_MAX - 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ids.size());
    const auto has = IdSet(c.ids);
    for (const std::int32_t id : c.ids)
      EXPECT_TRUE(has(id)) << id;
    for (const std::int32_t id : c.outside)
      EXPECT_FALSE(has(id)) << id;
  }
}

// Four confirming threads wait from the start; the ids come in chunks while the sides are
// still reading. Each id of the list that a side holds goes out once, in ascending runs, and
// only after the last side.
TEST(CandidateStreamTest, HandsOutEachListedIdOfTheConversationOnceAfterEverySide) {
  constexpr int kListed = 20000;
  CandidateStream stream(2);
  std::atomic<bool> sidesDone{false};
  std::atomic<bool> earlyRun{false};
  std::mutex gathered;
  std::vector<std::int32_t> handedOut;
  std::vector<std::thread> confirming;
  for (int i = 0; i < 4; ++i) {
    confirming.emplace_back([&] {
      while (const std::optional<std::vector<std::int32_t>> run = stream.Next()) {
        if (!sidesDone) earlyRun = true;
        EXPECT_TRUE(std::is_sorted(run->begin(), run->end()));
        const std::lock_guard lock(gathered);
        handedOut.insert(handedOut.end(), run->begin(), run->end());
      }
    });
  }
  std::thread listing([&] {
    std::vector<std::int32_t> chunk;
    for (std::int32_t id = 1; id <= kListed; ++id) {
      chunk.push_back(id);
      if (chunk.size() == 777) {
        stream.Add(chunk);
        chunk.clear();
      }
    }
    stream.Add(chunk);
    stream.EndList();
  });
  // The sides: multiples of 3 and of 7 (some of both), a few beyond the list.
  std::vector<std::int32_t> threes, sevens;
  for (std::int32_t id = 3; id <= kListed + 300; id += 3)
    threes.push_back(id);
  for (std::int32_t id = (kListed + 700) / 7 * 7; id >= 7; id -= 7)
    sevens.push_back(id);
  stream.AddSide(threes);
  sidesDone = true;
  stream.AddSide(sevens);
  listing.join();
  for (std::thread& thread : confirming)
    thread.join();

  EXPECT_FALSE(earlyRun);
  std::vector<std::int32_t> expected;
  for (std::int32_t id = 1; id <= kListed; ++id)
    if (id % 3 == 0 || id % 7 == 0) expected.push_back(id);
  std::sort(handedOut.begin(), handedOut.end());
  EXPECT_EQ(handedOut, expected);
}

// Threads waiting for the sides, for more ids, or for nothing at all are let go by a stop
// with nothing; so is every later call. A list that ends lets them go once it is handed out.
TEST(CandidateStreamTest, AStopOrTheListsEndLetsEveryWaitingThreadGo) {
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop);
    CandidateStream stream(1);
    std::atomic<int> runs{0};
    std::atomic<int> ended{0};
    std::vector<std::thread> confirming;
    for (int i = 0; i < 3; ++i) {
      confirming.emplace_back([&] {
        while (stream.Next())
          ++runs;
        ++ended;
      });
    }
    stream.Add(std::vector<std::int32_t>{1, 2, 3});
    if (stop) {
      stream.Stop();  // the side never came
    } else {
      stream.AddSide({2});
      stream.EndList();
    }
    for (std::thread& thread : confirming)
      thread.join();
    EXPECT_EQ(ended, 3);
    EXPECT_EQ(runs, stop ? 0 : 1);
    EXPECT_EQ(stream.Stopped(), stop);
    EXPECT_FALSE(stream.Next());
  }
}

}  // namespace
