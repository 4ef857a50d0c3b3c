#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "FontRules.h"
#include "OpenCheck.h"
#include "WebEngineSetup.h"

namespace {

// Every test process runs on the offscreen platform and knows where the build's program folder
// is. Its data, config, cache, runtime and temporary folders lie in a fresh folder of its own
// (never the developer's, never another test process's), removed when the process ends.
void SetTestEnvironment(const QTemporaryDir& home) {
  const QByteArray binaryDir = PQ_TEST_BINARY_DIR;
  const QByteArray root = QFile::encodeName(home.path());
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("PQ_TEST_BINARY_DIR", binaryDir.constData(), 0);
  setenv("PQ_TEST_SOURCE_DIR", PQ_TEST_SOURCE_DIR, 0);
  setenv("PELQUARDO_HOME", (root + "/data").constData(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
  setenv("XDG_DATA_HOME", (root + "/share").constData(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
  setenv("XDG_RUNTIME_DIR", root.constData(), 1);
  QDir(home.path()).mkdir(QStringLiteral("tmp"));
  setenv("TMPDIR", (root + "/tmp").constData(), 1);
  // Keys of the files the tests create are derived with a few iterations, not the program's
  // tens of thousands (see client/database/CipherKeys.h).
  setenv("PQ_TEST_KDF_ITER", "4", 0);
}

// The test process keeps to its own folder; it reads the build and the sources, and of the
// user's home only the font caches the font library keeps there.
void StartOpenCheck(const QTemporaryDir& home, const QString& systemTemp) {
  OpenCheck::Folders folders;
  folders.own = QFile::encodeName(home.path()).toStdString();
  folders.systemTemp = QFile::encodeName(systemTemp).toStdString();
  const std::string binaryDir = std::getenv("PQ_TEST_BINARY_DIR");
  folders.screenshots = binaryDir + "/screenshots";
  folders.readable = {binaryDir, std::getenv("PQ_TEST_SOURCE_DIR")};
  if (const char* userHome = std::getenv("HOME"); userHome != nullptr && userHome[0] == '/') {
    folders.home = userHome;
    for (const char* fonts : {"/.cache/fontconfig", "/.fontconfig", "/.config/fontconfig",
                              "/.fonts", "/.local/share/fonts"}) {
      folders.readable.push_back(folders.home + fonts);
    }
  }
  OpenCheck::Start(std::move(folders));
}

}  // namespace

extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1";
}

int main(int argc, char** argv) {
  const QString systemTemp = QDir::tempPath();
  const QTemporaryDir home(systemTemp + QStringLiteral("/pelquardo-test-XXXXXX"));
  if (!home.isValid()) {
    std::fprintf(stderr, "cannot create the test folder: %s\n", qPrintable(home.errorString()));
    return EXIT_FAILURE;
  }
  SetTestEnvironment(home);
  StartOpenCheck(home, systemTemp);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new OpenCheck::Listener);
  // The pages the tests show are files they wrote themselves.
  PrepareWebEngine(ChromiumSandbox::Off);
  // Text is drawn with the program's font rules, as the program draws it.
  if (!ApplyProgramFontRules()) {
    std::fprintf(stderr, "the program's font rules could not be applied\n");
    return EXIT_FAILURE;
  }
  QApplication app(argc, argv);
  int result = RUN_ALL_TESTS();
  // Opens outside a test (a suite's set-up or tear-down, the start) fail the run.
  for (const std::string& open : OpenCheck::TakeOutsideOpens()) {
    std::fprintf(stderr, "The tests opened a file outside their folders: %s\n", open.c_str());
    result = EXIT_FAILURE;
  }
  return result;
}
