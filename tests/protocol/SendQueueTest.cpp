/*
 * Checks how CSendQueue numbers, lays out and orders outgoing packets. The tests queue requests
 * and multi-part messages, take the packets back and decode them, undoing the XOR with the login
 * key to see the plain counter. The last test does this with many threads at once and feeds the
 * parts to CPartAssembler to show that messages survive whole.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "MessagePacket.h"
#include "PacketCommands.h"
#include "PartAssembler.h"
#include "SendQueue.h"

namespace {

class SendQueueTest : public ::testing::Test {
 protected:
  // The key and user id are globals that end up in the packet headers, so they are set for each
  // test and zeroed again afterwards.
  void SetUp() override {
    LoginKey = kKey;
    OwnUserId = kUser;
  }
  void TearDown() override {
    LoginKey = 0;
    OwnUserId = 0;
  }
  static constexpr std::uint32_t kKey = 0x0BADF00D;
  static constexpr std::uint32_t kUser = 4242;
  CSendQueue queue;
};

TEST_F(SendQueueTest, NumbersRequestsWithTheCounterXorTheKey) {
  queue.ResetSequence(1);
  EXPECT_EQ(queue.QueueRequest(CMDG_LOGOFF), 1u);
  EXPECT_EQ(queue.QueueU32(0x01020304, CMDG_GROUP_ADMINS_REQUEST), 2u);
  EXPECT_EQ(queue.Sequence(), 3u);

  auto logoff = queue.TakeFront();
  ASSERT_TRUE(logoff);
  // Length 12, command 5, then the counter under the key (0x0BADF00D ^ 1 = 0x0BADF00C) and user
  // 4242 = 0x1092, all big-endian.
  EXPECT_EQ(*logoff, (PacketBytes{0, 12, 0, 5, 0x0B, 0xAD, 0xF0, 0x0C, 0, 0, 0x10, 0x92}));
  auto number = queue.TakeFront();
  ASSERT_TRUE(number);
  EXPECT_EQ(*number,
            (PacketBytes{0, 16, 0, 151, 0x0B, 0xAD, 0xF0, 0x0F, 0, 0, 0x10, 0x92, 1, 2, 3, 4}));
  EXPECT_FALSE(queue.TakeFront());
}

TEST_F(SendQueueTest, MultiPartQueuesConsecutiveParts) {
  queue.ResetSequence(5);
  std::vector<std::uint8_t> body(2801, 0x33);
  // An empty body queues nothing and uses up no number: the counter starts at 5 and three parts
  // later stands at 8.
  EXPECT_EQ(queue.QueueMultiPart({}, 17), 0u);
  EXPECT_EQ(queue.Size(), 0u);
  EXPECT_EQ(queue.QueueMultiPart(body, 17), 2801u);
  auto packets = queue.TakeAll();
  // Three packets for 2801 bytes: the last byte no longer fits into two parts.
  ASSERT_EQ(packets.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(DecodeHeader(packets[i].data(), packets[i].size())->mSeqNum ^ kKey, 5 + i);
  }
  EXPECT_EQ(queue.Sequence(), 8u);
}

// Builders on many threads: every counter is taken once, counters rise in queue order, and
// the parts of each message stay together.
TEST_F(SendQueueTest, ConcurrentBuildersKeepNumbersUniqueAndInQueueOrder) {
  queue.ResetSequence(1);
  // Atomic because the wake handler may run on several builder threads at once.
  std::atomic<int> wakes{0};
  queue.SetWakeHandler([&] { ++wakes; });
  constexpr int kThreads = 8;
  constexpr int kPerThread = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread has its own fill byte, so a message mixed from two threads would show. The
      // sizes, 1401 to 1408 bytes, take two parts each.
      std::vector<std::uint8_t> body(1401 + t, static_cast<std::uint8_t>(t));
      for (int i = 0; i < kPerThread; ++i) {
        if (i % 2) {
          queue.QueueRequest(CMDG_CUSTOM_GROUP_UPDATE, {body.data(), 4});
        } else {
          queue.QueueMultiPart(body, 17);
        }
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  // One wake for each queue call, not for each packet: 1600 wakes for 2400 packets.
  EXPECT_EQ(wakes.load(), kThreads * kPerThread);

  auto packets = queue.TakeAll();
  // Half of the 1600 calls queue one packet and half queue two, so 800 pairs of calls make 800 × 3
  // = 2400.
  ASSERT_EQ(packets.size(), static_cast<std::size_t>(kThreads * kPerThread / 2 * 3));
  CPartAssembler assembler;
  std::uint32_t expected = 1;
  int messages = 0;
  for (const auto& packet : packets) {
    auto header = DecodeHeader(packet.data(), packet.size());
    // Compares in queue order, so a gap, a repeated number or a swapped pair stops the test at the
    // first wrong packet.
    ASSERT_EQ(header->mSeqNum ^ kKey, expected++);
    EXPECT_EQ(header->mUserId, kUser);
    if (header->mCmd == CMDG_BROADCAST) {
      auto result = assembler.Add(packet.data(), packet.size());
      ASSERT_EQ(result.error, PacketError::kNone);
      if (result.message) {
        ++messages;
        // One thread's body: every byte the same.
        const std::uint8_t* body = result.message->Body();
        EXPECT_EQ(std::count(body, body + result.message->BodySize(), body[0]),
                  static_cast<std::ptrdiff_t>(result.message->BodySize()));
      }
    } else {
      EXPECT_EQ(assembler.HeldParts(), 0u) << "a request came between the parts of a message";
    }
  }
  EXPECT_EQ(messages, kThreads * kPerThread / 2);
}

}  // namespace
