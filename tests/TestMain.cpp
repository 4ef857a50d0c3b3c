#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "WebEngineSetup.h"

namespace {

// Every test process runs on the offscreen platform and knows where the build's program folder
// is. Its data, config and runtime folders lie in a fresh folder of its own (never the
// developer's, never another test process's), removed when the process ends.
void SetTestEnvironment(const QTemporaryDir& home) {
  const QByteArray binaryDir = PQ_TEST_BINARY_DIR;
  const QByteArray root = QFile::encodeName(home.path());
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("PQ_TEST_BINARY_DIR", binaryDir.constData(), 0);
  setenv("PQ_TEST_SOURCE_DIR", PQ_TEST_SOURCE_DIR, 0);
  setenv("PELQUARDO_HOME", (root + "/data").constData(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
  setenv("XDG_RUNTIME_DIR", root.constData(), 1);
  // Keys of the files the tests create are derived with a few iterations, not the program's
  // tens of thousands (see client/database/CipherKeys.h).
  setenv("PQ_TEST_KDF_ITER", "4", 0);
}

}  // namespace

extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1";
}

int main(int argc, char** argv) {
  const QTemporaryDir home(QDir::tempPath() + QStringLiteral("/pelquardo-test-XXXXXX"));
  if (!home.isValid()) {
    std::fprintf(stderr, "cannot create the test folder: %s\n", qPrintable(home.errorString()));
    return EXIT_FAILURE;
  }
  SetTestEnvironment(home);
  ::testing::InitGoogleTest(&argc, argv);
  // The pages the tests show are files they wrote themselves.
  PrepareWebEngine(ChromiumSandbox::Off);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
