// Sizes and progress texts of the transfer lists and cards, and where a received file or
// folder lands: the free-name rule, the length limit and names that try to leave the folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ReceivePaths.h"
#include "TransferSize.h"

// A size moves to the next unit only when it exceeds 1024 of the current one, so each limit is
// tested as a pair: 1048576 is still "1024.00KB", and one byte more is 1.00000095 MB, shown as
// "1.00MB". A negative size is below the first limit and stays in bytes.
TEST(TransferSizeTest, SizesStayInTheSmallerUnitAtEachLimit) {
  struct Case {
    std::int64_t size;
    const char* text;
  };
  const Case cases[] = {
      {-5, "-5B"},
      {0, "0B"},
      {1024, "1024B"},
      {1025, "1.00KB"},
      {1'048'576, "1024.00KB"},
      {1'048'577, "1.00MB"},
      {1'073'741'824, "1024.00MB"},
      {5'368'709'120, "5.00GB"},
      {1'572'864, "1.50MB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatTransferSize(c.size), QString::fromLatin1(c.text)) << c.size;
}

// Each side picks its own unit: 1024 stays in bytes while the total beside it, 2048, is past the
// limit and becomes "2.00KB".
TEST(TransferSizeTest, ProgressShowsDoneOverTotal) {
  EXPECT_EQ(FormatProgressSize(1'572'864, 3'145'728), QStringLiteral("1.50MB/3.00MB"));
  EXPECT_EQ(FormatProgressSize(1024, 2048), QStringLiteral("1024B/2.00KB"));
}

TEST(TransferSizeTest, ReceivedNamesTakeAFreeNameInsideTheFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path() + u'/';
  // These entries really exist on disk, because the free-name rule is tested against what the
  // folder holds.
  for (const char* name : {"report.txt", "report(1).txt", "notes"}) {
    QFile file(folder + QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  for (const char* name : {"docs", "docs(1)"})
    ASSERT_TRUE(QDir().mkpath(folder + QString::fromLatin1(name)));
  struct Case {
    const char* offered;
    bool isFolder;
    const char* placed;
  };
  // The number goes before the extension and counts up past taken names: report.txt and
  // report(1).txt exist, so the next is report(2).txt. A free name comes back unchanged, only the
  // last part of an offered path is kept, with either kind of slash, and ".." leaves no name at
  // all, so "file" stands in.
  const Case cases[] = {
      {"report.txt", false, "report(2).txt"},
      {"notes", false, "notes(1)"},
      {"docs", true, "docs(2)"},
      {"new.tar.gz", false, "new.tar.gz"},
      {"../x", false, "x"},
      {"C:\\Users\\bob\\secret.doc", false, "secret.doc"},
      {"..", false, "file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FreeReceivePath(dir.path(), QString::fromUtf8(c.offered), c.isFolder),
              folder + QString::fromUtf8(c.placed))
        << c.offered;
  }
}

TEST(TransferSizeTest, ALongFolderCutsTheBaseAndOneWithoutRoomGetsAShortName) {
  // Folders that need not exist: only the lengths matter here.
  const QString folder250 = u'/' + QString(248, u'a') + u'/';
  // With 250 characters of folder, "re.txt" brings the path to 256. With 252, ".txt" alone would
  // fill those 256, so the base falls back to "f".
  ASSERT_EQ(folder250.size(), 250);
  EXPECT_EQ(FreeReceivePath(folder250, QStringLiteral("report.txt"), false), folder250 + "re.txt");
  const QString folder252 = u'/' + QString(250, u'b') + u'/';
  EXPECT_EQ(FreeReceivePath(folder252, QStringLiteral("report.txt"), false), folder252 + "f.txt");
  const QString folder300 = u'/' + QString(298, u'c') + u'/';
  EXPECT_EQ(FreeReceivePath(folder300, QStringLiteral("docs"), true), folder300 + "f");
}
