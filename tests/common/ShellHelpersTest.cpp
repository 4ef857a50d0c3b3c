/*
 * Checks the proxy settings read from conf/server.ini, the private temporary folder, folder tree
 * creation, and the helpers that open files, folders and links. The proxy tests write single keys
 * into a scoped data folder, call LoadProxySettings and look at the settings object shared by the
 * process. The opening tests keep a RecordingOpener alive during the calls: it installs itself on
 * construction, so URLs end up in its vector and nothing is launched. The folder tests work on the
 * real file system.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "ProfileIni.h"
#include "ProxySettings.h"
#include "RecordingOpener.h"
#include "ShellHelpers.h"
#include "TestSupport.h"

namespace {

// ---- proxy settings ------------------------------------------------------------------------

class ProxySettingsTest : public ::testing::Test {
 protected:
  // LoadProxySettings leaves fields alone when there is no proxy, so values from an earlier test
  // would show through without this reset.
  void SetUp() override { GetProxySettings() = ProxySettings{}; }
  void TearDown() override { GetProxySettings() = ProxySettings{}; }
  void Write(const char* key, const QString& value) {
    // Creates the folder for the ini file; mkpath also succeeds when it already exists, so Write
    // can be called repeatedly.
    QDir().mkpath(m_data.file(QStringLiteral("conf")));
    ProfileIni::WriteString(m_data.file(QStringLiteral("conf/server.ini")),
                            QStringLiteral("ProxyServer"), QString::fromLatin1(key), value);
  }
  ScopedDataFolder m_data;
};

TEST_F(ProxySettingsTest, FileTypesAreCrossedIntoKinds) {
  Write("ProxyType", QStringLiteral("1"));
  Write("HttpHost", QStringLiteral("proxy.example"));
  Write("HttpUser", QStringLiteral("bob"));
  // User and password together turn authentication on. The Socks5 load below has a user only, so
  // it must also clear the flag set by this one.
  Write("HttpPassword", QStringLiteral("secret"));
  LoadProxySettings();
  EXPECT_EQ(GetProxySettings().kind, ProxySettings::kHttp);
  EXPECT_EQ(GetProxySettings().host, QStringLiteral("proxy.example"));
  EXPECT_EQ(GetProxySettings().port, 1080);  // default of Httpport
  EXPECT_TRUE(GetProxySettings().useAuthentication);

  Write("ProxyType", QStringLiteral("2"));
  // The Http keys are still in the file, so the host changes only if the type selects which set of
  // keys is read.
  Write("Socks5Host", QStringLiteral("10.0.0.1"));
  Write("Socks5User", QStringLiteral("carol"));
  LoadProxySettings();
  EXPECT_EQ(GetProxySettings().kind, ProxySettings::kSocks5);
  EXPECT_EQ(GetProxySettings().host, QStringLiteral("10.0.0.1"));
  EXPECT_EQ(GetProxySettings().port, 0);  // default of Socks5port
  EXPECT_EQ(GetProxySettings().user, QStringLiteral("carol"));
  EXPECT_FALSE(GetProxySettings().useAuthentication);  // a user without password

  // No proxy keeps the other fields as they were.
  Write("ProxyType", QStringLiteral("5"));
  LoadProxySettings();
  EXPECT_EQ(GetProxySettings().kind, ProxySettings::kNone);
  EXPECT_EQ(GetProxySettings().host, QStringLiteral("10.0.0.1"));
}

TEST_F(ProxySettingsTest, NoFileMeansNoProxy) {
  LoadProxySettings();
  EXPECT_EQ(GetProxySettings().kind, ProxySettings::kNone);
  EXPECT_FALSE(GetProxySettings().useAuthentication);
}

// ---- temporary folder and folder trees -----------------------------------------------------

TEST(ShellHelpersTest, TempFolderIsPrivateStableAndDeletable) {
  const QString folder = GetTempFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(folder.endsWith(u'/'));
  EXPECT_EQ(GetTempFolder(), folder);
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &info), 0);
  // The mask drops the file type bits of st_mode and keeps the permissions, which must give access
  // to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  QFile file(folder + QStringLiteral("inside.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // A link inside points outside; deleting the folder must not follow it.
  QTemporaryDir outside;
  QFile keep(outside.filePath(QStringLiteral("keep.txt")));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.close();
  // If the deletion went through the link, keep.txt would vanish with it.
  ASSERT_TRUE(QFile::link(outside.path(), folder + QStringLiteral("link")));

  DeleteTempFolder();
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("keep.txt"))));

  // A folder made group-readable behind our back is not used again.
  const QString next = GetTempFolder();
  ASSERT_FALSE(next.isEmpty());
  // The folder was fine when it was handed out, so GetTempFolder has to look at the permissions
  // again on a later call.
  ASSERT_EQ(chmod(QFile::encodeName(next).constData(), 0755), 0);
  const QString third = GetTempFolder();
  EXPECT_NE(third, next);
  DeleteTempFolder();
  // DeleteTempFolder removes the folder now in use, which is third; the abandoned one has to be
  // removed here.
  QDir(next).removeRecursively();
}

TEST(ShellHelpersTest, CreateFolderTreeWithAndWithoutTrailingSlash) {
  QTemporaryDir root;
  CreateFolderTree(root.filePath(QStringLiteral("a/b/c/")));
  EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("a/b/c"))).isDir());
  CreateFolderTree(root.filePath(QStringLiteral("x/y")));
  EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("x/y"))).isDir());
  CreateFolderTree(QString());  // nothing happens
}

// ---- opening files and links ---------------------------------------------------------------

TEST(ShellHelpersTest, SelectInExplorerOpensTheFolder) {
  QTemporaryDir root;
  const QString file = root.filePath(QStringLiteral("doc.txt"));
  // Creates the file; the temporary QFile closes it at the end of the statement. missing.txt is
  // never created.
  QFile(file).open(QIODevice::WriteOnly);
  RecordingOpener opener;
  SelectInExplorer(file);
  SelectInExplorer(root.filePath(QStringLiteral("missing.txt")));
  SelectInExplorer(QStringLiteral("bare.txt"));
  // Three calls give two URLs: the existing and the missing file both open their parent folder,
  // while a bare name has no folder to open.
  ASSERT_EQ(opener.opened.size(), 2u);
  EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(root.path()));
  EXPECT_EQ(opener.opened[1], QUrl::fromLocalFile(root.path()));
}

TEST(ShellHelpersTest, OpenWithDialogFallsBackToTheFolder) {
  QTemporaryDir root;
  const QString file = root.filePath(QStringLiteral("data.xyz"));
  RecordingOpener opener;
  OpenWithDialog(file);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(file));

  opener.opened.clear();
  // The recorder notes a URL before refusing it, so the second call leaves two entries: the
  // refused file, then its folder.
  opener.refuseFiles = true;
  OpenWithDialog(file);
  ASSERT_EQ(opener.opened.size(), 2u);
  EXPECT_EQ(opener.opened[1], QUrl::fromLocalFile(root.path()));
}

TEST(ShellHelpersTest, OpenWebUrlTakesOnlyWebAndMailLinks) {
  RecordingOpener opener;
  struct Case {
    const char* link;
    bool opened;
  } cases[] = {
      {"http://example.com/a?b=c", true},
      {"HTTPS://example.com", true},
      {"mailto:someone@example.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"smb://host/share", false},
      {"http://", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    opener.opened.clear();
    EXPECT_EQ(OpenWebUrl(QString::fromUtf8(c.link)), c.opened);
    EXPECT_EQ(opener.opened.size(), c.opened ? 1u : 0u);
  }
}

}  // namespace
