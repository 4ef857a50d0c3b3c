#pragma once
// What the window benchmarks set up before their windows: the build's program folder with its
// generated skin and colours, and a signed-in account's folders in a fresh data folder. Each
// says on standard output why it failed.

#include <QString>
#include <QTemporaryDir>

#include <cstdio>

#include "AppPaths.h"
#include "SessionPaths.h"
#include "SkinCheck.h"
#include "SkinFiles.h"
#include "UserFolders.h"

namespace BenchAccount {

// The build's program folder with the generated skin and its colours loaded.
inline bool UseBuildSkin() {
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  if (!CheckSkinFiles(QStringLiteral("default")).isEmpty()) {
    std::printf("the generated skin is missing\n");
    return false;
  }
  LoadSkinColors();
  return true;
}

// The data folder, and the account bench@demo.pelquardo with its folders made there.
inline bool OpenAccount(const QTemporaryDir& data) {
  AppPaths::SetDataFolder(data.path());
  SessionPaths::SetAccount(QStringLiteral("bench@demo.pelquardo"));
  if (!UserFolders::Setup()) {
    std::printf("the account's folders could not be made\n");
    return false;
  }
  return true;
}

}  // namespace BenchAccount
