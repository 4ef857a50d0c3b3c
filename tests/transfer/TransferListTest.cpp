// The transfer lists: records found by their keys, either way and for any peer, the stale
// record of the same keys replaced, and look-ups whose cost does not grow with the list (the
// lists never shrink in a session).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "TransferList.h"

namespace {

std::shared_ptr<FileTransferTask> Task(std::uint8_t direction, std::uint32_t own,
                                       std::uint32_t peer, std::uint32_t id) {
  auto task = std::make_shared<FileTransferTask>();
  task->direction = direction;
  task->ownId = own;
  task->peerId = peer;
  task->fileId = id;
  return task;
}

// The list filled with count records of user 1 with peers 2 to 11, files 0 to count/10.
void Fill(FileTransferList& list, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i)
    list.Add(Task(static_cast<std::uint8_t>(i % 2), 1, 2 + i % 10, i / 10));
}

// The fastest of five runs of a thousand look-ups of listed records, in nanoseconds.
std::int64_t LookUpTime(const FileTransferList& list, std::uint32_t count) {
  std::int64_t best = INT64_MAX;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (std::uint32_t n = 0; n < 1000; ++n) {
      const std::uint32_t i = (n * 7919) % count;
      if (!list.Find(static_cast<std::uint8_t>(i % 2), 2 + i % 10, i / 10, 1)) return -1;
    }
    best = std::min<std::int64_t>(
        best, std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count());
  }
  return best;
}

}  // namespace

TEST(TransferListTest, RecordsAreFoundByTheirKeys) {
  FileTransferList list;
  const auto sending = Task(1, 1, 2, 7);
  const auto receiving = Task(0, 1, 2, 7);
  const auto otherOwner = Task(1, 3, 2, 7);
  list.Add(sending);
  list.Add(receiving);
  list.Add(otherOwner);
  EXPECT_EQ(list.Find(1, 2, 7, 1), sending);
  EXPECT_EQ(list.Find(0, 2, 7, 1), receiving);
  EXPECT_EQ(list.Find(1, 2, 7, 3), otherOwner);
  EXPECT_EQ(list.Find(1, 9, 7, 1), nullptr);
  EXPECT_EQ(list.FindEitherWay(1, 2, 7), sending);  // the first listed
  EXPECT_EQ(list.FindEitherWay(2, 1, 7), nullptr);
  EXPECT_EQ(list.FindAnyPeer(0, 7, 1), receiving);
  EXPECT_EQ(list.FindAnyPeer(1, 8, 1), nullptr);
  EXPECT_EQ(list.Size(), 3u);
  // A newer record of the same keys replaces the older, which lives while it is held.
  const auto fresh = Task(1, 1, 2, 7);
  list.Add(fresh);
  EXPECT_EQ(list.Size(), 3u);
  EXPECT_EQ(list.Find(1, 2, 7, 1), fresh);
  EXPECT_EQ(sending.use_count(), 1);
  EXPECT_TRUE(list.Remove(fresh.get()));
  EXPECT_FALSE(list.Remove(fresh.get()));
  EXPECT_EQ(list.Size(), 2u);
}

TEST(TransferListTest, LookUpsInTenThousandRecordsCostWhatTheyCostInAHundred) {
  FileTransferList small;
  FileTransferList large;
  Fill(small, 100);
  Fill(large, 10000);
  ASSERT_EQ(large.Size(), 10000u);
  // Every record of the large list is found by its own keys, and only it.
  for (std::uint32_t i = 0; i < 10000; ++i) {
    const auto task = large.Find(static_cast<std::uint8_t>(i % 2), 2 + i % 10, i / 10, 1);
    ASSERT_TRUE(task);
    ASSERT_EQ(task->fileId, i / 10);
    ASSERT_EQ(task->peerId, 2 + i % 10);
  }
  const std::int64_t smallTime = LookUpTime(small, 100);
  const std::int64_t largeTime = LookUpTime(large, 10000);
  ASSERT_GT(smallTime, 0);
  ASSERT_GT(largeTime, 0);
  // A walk through the list would take about a hundred times as long.
  EXPECT_LT(largeTime, smallTime * 10) << smallTime << " ns against " << largeTime << " ns";
}
