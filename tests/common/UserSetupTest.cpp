/*
 * Follows the user settings through their three states: the values of a fresh object, the defaults
 * a load gives when nothing is stored, and values read back from setup.ini. The fixture signs in
 * an account and creates its folder inside a scoped data folder, so the tests work on a file of
 * their own. Where stored values matter, one object writes them and a second one loads them, which
 * proves that they went through the file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AppPaths.h"
#include "ProfileIni.h"
#include "SessionPaths.h"
#include "TestSupport.h"
#include "UserSetup.h"

namespace {

class UserSetupTest : public ::testing::Test {
 protected:
  // Sign-in creates the user folder before the settings are loaded.
  void SetUp() override {
    // The account comes first because the folder created next is that of the signed-in user.
    SessionPaths::SetAccount(QStringLiteral("alice"));
    QDir().mkpath(SessionPaths::UserFolder());
  }
  // The account is shared by the whole process, so it is cleared to keep later tests from running
  // as this user.
  void TearDown() override { SessionPaths::SetAccount(QString()); }
  QString SetupFile() const { return SessionPaths::UserFolder() + QStringLiteral("/setup.ini"); }

  // As a member it is built before SetUp and destroyed after TearDown, so the data folder is there
  // for both.
  ScopedDataFolder m_data;
};

// These differ from the load defaults: shake is 0 here but 1 after a load from an empty file, and
// folderSize goes from 0 to 500.
TEST_F(UserSetupTest, StartValuesHoldUntilTheFirstLoad) {
  UserSetup setup;
  EXPECT_EQ(setup.shake, 0);
  EXPECT_EQ(setup.autoClean, 0);
  EXPECT_EQ(setup.replayTate, 0);
  EXPECT_EQ(setup.folderSize, 0u);
  EXPECT_EQ(setup.strFont, QStringLiteral("宋体"));
  EXPECT_TRUE(setup.msgPath.isEmpty());
}

TEST_F(UserSetupTest, EmptyFileGivesTheLoadDefaults) {
  UserSetup setup;
  setup.Load();
  EXPECT_EQ(setup.filePath, SetupFile());
  EXPECT_EQ(setup.loginState, 2);
  EXPECT_EQ(setup.replayTime, 5);
  EXPECT_EQ(setup.nHeight, 200);
  EXPECT_EQ(setup.strFont, QStringLiteral("宋体"));
  EXPECT_EQ(setup.folderSize, 500u);
  EXPECT_EQ(setup.savePath, SessionPaths::UserFolder() + QStringLiteral("/recvfiles/"));
  EXPECT_EQ(setup.msgPath, AppPaths::ProgramPath(QStringLiteral("sound/msg.wav")));
  EXPECT_EQ(setup.onlinePath, AppPaths::ProgramPath(QStringLiteral("sound/online.wav")));
  EXPECT_EQ(setup.shake, 1);
  EXPECT_EQ(setup.autoClean, 1);
  EXPECT_EQ(setup.nCount, 1);
  EXPECT_EQ(setup.nSelect, 1);
  EXPECT_EQ(setup.nSendKey, 2);
  EXPECT_TRUE(setup.replyWords.isEmpty());
}

TEST_F(UserSetupTest, WrittenValuesAreLoadedBack) {
  UserSetup writer;
  writer.Load();
  writer.WriteInt(QStringLiteral("BaseSetup"), QStringLiteral("popsetmailcustombox"), 0);
  writer.WriteInt(QStringLiteral("BaseSetup"), QStringLiteral("loginstate"), 1);
  // A stored 0 must survive the load and not be taken for a missing key, which would give 500.
  writer.WriteInt(QStringLiteral("FileSetup"), QStringLiteral("foldersize"), 0);
  writer.WriteString(QStringLiteral("ChatRule"), QStringLiteral("strfont"), QStringLiteral("黑体"));
  writer.WriteString(QStringLiteral("BaseSetup"), QStringLiteral("mainkey"),
                     QStringLiteral("Ctrl+Alt+Z"));
  // The section matters as well as the key: this value reaches traySelect, while headSelect stays
  // 0.
  writer.WriteInt(QStringLiteral("Tray"), QStringLiteral("nselect"), 3);
  writer.WriteInt(QStringLiteral("ReplaySetup"), QStringLiteral("ncount"), 3);
  writer.WriteString(QStringLiteral("ReplaySetup"), QStringLiteral("word0"),
                     QStringLiteral("稍后回复"));
  // word1 is left out on purpose: with a count of 3, the gap is skipped and the list holds two
  // words, with no empty entry between them.
  writer.WriteString(QStringLiteral("ReplaySetup"), QStringLiteral("word2"),
                     QStringLiteral("在开会"));
  writer.WriteString(QStringLiteral("ReplaySetup"), QStringLiteral("select"), QStringLiteral("x"));

  UserSetup setup;
  setup.Load();
  EXPECT_EQ(setup.popSetMailCustombox, 0);
  EXPECT_EQ(setup.loginState, 1);
  EXPECT_EQ(setup.folderSize, 0u);
  EXPECT_EQ(setup.strFont, QStringLiteral("黑体"));
  EXPECT_EQ(setup.mainKey, QStringLiteral("Ctrl+Alt+Z"));
  EXPECT_EQ(setup.traySelect, 3);
  EXPECT_EQ(setup.headSelect, 0);
  EXPECT_EQ(setup.nCount, 3);
  EXPECT_EQ(setup.replyWords, (QStringList{QStringLiteral("稍后回复"), QStringLiteral("在开会")}));
  EXPECT_TRUE(setup.replyText.isEmpty());

  // word2 is still in the file, but a count of 1 stops the reading after word0. The reload must
  // replace the old list, not add to it.
  writer.WriteInt(QStringLiteral("ReplaySetup"), QStringLiteral("ncount"), 1);
  setup.LoadQuickReplies();
  EXPECT_EQ(setup.nCount, 1);
  EXPECT_EQ(setup.nSelect, 0);
  EXPECT_EQ(setup.replyWords, QStringList{QStringLiteral("稍后回复")});
}

TEST_F(UserSetupTest, MissingSoundsAndReceiveFolderFallBackToDefaults) {
  UserSetup setup;
  setup.Load();
  setup.msgPath = m_data.file(QStringLiteral("gone.wav"));
  // Opening for writing creates the file, which is all the sound check needs to keep this path.
  QFile existing(m_data.file(QStringLiteral("here.wav")));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  setup.onlinePath = existing.fileName();
  setup.CheckSoundPaths();
  EXPECT_EQ(setup.msgPath, AppPaths::ProgramPath(QStringLiteral("sound/msg.wav")));
  EXPECT_EQ(setup.onlinePath, existing.fileName());
  // onlinePath was set in memory only, so finding it in the file shows that CheckSoundPaths also
  // stores the paths.
  EXPECT_EQ(ProfileIni::GetString(SetupFile(), QStringLiteral("VoiceSetup"),
                                  QStringLiteral("onlinepath")),
            existing.fileName());

  // A receive folder that does not exist is given up for the default one, which must exist on disk
  // afterwards.
  setup.savePath = m_data.file(QStringLiteral("missing/folder/"));
  setup.EnsureReceiveFolder();
  EXPECT_EQ(setup.savePath, SessionPaths::UserFolder() + QStringLiteral("/recvfiles/"));
  EXPECT_TRUE(QFileInfo(setup.savePath).isDir());
}

}  // namespace
