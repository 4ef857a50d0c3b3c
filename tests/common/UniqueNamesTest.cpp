/*
 * Checks how a free file or folder name is chosen inside a target folder. Real entries are created
 * in a temporary folder, and both results are compared: the returned full path and the bare name
 * passed back through the last argument.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "UniqueNames.h"

namespace {

void Touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(UniqueNamesTest, FileNamesGetTheFirstFreeNumber) {
  QTemporaryDir dir;
  const QString folder = dir.path() + u'/';
  Touch(folder + QStringLiteral("a.txt"));
  Touch(folder + QStringLiteral("a(1).txt"));
  Touch(folder + QStringLiteral("readme"));
  // Folder parts before the last slash or backslash are dropped, so the result stays inside the
  // target folder. A name with nothing usable left becomes an underscore, and the number goes
  // before the extension.
  struct Case {
    const char* name;
    const char* chosen;
  } cases[] = {
      {"a.txt", "a(2).txt"},
      {"readme", "readme(1)"},
      {"b.tar.gz", "b.tar.gz"},
      {"/some/where/a.txt", "a(2).txt"},
      {"..\\..\\a.txt", "a(2).txt"},
      {"../../etc/passwd", "passwd"},
      {"..", "_"},
      {"", "_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString chosen;
    const QString path = MakeUniqueFileName(QString::fromUtf8(c.name), folder, chosen);
    EXPECT_EQ(chosen, QString::fromUtf8(c.chosen));
    EXPECT_EQ(path, folder + chosen);
  }
}

TEST(UniqueNamesTest, LongNamesAreCutToFit) {
  const QString folder = QStringLiteral("/tmp/") + QString(200, u'f') + u'/';
  QString chosen;
  const QString path =
      MakeUniqueFileName(QString(100, u'n') + QStringLiteral(".txt"), folder, chosen);
  // The folder has 5 + 200 + 1 = 206 characters, leaving 252 - 206 = 46 for the stem. With the 4
  // of the extension the path is 256 long; the extension is kept whole.
  EXPECT_EQ(chosen, QString(252 - folder.size(), u'n') + QStringLiteral(".txt"));
  EXPECT_EQ(path, folder + chosen);
}

TEST(UniqueNamesTest, FolderNamesAvoidFilesAndFolders) {
  QTemporaryDir dir;
  const QString parent = dir.path() + u'/';
  QDir().mkdir(parent + QStringLiteral("docs"));
  // A plain file blocks a folder name too, so the next free number is 2.
  Touch(parent + QStringLiteral("docs(1)"));
  QString chosen;
  EXPECT_EQ(MakeUniqueFolderName(QStringLiteral("x/docs"), parent, chosen),
            parent + QStringLiteral("docs(2)"));
  EXPECT_EQ(chosen, QStringLiteral("docs(2)"));
  EXPECT_EQ(MakeUniqueFolderName(QStringLiteral("new.folder"), parent, chosen),
            parent + QStringLiteral("new.folder"));
}

}  // namespace
