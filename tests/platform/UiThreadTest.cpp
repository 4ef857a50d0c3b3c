/*
 * Checks the UI thread guard: a recording handler replaces the failure handler, so a failed check
 * adds the function's name to a list. The test runs the guarded function on its own thread, then
 * on a worker.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "UiThread.h"

namespace {

std::vector<std::string> g_reports;

void RecordReport(const char*, int, const char* function) {
  g_reports.emplace_back(function);
}

void TouchUiState() {
  PQ_ASSERT_UI_THREAD();
}

// Records the reports of failed checks instead of aborting, for one test.
class UiThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_reports.clear();
    m_previous = UiThread::SetFailureHandler(&RecordReport);
  }
  void TearDown() override { UiThread::SetFailureHandler(m_previous); }

  UiThread::FailureHandler m_previous = nullptr;
};

TEST_F(UiThreadTest, CheckPassesOnTheUiThreadAndReportsAnyOtherThread) {
  EXPECT_TRUE(UiThread::IsCurrent());
  TouchUiState();
  EXPECT_TRUE(g_reports.empty());

  // Starts as true so that the worker must really change it; both results are read after the join.
  bool current = true;
  std::thread worker([&] {
    current = UiThread::IsCurrent();
    TouchUiState();
  });
  worker.join();
  EXPECT_FALSE(current);
  EXPECT_EQ(g_reports, (std::vector<std::string>{"TouchUiState"}));
}

}  // namespace
