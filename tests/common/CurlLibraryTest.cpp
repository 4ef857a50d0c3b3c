// libcurl is loaded by the first HTTP handle, not at the program's start.

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>

#include "CurlHandle.h"

namespace {

bool CurlMapped() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcurl");
}

}  // namespace

// In a fresh process of its own (the death-test child starts the binary anew), so that no
// earlier test has made a handle.
TEST(CurlLibrary, LoadedByTheFirstHandle) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool before = CurlMapped();
        const CurlHandle handle = NewCurlHandle(QStringLiteral("http://127.0.0.1:9/"));
        std::exit(!before && handle && CurlLibrary::Instance().Loaded() && CurlMapped() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
