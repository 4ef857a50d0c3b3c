#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

namespace {

// Every test process runs on the offscreen platform, with its data and config folders inside
// the build tree (never the developer's own), and knows where the build's program folder is.
void SetTestEnvironment() {
  const QByteArray binaryDir = PQ_TEST_BINARY_DIR;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("PQ_TEST_BINARY_DIR", binaryDir.constData(), 0);
  setenv("PELQUARDO_HOME", (binaryDir + "/test-home").constData(), 0);
  setenv("XDG_CONFIG_HOME", (binaryDir + "/test-home/config").constData(), 0);
}

}  // namespace

extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1";
}

int main(int argc, char** argv) {
  SetTestEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
