// Received names and relative paths stay inside the receive folder: hostile components are
// refused, over-long ones shortened, free names chosen, and symbolic links never followed.
// What is received into the data folder is the user's alone; in a folder outside it the
// user's umask decides.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ReceivePaths.h"
#include "TestSupport.h"

namespace {

TEST(ReceivePaths, HostileRelativePathsAreRefused) {
  // QChar(0) puts a NUL between two ordinary letters, so a check of the first and last character
  // alone would let this path pass.
  const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
  // The list mixes both separators, because a backslash path such as "..\\x" has to be refused
  // just like "../x". It also holds empty components ("a//b", "a/"), a lone "." and control
  // characters inside an otherwise ordinary name.
  for (const QString& path :
       {QStringLiteral("../x"), QStringLiteral("..\\x"), QStringLiteral("/etc/passwd"),
        QStringLiteral("C:\\x"), QStringLiteral("a/../../b"), QStringLiteral(""),
        QStringLiteral("a//b"), QStringLiteral("a/./b"), QStringLiteral("x\nname"), withNul,
        QStringLiteral("a/b\x01"), QStringLiteral("a/"), QStringLiteral("\\\\server\\share")}) {
    EXPECT_FALSE(ConfinedComponents(path).has_value()) << path.toStdString();
  }
}

TEST(ReceivePaths, OrdinaryPathsSplitAtBothSeparators) {
  struct Case {
    QString path;
    QStringList components;
  };
  // Dots are refused only as a whole component, so "..a" is an ordinary name. A device name such
  // as "CON", a space and non-ASCII letters pass unchanged.
  for (const Case& c :
       {Case{"a/b.txt", {"a", "b.txt"}}, Case{"a\\b\\c", {"a", "b", "c"}}, Case{"CON", {"CON"}},
        Case{"..a", {"..a"}}, Case{"中文 名.doc", {"中文 名.doc"}}}) {
    const auto components = ConfinedComponents(c.path);
    ASSERT_TRUE(components.has_value()) << c.path.toStdString();
    EXPECT_EQ(*components, c.components);
  }
}

TEST(ReceivePaths, OverLongComponentsAreShortenedKeepingTheExtension) {
  // The limit counts UTF-8 bytes, not characters: 120 times 中 plus ".txt" is 124 characters but
  // 364 bytes, so it must be cut too. The third name has no extension to keep.
  for (const QString& name :
       {QString(300, u'n') + ".txt", QString(120, u'中') + ".txt", QString(300, u'x')}) {
    const auto confined = ConfinedFileName(name);
    ASSERT_TRUE(confined.has_value());
    EXPECT_LE(static_cast<std::size_t>(confined->toUtf8().size()), kMaxComponentBytes);
    // The lower bound shows that no more is cut than needed. It leaves some slack, since a cut
    // between whole three-byte characters can end a little below the limit.
    EXPECT_GT(confined->toUtf8().size(), 240);
    EXPECT_EQ(confined->endsWith(".txt"), name.endsWith(".txt"));
    EXPECT_TRUE(name.startsWith(confined->left(10)));
  }
}

TEST(ReceivePaths, AFileNameIsOneComponent) {
  EXPECT_FALSE(ConfinedFileName("a/b").has_value());
  EXPECT_FALSE(ConfinedFileName("..").has_value());
  EXPECT_EQ(ConfinedFileName("report.pdf"), QString("report.pdf"));
}

TEST(ReceivePaths, FreeNamesCountUpBeforeTheExtension) {
  QTemporaryDir dir;
  // An ASSERT inside the lambda returns from the lambda alone, so a failed open is recorded but
  // the test carries on.
  const auto touch = [&](const QString& name) {
    QFile file(dir.path() + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  };
  // A name that is not taken comes back unchanged. The call creates nothing itself, which is why
  // touch makes the file before the next question.
  EXPECT_EQ(FreeFileName(dir.path(), "a.txt"), "a.txt");
  touch("a.txt");
  EXPECT_EQ(FreeFileName(dir.path(), "a.txt"), "a(1).txt");
  touch("a(1).txt");
  EXPECT_EQ(FreeFileName(dir.path(), "a.txt"), "a(2).txt");
  touch("noext");
  EXPECT_EQ(FreeFileName(dir.path(), "noext"), "noext(1)");
  touch(".hidden");
  // A leading dot does not start an extension, so the number goes to the end of the name. In
  // "x.tar.gz" below, the last dot alone counts.
  EXPECT_EQ(FreeFileName(dir.path(), ".hidden"), ".hidden(1)");
  touch("x.tar.gz");
  EXPECT_EQ(FreeFileName(dir.path(), "x.tar.gz"), "x.tar(1).gz");
}

TEST(ReceivePaths, SymbolicLinksInsideTheFolderAreNotFollowed) {
  QTemporaryDir root;
  const QString inside = root.path() + "/in";
  const QString outside = root.path() + "/out";
  ASSERT_TRUE(QDir().mkpath(outside));
  QFile canary(outside + "/canary");
  ASSERT_TRUE(canary.open(QIODevice::WriteOnly));
  canary.write("keep");
  canary.close();
  // The constructor creates the folder, so it has to run before the links are made: symlink cannot
  // place anything in a folder that does not exist.
  ReceiveFolder folder(inside);
  ASSERT_TRUE(folder.IsOpen());
  ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                      QFile::encodeName(inside + "/dir").constData()),
            0);
  ASSERT_EQ(::symlink(QFile::encodeName(outside + "/canary").constData(),
                      QFile::encodeName(inside + "/file").constData()),
            0);
  // Three ways through a link: as a parent folder of a new file, as the file itself, and as a
  // parent of a new folder.
  EXPECT_EQ(folder.CreateFile({"dir", "x"}), -1);
  EXPECT_EQ(folder.CreateFile({"file"}), -1);
  EXPECT_FALSE(folder.MakeFolders({"dir", "sub"}));
  // The return values alone would not show whether something was created outside before the call
  // failed.
  EXPECT_FALSE(QFile::exists(outside + "/x"));
  EXPECT_FALSE(QFile::exists(outside + "/sub"));
  // Opening the linked file for writing could have truncated it, so its content is compared and
  // not just its existence.
  ASSERT_TRUE(canary.open(QIODevice::ReadOnly));
  EXPECT_EQ(canary.readAll(), "keep");
}

TEST(ReceivePaths, FilesAreCreatedWithTheirFolders) {
  QTemporaryDir root;
  ReceiveFolder folder(root.path() + "/new/receive");
  ASSERT_TRUE(folder.IsOpen());
  // The caller owns the returned descriptor and closes it. The missing folders "a" and "b" are
  // made on the way.
  const int fd = folder.CreateFile({"a", "b", "c.txt"});
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_TRUE(QFile::exists(root.path() + "/new/receive/a/b/c.txt"));
  // The two paths may lie in different folders: here the file moves up from a/b to a.
  EXPECT_TRUE(folder.Rename({"a", "b", "c.txt"}, {"a", "d.txt"}));
  EXPECT_TRUE(QFile::exists(root.path() + "/new/receive/a/d.txt"));
}

mode_t ModeOf(const QString& path) {
  // lstat describes a link itself, not its target. A path that cannot be read gives 0, which
  // matches none of the expected modes.
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// With the common umask 022: the receive folder, the folders of a received folder, a partial
// file and the received file under its final name.
TEST(ReceivePaths, ReceivedFilesAreTheUsersAloneInTheDataFolderAndTakeTheUmaskOutside) {
  const ScopedDataFolder data;
  QTemporaryDir outside;
  // The umask belongs to the whole process, so the old value is kept for the call at the end. With
  // 022, 0777 becomes 0755 and 0666 becomes 0644, the modes expected outside the data folder.
  const mode_t previous = ::umask(022);
  struct Case {
    QString folder;
    mode_t folderMode;
    mode_t fileMode;
  };
  const Case cases[] = {
      {data.file(QStringLiteral("kivuser/alice/recvfiles")), 0700, 0600},
      {outside.filePath(QStringLiteral("Downloads")), 0755, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.toStdString());
    ReceiveFolder folder(c.folder);
    ASSERT_TRUE(folder.IsOpen());
    const int fd = folder.CreateFile({"tree", "inner", "c.txt.part"});
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(folder.MakeFolders({"tree", "empty"}));
    // The empty string stands for the receive folder itself.
    for (const QString& made : {QString(), QStringLiteral("/tree"), QStringLiteral("/tree/inner"),
                                QStringLiteral("/tree/empty")})
      EXPECT_EQ(ModeOf(c.folder + made), c.folderMode) << made.toStdString();
    // The mode is checked under the partial name first, since the content is already there to read
    // before the rename.
    EXPECT_EQ(ModeOf(c.folder + QStringLiteral("/tree/inner/c.txt.part")), c.fileMode);
    ASSERT_TRUE(folder.Rename({"tree", "inner", "c.txt.part"}, {"tree", "inner", "c.txt"}));
    EXPECT_EQ(ModeOf(c.folder + QStringLiteral("/tree/inner/c.txt")), c.fileMode);
  }
  // The data folder's own folders between it and the receive folder are the user's alone too.
  EXPECT_EQ(ModeOf(data.file(QStringLiteral("kivuser"))), 0700u);
  ::umask(previous);
}

}  // namespace
