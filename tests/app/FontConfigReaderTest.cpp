#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "FontConfigReader.h"

namespace {

// The window's thread, waiting before its first text, comes back only once the reader has read
// the configuration: a font looked up before that would read it a second time.
TEST(FontConfigReader, TheWaitEndsOnlyOnceTheConfigurationHasBeenRead) {
  std::latch reading(1), mayEnd(1);
  std::atomic<bool> read = false;
  FontConfigReader reader([&] {
    reading.count_down();
    mayEnd.wait();
    read = true;
    return true;
  });
  reading.wait();
  std::jthread releaser([&] { mayEnd.count_down(); });
  FontConfigReader::WaitUntilRead();
  EXPECT_TRUE(read);
}

// Without a reader (or once it has ended) there is nothing to wait for, and a reader that fails
// ends as one that succeeds.
TEST(FontConfigReader, WithoutAReaderOrAfterItTheWaitReturnsAtOnce) {
  FontConfigReader::WaitUntilRead();
  std::atomic<int> reads = 0;
  {
    FontConfigReader failing([&] {
      ++reads;
      return false;
    });
    FontConfigReader::WaitUntilRead();
    EXPECT_EQ(reads, 1);
    FontConfigReader::WaitUntilRead();
  }
  FontConfigReader::WaitUntilRead();
  EXPECT_EQ(reads, 1);
}

}  // namespace
