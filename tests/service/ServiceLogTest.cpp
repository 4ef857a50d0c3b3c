// The service's log keeps repeated lines of one kind to a few, with their count.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ServiceLog.h"
#include "ServiceTestClient.h"
#include "StandinService.h"

namespace {

// Takes the log's lines for a test, on a clock the test sets.
class CapturedLog {
 public:
  CapturedLog() {
    SetServiceLogOutput(
        [this](std::string_view line) {
          const std::lock_guard lock(m_mutex);
          m_lines.emplace_back(line);
        },
        [this] { return m_nowMs.load(); });
  }
  ~CapturedLog() { SetServiceLogOutput({}, {}); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::vector<std::string> Lines() {
    const std::lock_guard lock(m_mutex);
    return m_lines;
  }
  // The lines that begin with the text.
  std::vector<std::string> LinesOf(const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& line : Lines()) {
      if (line.starts_with(start)) found.push_back(line);
    }
    return found;
  }

  std::atomic<std::int64_t> m_nowMs{0};

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

}  // namespace

TEST(ServiceLog, RepeatsOfOneKindAreHeldBackAndCounted) {
  CapturedLog log;
  struct Step {
    std::int64_t atMs;
    int kind;             // 0 or 1: two call sites
    const char* written;  // nullptr: held back
  };
  const Step steps[] = {
      {0, 0, "first 1"},
      {10, 0, nullptr},
      {999, 0, nullptr},
      {500, 1, "second 4"},  // another kind is not held back by the first
      {1000, 0, "first 5 (and 2 more like it since the last)"},
      {1500, 0, nullptr},
      {5000, 0, "first 7 (and 1 more like it since the last)"},
      {5001, 1, "second 8"},  // a kind written without repeats between says nothing of them
  };
  int number = 0;
  for (const Step& step : steps) {
    log.m_nowMs = step.atMs;
    const std::size_t before = log.Lines().size();
    ++number;
    if (step.kind == 0) {
      ServiceLog("first %d", number);
    } else {
      ServiceLog("second %d", number);
    }
    const auto lines = log.Lines();
    if (step.written == nullptr) {
      EXPECT_EQ(lines.size(), before) << number;
    } else {
      ASSERT_EQ(lines.size(), before + 1) << number;
      EXPECT_EQ(lines.back(), step.written) << number;
    }
  }
  log.m_nowMs = 5002;
  ServiceLog("first %d", 9);
  ServiceLog("first %d", 10);
  ServiceLogFlush();
  EXPECT_EQ(log.Lines().back(), "2 more lines like \"first %d\"");
  const std::size_t count = log.Lines().size();
  ServiceLogFlush();  // nothing more held back
  EXPECT_EQ(log.Lines().size(), count);
}

// A flood that goes on for seconds costs a line a second, and the counts the lines carry,
// with the closing summary, account for every line of the flood.
TEST(ServiceLog, ALongFloodCostsALineASecondAndEveryLineIsCounted) {
  CapturedLog log;
  constexpr int kSeconds = 10;
  constexpr int kPerSecond = 1000;
  for (int i = 0; i < kSeconds * kPerSecond; ++i) {
    log.m_nowMs = std::int64_t{i} * 1000 / kPerSecond;
    ServiceLog("flood %d", i);
  }
  ServiceLogFlush();
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), std::size_t{kSeconds} + 1);  // one a second, then the summary
  const std::string& summary = lines.back();
  ASSERT_TRUE(summary.ends_with(" more lines like \"flood %d\"")) << summary;
  std::uint64_t accounted = std::stoull(summary);  // held back at the end
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const auto more = lines[i].find("(and ");
    accounted += 1 + (more == std::string::npos ? 0 : std::stoull(lines[i].substr(more + 5)));
  }
  EXPECT_EQ(accounted, std::uint64_t{kSeconds} * kPerSecond);
}

TEST(ServiceLog, AFloodOfBadDatagramsCostsOneLine) {
  CapturedLog log;  // the clock stands still: every repeat is held back
  QTemporaryDir dir;
  ServiceOptions options;
  options.dbPath = dir.filePath("directory.db").toStdString();
  StandinService service(options);
  service.Open();
  std::thread thread([&service] { service.Run(); });
  UdpTestClient flood;
  const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8};
  constexpr int kBatches = 20;
  constexpr int kBatch = 100;
  for (int batch = 0; batch < kBatches; ++batch) {
    for (int i = 0; i < kBatch; ++i)
      flood.Send(service.Ports().login, garbage);
    // The service drains its datagram socket before it answers the hook, so no batch
    // overflows the socket's buffer.
    EXPECT_EQ(HookCommand(service.Ports().phone, "session nobody"), "error not signed in");
  }
  service.Stop();
  thread.join();
  EXPECT_EQ(log.LinesOf("login: datagram dropped").size(), 1u);
  EXPECT_EQ(log.LinesOf(std::to_string(kBatches * kBatch - 1) +
                        " more lines like \"login: datagram dropped")
                .size(),
            1u);
  EXPECT_LT(log.Lines().size(), 10u);
}
