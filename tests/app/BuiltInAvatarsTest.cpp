// The built-in avatar pictures: read once per process and shared by every list that draws them,
// read anew for another program folder, and null for an index the folder has no file for; the
// grey form too is made once and shared.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "AppPaths.h"
#include "AppTestSupport.h"
#include "BuiltInAvatars.h"
#include "PictureHelpers.h"

namespace {

// Writes a one-colour picture as the folder's built-in avatar of index 3.
bool WriteAvatar(const QString& programFolder, QSize size, Qt::GlobalColor colour) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  return QDir(programFolder).mkpath(QStringLiteral("skin/header")) &&
         picture.save(programFolder + QStringLiteral("/skin/header/004.jpg"), "JPG", 100);
}

TEST(BuiltInAvatarsTest, EachPictureIsReadOncePerProgramFolder) {
  const ScopedProgramFolder program;
  ASSERT_TRUE(WriteAvatar(AppPaths::ProgramFolder(), QSize(8, 8), Qt::red));
  const QImage first = BuiltInAvatarPicture(3);
  ASSERT_EQ(first.size(), QSize(8, 8));
  // The same picture data, not a second read of the file.
  EXPECT_EQ(BuiltInAvatarPicture(3).cacheKey(), first.cacheKey());
  EXPECT_TRUE(BuiltInAvatarPicture(4).isNull());

  // Another program folder reads its own picture of index 3.
  QTemporaryDir other;
  ASSERT_TRUE(WriteAvatar(other.path(), QSize(6, 6), Qt::blue));
  const QString firstFolder = AppPaths::ProgramFolder();
  AppPaths::SetProgramFolder(other.path());
  EXPECT_EQ(BuiltInAvatarPicture(3).size(), QSize(6, 6));
  AppPaths::SetProgramFolder(firstFolder);
  EXPECT_EQ(BuiltInAvatarPicture(3).cacheKey(), first.cacheKey());
}

TEST(BuiltInAvatarsTest, TheGreyFormIsMadeOnceAndSharedByEveryList) {
  const ScopedProgramFolder program;
  ASSERT_TRUE(WriteAvatar(AppPaths::ProgramFolder(), QSize(8, 8), Qt::red));
  const QImage grey = BuiltInAvatarPicture(3, AvatarTone::kGrey);
  const QImage expected = MakeBitmapGray(BuiltInAvatarPicture(3, AvatarTone::kColour));
  ASSERT_EQ(grey.size(), QSize(8, 8));
  EXPECT_EQ(grey.convertToFormat(QImage::Format_ARGB32),
            expected.convertToFormat(QImage::Format_ARGB32));
  EXPECT_NE(grey.pixel(4, 4), BuiltInAvatarPicture(3).pixel(4, 4));  // red is not its grey
  // A second list gets the same picture data, not a second grey copy.
  EXPECT_EQ(BuiltInAvatarPicture(3, AvatarTone::kGrey).cacheKey(), grey.cacheKey());
  EXPECT_TRUE(BuiltInAvatarPicture(4, AvatarTone::kGrey).isNull());
}

}  // namespace
