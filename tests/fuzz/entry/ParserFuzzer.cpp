// libFuzzer entry of the parsers of received data (built with -DPQ_FUZZ=ON and clang): the
// target is named by PQ_FUZZ_TARGET (see FuzzTargetsTest for the names), Packets by default.
// The process works in a fresh folder of its own on the offscreen platform, as a test does.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzTarget.h"

namespace {

const FuzzTarget& ChosenTarget() {
  const char* name = std::getenv("PQ_FUZZ_TARGET");
  for (const FuzzTarget* target : AllFuzzTargets()) {
    if (name == nullptr || std::strcmp(name, target->name) == 0) return *target;
  }
  std::fprintf(stderr, "no fuzz target named %s\n", name);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static const QTemporaryDir home(QDir::tempPath() + QStringLiteral("/pelquardo-fuzz-XXXXXX"));
  const QByteArray root = QFile::encodeName(home.path());
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("PQ_TEST_BINARY_DIR", PQ_TEST_BINARY_DIR, 0);
  setenv("PELQUARDO_HOME", (root + "/data").constData(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
  setenv("XDG_RUNTIME_DIR", root.constData(), 1);
  setenv("PQ_TEST_KDF_ITER", "4", 0);
  static QApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzTarget& target = ChosenTarget();
  // Set up once and kept for the whole process.
  static const std::shared_ptr<void> environment = target.prepare ? target.prepare() : nullptr;
  target.feed({data, size}, [](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "invariant broken: %s\n", what);
      std::abort();
    }
  });
  return 0;
}
