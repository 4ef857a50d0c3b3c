/*
 * Checks how a skin name turns into usable resource paths. CheckSkinFiles reports through its
 * returned string, empty on success and a numbered error otherwise, and a success leaves the four
 * pack paths in process-wide globals. ReadSkinName supplies the name from skin.ini and may write
 * that file back. Each case builds its own ScopedProgramFolder, so files removed or rewritten by
 * one case don't reach the next.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AppGlobals.h"
#include "AppTestSupport.h"
#include "ProfileIni.h"
#include "SkinCheck.h"
#include "SkinFiles.h"

namespace {

TEST(SkinCheckTest, FirstMissingFileGivesItsErrorInOrder) {
  struct Case {
    const char* missing;  // the file or folder removed, or null
    const char* error;
  };
  const Case cases[] = {
      {nullptr, ""},
      {"skin/default", "背景资源错误001"},
      {"skin/default/kivdata", "背景资源错误002"},
      {"skin/default/kivindex.ini", "背景资源错误003"},
      {"skin/ico/kivicodata", "背景资源错误004"},
      {"skin/ico/kivicoindex.ini", "背景资源错误005"},
  };
  for (const Case& c : cases) {
    const ScopedProgramFolder program;
    ASSERT_TRUE(WriteSkinFiles(program.path()));
    // Removing the folder skin/default takes its two pack files along, yet 001 is expected, so the
    // folder has to be checked before the files in it.
    if (c.missing) {
      const QString path = program.file(c.missing);
      ASSERT_TRUE(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    }
    EXPECT_EQ(CheckSkinFiles("default"), QString::fromUtf8(c.error))
        << (c.missing ? c.missing : "");
  }
  // Every later file missing as well: the earliest one is reported.
  const ScopedProgramFolder program;
  // Writing this one file also brings skin/default into being, so 001 no longer applies; kivdata
  // and both icon files are absent, and 002 comes before 004 and 005.
  ASSERT_TRUE(WriteTextFile(program.file("skin/default/kivindex.ini"), {}));
  EXPECT_EQ(CheckSkinFiles("default"), QStringLiteral("背景资源错误002"));
}

TEST(SkinCheckTest, SuccessPointsThePackPathsAtTheSkin) {
  const ScopedProgramFolder program;
  ASSERT_TRUE(WriteSkinFiles(program.path()));
  // The blue skin gets only its own two pack files; the icon pair comes from skin/ico, which the
  // skins share.
  ASSERT_TRUE(WriteTextFile(program.file("skin/blue/kivdata"), {}));
  ASSERT_TRUE(WriteTextFile(program.file("skin/blue/kivindex.ini"), {}));
  ASSERT_EQ(CheckSkinFiles("blue"), QString());
  EXPECT_EQ(g_strSkinDataPath, program.file("skin/blue/kivdata"));
  EXPECT_EQ(g_strSkinIndexPath, program.file("skin/blue/kivindex.ini"));
  EXPECT_EQ(g_strIconDataPath, program.file("skin/ico/kivicodata"));
  EXPECT_EQ(g_strIconIndexPath, program.file("skin/ico/kivicoindex.ini"));
}

TEST(SkinCheckTest, NameThatLeavesTheSkinFolderIsAMissingSkin) {
  const ScopedProgramFolder program;
  ASSERT_TRUE(WriteSkinFiles(program.path()));
  // skin/../skin/default exists, but the name is not a folder of skin/.
  for (const char* name : {"../skin/default", "..", ".", "", "default/"}) {
    // Simply joined to skin/, these names would lead to existing folders, so testing for existence
    // alone would let them through.
    EXPECT_EQ(CheckSkinFiles(name), QStringLiteral("背景资源错误001")) << name;
  }
}

TEST(SkinCheckTest, SkinNameDefaultsAndRetiredYellowIsRewritten) {
  struct Case {
    const char* fileText;  // skin.ini, or null
    const char* name;
    const char* storedAfter;  // [SKINSET] vantorixq afterwards, or null when no file
  };
  // Section and key are matched without regard to case, as the third row shows, while the value
  // yellow is compared exactly.
  const Case cases[] = {
      {nullptr, "default", nullptr},
      {"[SKINSET]\nvantorixq=green\n", "green", "green"},
      {"[skinset]\nVantorixq=yellow\n", "default", "default"},
      {"[SKINSET]\nvantorixq=Yellow\n", "Yellow", "Yellow"},  // only the exact name is retired
  };
  for (const Case& c : cases) {
    const ScopedProgramFolder program;
    const QString file = program.file("skin/skin.ini");
    if (c.fileText) {
      ASSERT_TRUE(WriteTextFile(file, c.fileText));
    }
    EXPECT_EQ(ReadSkinName(), QString::fromUtf8(c.name)) << c.name;
    if (c.storedAfter) {
      EXPECT_EQ(ProfileIni::GetString(file, "SKINSET", "vantorixq"), QString(c.storedAfter));
    } else {
      // Falling back to the default name must not create skin.ini.
      EXPECT_FALSE(QFile::exists(file));
    }
  }
}

}  // namespace
