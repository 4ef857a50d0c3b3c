// The attachment queues: how often an entry may be queued, the back-off of downloads and
// retried uploads, and a due entry handed out before entries still waiting.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AttachmentQueues.h"
#include "TestSupport.h"

namespace {

// Drives the download and upload queues with a hand-set clock, so back-off is checked without
// sleeping. Function captures this, so a Clock is declared before the lists that read it and stays
// in place while they live. Pop hands out a copy carrying the entry's counters, and tests that
// follow an entry through several tries queue that copy again. The last two tests block a worker
// thread in Take instead and release it with Wake or Add.
struct Clock {
  std::uint32_t now = 1'700'000'000;
  AttachmentClock Function() {
    return [this] { return now; };
  }
};

TEST(AttachmentQueues, LimitsOfQueueing) {
  struct Case {
    const char* name;
    std::function<void(CAttachmentRecvList&, CAttachmentSendList&, AttachmentRecvEntry&,
                       AttachmentSendItem&)>
        queue;
    bool upload;
    int accepted;  // how many queueings of one entry are kept
  };
  const std::vector<Case> cases = {
      {"download add", [](auto& d, auto&, auto& e, auto&) { d.Add(e); }, false, 10},
      {"download retry", [](auto& d, auto&, auto& e, auto&) { d.Retry(e); }, false, 100},
      {"upload add", [](auto&, auto& u, auto&, auto& e) { u.Add(e); }, true, 20},
      {"upload retry", [](auto&, auto& u, auto&, auto& e) { u.Retry(e); }, true, 20},
  };
  for (const Case& c : cases) {
    Clock clock;
    CAttachmentRecvList downloads(clock.Function());
    CAttachmentSendList uploads(clock.Function());
    AttachmentRecvEntry download;
    download.item = AttachmentItem{5, 6, 0, "recvpic/5_6"};
    AttachmentSendItem upload;
    upload.upload.localPath = "sendpic/1.png";
    int kept = 0;
    // Goes one attempt past the limit. For the upload cases, 20 queueings come back from Pop with
    // tries 1 to 20; the 21st is refused, Pop finds nothing and the loop breaks with kept at 20.
    for (int attempt = 1; attempt <= c.accepted + 1; ++attempt) {
      c.queue(downloads, uploads, download, upload);
      clock.now += 1000;  // past any back-off
      if (c.upload) {
        auto taken = uploads.Pop();
        if (!taken) break;
        upload = *taken;
        EXPECT_EQ(upload.tries, attempt) << c.name;
      } else {
        auto taken = downloads.Pop();
        if (!taken) break;
        download = *taken;
        EXPECT_EQ(download.tries, attempt) << c.name;
      }
      ++kept;
    }
    EXPECT_EQ(kept, c.accepted) << c.name;
    EXPECT_EQ(downloads.Size() + uploads.Size(), 0u) << c.name;
  }
}

TEST(AttachmentQueues, ADueEntryIsHandedOutBeforeEntriesInBackOff) {
  Clock clock;
  CAttachmentRecvList downloads(clock.Function());
  for (std::uint32_t id = 1; id <= 3; ++id) {
    AttachmentRecvEntry waiting;
    waiting.item.secondId = id;
    waiting.tries = static_cast<int>(id);  // retried: not before now + tries + 1
    downloads.Retry(waiting);
  }
  AttachmentRecvEntry fresh;
  fresh.item.secondId = 99;
  downloads.Add(fresh);
  const auto first = downloads.Pop();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->item.secondId, 99u);
  EXPECT_FALSE(downloads.Pop().has_value());
  EXPECT_EQ(downloads.Size(), 3u) << "the waiting entries keep their place";
  clock.now += 2;
  EXPECT_EQ(downloads.Pop()->item.secondId, 1u);
  EXPECT_FALSE(downloads.Pop().has_value()) << "the others wait one and two seconds more";
  // Four seconds in, id 2 (due at 3) and id 3 (due at 4) are both ready, and they come out in the
  // order they were queued.
  clock.now += 2;
  EXPECT_EQ(downloads.Pop()->item.secondId, 2u);
  EXPECT_EQ(downloads.Pop()->item.secondId, 3u);
}

// A download the server does not hold yet waits 100 ms, then twice as long after each such
// answer, eight times; the ninth answer waits as other failures do (tries seconds).
TEST(AttachmentQueues, AnAbsentFileIsAskedForAgainSoonThenAsAfterOtherFailures) {
  Clock clock;
  // Milliseconds for the short waits, kept apart from the clock's seconds so that each kind of
  // wait can be shown to follow its own time source.
  std::int64_t tick = 5'000;
  CAttachmentRecvList downloads(clock.Function(), [&tick] { return tick; });
  AttachmentRecvEntry entry;
  entry.item = AttachmentItem{5, 6, 0, "recvpic/5_6"};
  downloads.Add(entry);
  entry = *downloads.Pop();
  for (int answer = 1; answer <= CAttachmentRecvList::kShortWaits; ++answer) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(downloads.RetryAbsent(entry));
    // Answer 1 waits 100 ms, answer 4 waits 800 and answer 8 waits 12800. The tick first stops one
    // short of that, so a wait that ends early fails as well as one that ends late.
    const std::int64_t wait = std::int64_t{100} << (answer - 1);
    tick += wait - 1;
    EXPECT_FALSE(downloads.Pop().has_value());
    tick += 1;
    const auto taken = downloads.Pop();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->absentAnswers, answer);
    entry = *taken;
  }
  ASSERT_TRUE(downloads.RetryAbsent(entry));
  tick += 1'000'000;
  EXPECT_FALSE(downloads.Pop().has_value()) << "the short waits are used up";
  // Add made tries 1, the eight short waits raised it to 9 and the ninth answer to 10, which is
  // kShortWaits + 2 and also the seconds to wait.
  clock.now += static_cast<std::uint32_t>(CAttachmentRecvList::kShortWaits + 2);
  const auto late = downloads.Pop();
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(late->tries, CAttachmentRecvList::kShortWaits + 2);
  EXPECT_EQ(late->notBeforeTick, 0);

  // The tries stay bounded: the answer after the hundredth try drops the download.
  AttachmentRecvEntry worn = *late;
  // Clearing absentAnswers brings the short waits back, so 1000 ms is enough for the next Pop.
  // Tries alone decides now: 99 rises to 100 and is kept, the next answer is refused.
  worn.absentAnswers = 0;
  worn.tries = CAttachmentRecvList::kMaxTries - 1;
  EXPECT_TRUE(downloads.RetryAbsent(worn));
  tick += 1'000;
  worn = *downloads.Pop();
  EXPECT_FALSE(downloads.RetryAbsent(worn));
  EXPECT_EQ(downloads.Size(), 0u);
}

TEST(AttachmentQueues, ATransferWaitingInTheQueueIsNotQueuedTwice) {
  Clock clock;
  CAttachmentRecvList downloads(clock.Function());
  CAttachmentSendList uploads(clock.Function());
  AttachmentRecvEntry download;
  download.item = AttachmentItem{5, 6, 0, "recvpic/5_6"};
  downloads.Add(download);
  downloads.Retry(download);
  AttachmentRecvEntry other = download;
  // A different secondId alone makes it another transfer, so three queueings leave two entries.
  other.item.secondId = 7;
  downloads.Add(other);
  EXPECT_EQ(downloads.Size(), 2u);
  AttachmentSendItem upload;
  upload.upload.localPath = "sendpic/1.png";
  upload.upload.pictureId = 1;
  uploads.Add(upload);
  uploads.Add(upload);
  EXPECT_EQ(uploads.Size(), 1u);
}

TEST(AttachmentQueues, ATakeWaitingForWorkEndsAtOnceWhenStopped) {
  CAttachmentSendList uploads;
  std::atomic<bool> stop{false};
  std::optional<AttachmentSendItem> taken;
  std::atomic<pid_t> tid{0};
  std::thread worker([&] {
    tid = CurrentThreadId();
    taken = uploads.Take(stop);
  });
  EXPECT_TRUE(WaitUntil([&] { return tid != 0; }));
  // Stopping before the worker sleeps in Take would test only the flag, not the wake.
  EXPECT_TRUE(WaitUntilThreadBlocked(tid));
  const auto asked = std::chrono::steady_clock::now();
  // The flag is set before Wake, since a worker woken first could find it clear and go back to
  // waiting.
  stop = true;
  uploads.Wake();
  worker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(500));
  EXPECT_FALSE(taken.has_value());
}

TEST(AttachmentQueues, ATakeWakesForANewEntry) {
  CAttachmentSendList uploads;
  std::atomic<bool> stop{false};
  std::optional<AttachmentSendItem> taken;
  std::thread worker([&] { taken = uploads.Take(stop); });
  AttachmentSendItem entry;
  entry.upload.pictureId = 42;
  // May run before or after the worker starts to wait; the entry must reach it either way. Stop
  // stays false, so a missed entry would leave the join hanging.
  uploads.Add(entry);
  worker.join();
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->upload.pictureId, 42u);
}

}  // namespace
