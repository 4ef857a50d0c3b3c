#include <gtest/gtest.h>

#include <thread>

#include "SkinWindows.h"
#include "UiThread.h"

namespace {

int g_reports = 0;

void CountReport(const char*, int, const char*) {
  ++g_reports;
}

// The list of skinned windows belongs to the UI thread: entering or leaving it, or announcing a
// skin change, from any other thread is caught.
TEST(SkinWindowsTest, ListChangesOffTheUiThreadAreCaught) {
  g_reports = 0;
  const UiThread::FailureHandler previous = UiThread::SetFailureHandler(&CountReport);
  const HWND window = static_cast<HWND>(424242);
  RegisterSkinWindow(window);
  UnregisterSkinWindow(window);
  EXPECT_EQ(g_reports, 0);

  std::thread worker([&] {
    RegisterSkinWindow(window);
    UnregisterSkinWindow(window);
    NotifySkinChanged();
  });
  worker.join();
  UiThread::SetFailureHandler(previous);
  EXPECT_EQ(g_reports, 3);
}

}  // namespace
