// The file-id counter at the main window's opening: what setup.ini keeps of it is read whole
// (also beyond 32 bits and in the older negative form), and the counter never goes back.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "FileIdCounter.h"
#include "ProfileIni.h"

namespace {

TEST(FileIdCounterTest, TheSavedStartIsReadWhole) {
  QTemporaryDir folder;
  const QString path = folder.filePath("setup.ini");
  EXPECT_EQ(FileIdCounter::ReadStartId(path), 0u);
  const struct {
    const char* text;
    std::uint64_t value;
  } cases[] = {{"0", 0},
               {"4711", 4711},
               {"8589934593", 8589934593ull},
               {"18446744073709551615", 18446744073709551615ull},
               {"-2", 4294967294ull},
               {"-9999999999", 0},
               {"abc", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ProfileIni::WriteString(path, "FileId", "StartId", c.text);
    EXPECT_EQ(FileIdCounter::ReadStartId(path), c.value);
  }
}

TEST(FileIdCounterTest, TheCounterNeverGoesBack) {
  const struct {
    std::uint64_t counter, startId, counterAfter, saved;
  } cases[] = {
      {500, 0, 500, 500},       // nothing saved: the counter's value is saved
      {500, 100, 500, 100},     // the counter is ahead: kept
      {500, 9000, 9000, 9000},  // the saved start is ahead: the counter jumps
      {500, 8589934593ull, 8589934593ull, 8589934593ull},  // beyond 32 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startId);
    FileIdCounter::Set(c.counter);
    EXPECT_EQ(FileIdCounter::ApplySavedStart(c.startId), c.saved);
    EXPECT_EQ(FileIdCounter::Value(), c.counterAfter);
  }
  FileIdCounter::Set(0);
}

}  // namespace
