/*
 * Switches the shared program folder before loading skin colours and fonts, and puts the old
 * folder back when the object goes out of scope.
 */
#include "GeneratedSkin.h"

#include "AppPaths.h"
#include "SharedFonts.h"
#include "SkinFiles.h"

GeneratedSkin::GeneratedSkin() : m_previous(AppPaths::ProgramFolder()) {
  AppPaths::SetProgramFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                             QStringLiteral("/Pelquardo"));
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  CreateSharedFonts();
}

GeneratedSkin::~GeneratedSkin() {
  AppPaths::SetProgramFolder(m_previous);
  SetSkinFolder(QStringLiteral("default"));
}
