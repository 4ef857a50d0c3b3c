#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "AvatarCache.h"
#include "ContactsTestSupport.h"
#include "UserFolders.h"

namespace {

class AvatarPictures : public ContactsFixture {
 protected:
  AvatarPictures() {
    AvatarCache::Instance().Clear();
    AvatarCache::Instance().SetCapacity(2);
    QDir().mkpath(UserFolders::UserFolder() + u"/avatar"_qs);
  }
  ~AvatarPictures() override {
    AvatarCache::Instance().Clear();
    AvatarCache::Instance().SetCapacity(2000);
  }
  static QString File(std::int32_t id, const QString& suffix = {}) {
    return UserFolders::UserFolder() + QStringLiteral("/avatar/avatar_%1%2").arg(id).arg(suffix);
  }
  static void Write(std::int32_t id, QColor colour, const QString& suffix = {}) {
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(File(id, suffix), "PNG"));
  }
};

}  // namespace

TEST_F(AvatarPictures, BoundedLeastRecentlyUsedAndKeptWhenTheFilesGo) {
  AvatarCache& cache = AvatarCache::Instance();
  Write(1, Qt::red);
  Write(2, Qt::green, u"_big"_qs);  // only the big picture: taken instead
  Write(3, Qt::blue);
  EXPECT_EQ(cache.Picture(1).pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(cache.Picture(2).pixelColor(0, 0), QColor(Qt::green));
  EXPECT_EQ(cache.Picture(1).pixelColor(0, 0), QColor(Qt::red));  // 1 used last
  EXPECT_FALSE(cache.Picture(3).isNull());
  EXPECT_EQ(cache.Size(), 2u);
  EXPECT_TRUE(cache.Contains(1));
  EXPECT_FALSE(cache.Contains(2));
  EXPECT_TRUE(cache.Picture(4).isNull());  // no file: nothing kept
  EXPECT_FALSE(cache.Contains(4));
  // Only the exact names are read: a missing file is not looked for under image suffixes
  // (a dozen failed opens for each person without a downloaded picture at every paint).
  Write(5, Qt::cyan, u".png"_qs);
  EXPECT_TRUE(cache.Picture(5).isNull());

  // A reload while the files are gone keeps the picture; a new file replaces it.
  ASSERT_TRUE(QFile::remove(File(1)));
  EXPECT_EQ(cache.Picture(1, true).pixelColor(0, 0), QColor(Qt::red));
  Write(1, Qt::yellow);
  EXPECT_EQ(cache.Picture(1, true).pixelColor(0, 0), QColor(Qt::yellow));
  cache.Remove(1);
  EXPECT_FALSE(cache.Contains(1));
}
