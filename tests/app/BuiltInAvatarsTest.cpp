// The built-in avatar pictures: read once per process and shared by every list that draws them,
// read anew for another program folder, and null for an index the folder has no file for.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "AppPaths.h"
#include "AppTestSupport.h"
#include "BuiltInAvatars.h"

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

}  // namespace
