/*
 * Checks where the program looks for its files: shipped ones under the program folder, the user's
 * under the data folder, which comes from environment variables and is created with owner-only
 * access. Both folders and the variables are process-wide state, so the tests change them mostly
 * through scope objects that undo the change on leaving. The two sides meet where a shipped
 * default is copied into the data folder on first use and then left alone.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>

#include "AppPaths.h"
#include "TestSupport.h"

namespace {

// Sets or unsets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  // Remembers the old value before changing it. A variable that was unset leaves m_previous at
  // nullopt, so the destructor unsets it again instead of leaving it empty.
  ScopedEnv(const char* name, const std::optional<QString>& value) : m_name(name) {
    if (qEnvironmentVariableIsSet(name)) m_previous = qgetenv(name);
    Apply(value ? std::optional<QByteArray>(value->toUtf8()) : std::nullopt);
  }
  ~ScopedEnv() { Apply(m_previous); }

 private:
  void Apply(const std::optional<QByteArray>& value) {
    if (value) {
      qputenv(m_name, *value);
    } else {
      qunsetenv(m_name);
    }
  }
  // The pointer is kept, not the text: the name must outlive the object, as the string literals
  // used here do.
  const char* m_name;
  std::optional<QByteArray> m_previous;
};

// Points the program folder at a folder for the lifetime of the object.
class ScopedProgramFolder {
 public:
  explicit ScopedProgramFolder(const QString& folder) { AppPaths::SetProgramFolder(folder); }
  // Goes back to the default, not to an earlier override, so these objects do not nest.
  ~ScopedProgramFolder() { AppPaths::SetProgramFolder(QString()); }
};

// The first path component decides, and as a whole: Skin/ico is shipped despite its capital, while
// skins/x.png and database/skin are not. Backslashes become slashes and the rest keeps its
// spelling.
TEST(AppPathsTest, MapsShippedFilesToTheProgramFolderAndTheRestToTheDataFolder) {
  ScopedDataFolder data;
  ScopedProgramFolder program("/opt/pelquardo");
  const QString dataRoot = QDir::cleanPath(data.path());
  struct Case {
    const char* relative;
    bool shipped;
    const char* expected;
  } cases[] = {
      {"skin\\default\\main.png", true, "skin/default/main.png"},
      {"skin", true, "skin"},
      {"Skin/ico/kivicodata", true, "Skin/ico/kivicodata"},
      {"kivtpl\\user.db", true, "kivtpl/user.db"},
      {"sound\\msg.wav", true, "sound/msg.wav"},
      {"language\\zh-CN.ini", true, "language/zh-CN.ini"},
      {"OEMSet", true, "OEMSet"},
      {"version.txt", true, "version.txt"},
      {"startset.ini", false, "startset.ini"},
      {"conf\\server.ini", false, "conf/server.ini"},
      {"kivuser\\10001\\user.db", false, "kivuser/10001/user.db"},
      {"skins/x.png", false, "skins/x.png"},
      {"database/skin", false, "database/skin"},
      {"version.txt.bak", false, "version.txt.bak"},
  };
  for (const Case& c : cases) {
    const QString root = c.shipped ? QStringLiteral("/opt/pelquardo") : dataRoot;
    EXPECT_EQ(AppPaths::MapPath(c.relative), root + u'/' + c.expected) << c.relative;
  }
  EXPECT_EQ(AppPaths::ProgramFolder(), "/opt/pelquardo");
  EXPECT_EQ(AppPaths::DataPath(""), dataRoot);
}

TEST(AppPathsTest, ProgramFolderDefaultsToTheExecutablesFolder) {
  AppPaths::SetProgramFolder(QString());
  EXPECT_EQ(AppPaths::ProgramFolder(),
            QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath());
}

TEST(AppPathsTest, DataFolderComesFromTheEnvironmentAndIsPrivate) {
  QTemporaryDir temp;
  const QString root = temp.path();
  // PELQUARDO_HOME wins and is used as it is; set but empty, it counts as unset. Otherwise
  // Pelquardo is appended to XDG_DATA_HOME, and a relative value there is passed over for
  // .local/share below HOME.
  struct Case {
    std::optional<QString> pelquardoHome;
    std::optional<QString> xdgDataHome;
    QString expected;
  } cases[] = {
      {root + "/own/home", root + "/xdg", root + "/own/home"},
      {std::nullopt, root + "/xdg", root + "/xdg/Pelquardo"},
      {QString(), root + "/xdg2/", root + "/xdg2/Pelquardo"},
      {std::nullopt, QString("relative/ignored"), root + "/.local/share/Pelquardo"},
      {std::nullopt, std::nullopt, root + "/.local/share/Pelquardo"},
  };
  // Taken before HOME changes and set again at the end as an explicit path, so later tests keep
  // the folder they had.
  const QString previous = AppPaths::DataFolder();
  ScopedEnv home("HOME", root);
  for (const Case& c : cases) {
    ScopedEnv own("PELQUARDO_HOME", c.pelquardoHome);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
    AppPaths::SetDataFolder(QString());  // resolve again
    EXPECT_EQ(AppPaths::DataFolder(), c.expected);
    struct stat info {};
    // The test creates none of these folders itself, so stat succeeds only if resolving the path
    // made them, parents included.
    ASSERT_EQ(::stat(QFile::encodeName(c.expected).constData(), &info), 0)
        << qPrintable(c.expected);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << qPrintable(c.expected);
  }
  AppPaths::SetDataFolder(previous);
}

TEST(AppPathsTest, DataFileWithDefaultCopiesTheShippedDefaultOnce) {
  ScopedDataFolder data;
  QTemporaryDir programDir;
  ScopedProgramFolder program(programDir.path());
  ASSERT_TRUE(QDir(programDir.path()).mkpath("conf"));
  const QString shipped = programDir.filePath("conf/server.ini");
  {
    QFile file(shipped);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[server]\r\nip=127.0.0.1\r\n");
  }
  // Read-only on purpose: a copy that took over these permissions could not be opened for writing
  // below.
  ASSERT_TRUE(QFile::setPermissions(shipped, QFile::ReadOwner | QFile::ReadGroup));

  const QString copy = AppPaths::DataFileWithDefault("conf\\server.ini");
  EXPECT_EQ(copy, data.file("conf/server.ini"));
  QFile file(copy);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << "the copy must be writable";
  EXPECT_EQ(file.readAll(), "[server]\r\nip=127.0.0.1\r\n");
  // readAll left the position at the end, so this appends; copying the default again would lose
  // the line.
  file.write("changed=1\r\n");
  file.close();

  // An existing copy is the user's and stays.
  AppPaths::DataFileWithDefault("conf/server.ini");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().endsWith("changed=1\r\n"));

  // Without a shipped default nothing is created.
  EXPECT_EQ(AppPaths::DataFileWithDefault("renew.ini"), data.file("renew.ini"));
  EXPECT_FALSE(QFileInfo::exists(data.file("renew.ini")));
}

}  // namespace
