/*
 * Checks how the start settings travel between memory, an ini file and the autostart entry that
 * stands in for the Run value. The tests share one process-wide settings object, reached through
 * GetStartSettings, so the fixture resets it before and after a test and points the data folder,
 * config folder and key name at throwaway ones. Loading fills that object from both sources;
 * saving writes it back to them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AppPaths.h"
#include "OemNames.h"
#include "ProfileIni.h"
#include "Registry.h"
#include "StartSettings.h"
#include "TestSupport.h"

namespace {

const QString kRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");

// A fresh data folder, config folder (registry and autostart entries) and key name.
class StartSettingsTest : public ::testing::Test {
 protected:
  // The old environment value and key name are remembered first, because both are process-wide and
  // later tests would otherwise inherit the temporary ones.
  void SetUp() override {
    m_previousConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    m_previousKey = OemNames::KeyName();
    OemNames::SetKeyName(QStringLiteral("PelquardoTest"));
    GetStartSettings() = StartSettings{};
  }
  void TearDown() override {
    qputenv("XDG_CONFIG_HOME", m_previousConfig.toUtf8());
    OemNames::SetKeyName(m_previousKey);
    GetStartSettings() = StartSettings{};
  }
  // The entry is named after the key name set in SetUp, so this path holds only while that name is
  // in force.
  QString AutostartFile() const {
    return m_config.path() + QStringLiteral("/autostart/PelquardoTest.desktop");
  }

  ScopedDataFolder m_data;
  QTemporaryDir m_config;
  QString m_previousConfig;
  QString m_previousKey;
};

TEST_F(StartSettingsTest, DefaultsWithoutFileOrRunValue) {
  // These values differ from the defaults, so the checks below prove that loading resets stale
  // fields even when neither source exists. The login type falls back to 1, not 0.
  GetStartSettings().loginType = 7;
  GetStartSettings().startWithDesktop = true;
  EXPECT_TRUE(LoadStartSettings());
  const StartSettings& settings = GetStartSettings();
  EXPECT_EQ(settings.startType, 0);
  EXPECT_TRUE(settings.loginName.isEmpty());
  EXPECT_TRUE(settings.savedPassword.isEmpty());
  EXPECT_EQ(settings.loginType, 1);
  EXPECT_FALSE(settings.startWithDesktop);
  EXPECT_FALSE(settings.startHidden);
}

TEST_F(StartSettingsTest, ReadsTheFileOfTheDataFolder) {
  const QString file = m_data.file(QStringLiteral("startset.ini"));
  // Asserted before writing, so the values below are known to go into the file the loader reads.
  ASSERT_EQ(StartSettingsFile(), file);
  ProfileIni::WriteString(file, QStringLiteral("start"), QStringLiteral("Type"),
                          QStringLiteral("3"));
  ProfileIni::WriteString(file, QStringLiteral("login"), QStringLiteral("Username"),
                          QStringLiteral("张三"));
  ProfileIni::WriteString(file, QStringLiteral("login"), QStringLiteral("Password"),
                          QString(1500, u'x'));
  // 0 differs from the default of 1, so reading it back shows that the value came from the file.
  WriteStartSetValue(QStringLiteral("login"), QStringLiteral("LoginType"), QStringLiteral("0"));
  LoadStartSettings();
  EXPECT_EQ(GetStartSettings().startType, 3);
  EXPECT_EQ(GetStartSettings().loginName, QStringLiteral("张三"));
  EXPECT_EQ(GetStartSettings().savedPassword.size(), 1023);  // the 1024-character buffer
  EXPECT_EQ(GetStartSettings().loginType, 0);
}

// The mere presence of the Run value sets startWithDesktop, whatever its text. The hide switch is
// matched without regard to case.
TEST_F(StartSettingsTest, RunValueSetsTheTwoFlags) {
  struct Case {
    const char* value;
    bool hidden;
  } cases[] = {
      {"\"/opt/Pelquardo/Pelquardo\"", false},
      {"\"/opt/Pelquardo/Pelquardo\" /HIDE", true},
      {"\"/opt/Pelquardo/Pelquardo\" /hide", true},
      {"/hide", false},  // not longer than the switch itself
  };
  // The cases overwrite one value and run in order: the third leaves startHidden true, so the
  // fourth also shows that loading clears it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(Registry::SetValue(RegistryHive::CurrentUser, kRunKey,
                                   QStringLiteral("PelquardoTest"), QString::fromUtf8(c.value)));
    LoadStartSettings();
    EXPECT_TRUE(GetStartSettings().startWithDesktop);
    EXPECT_EQ(GetStartSettings().startHidden, c.hidden);
  }
}

TEST_F(StartSettingsTest, AutostartRoundTrip) {
  const QString previousProgramFolder = AppPaths::ProgramFolder();
  // The space in the folder makes the quotes around the program path matter in the Run value.
  AppPaths::SetProgramFolder(QStringLiteral("/opt/Pel quardo"));
  StartSettings& settings = GetStartSettings();
  settings.startType = 2;
  settings.loginName = QStringLiteral("alice");
  settings.savedPassword = QStringLiteral("scrambled");
  settings.loginType = 0;
  settings.startWithDesktop = true;
  settings.startHidden = true;
  EXPECT_TRUE(SaveStartSettings());

  // The Run value is an autostart entry starting the program hidden.
  ASSERT_TRUE(QFile::exists(AutostartFile()));
  EXPECT_EQ(Registry::GetValue(RegistryHive::CurrentUser, kRunKey, QStringLiteral("PelquardoTest")),
            QStringLiteral("\"/opt/Pel quardo/Pelquardo\" /hide"));
  // The login type is not saved here.
  EXPECT_TRUE(ProfileIni::GetString(StartSettingsFile(), QStringLiteral("login"),
                                    QStringLiteral("LoginType"))
                  .isEmpty());

  // Settings is a reference to the shared object, so clearing it here means the values checked
  // next can only come from the saved file and entry.
  settings = StartSettings{};
  LoadStartSettings();
  EXPECT_EQ(settings.startType, 2);
  EXPECT_EQ(settings.loginName, QStringLiteral("alice"));
  EXPECT_EQ(settings.savedPassword, QStringLiteral("scrambled"));
  EXPECT_TRUE(settings.startWithDesktop);
  EXPECT_TRUE(settings.startHidden);

  settings.startHidden = false;
  SaveStartSettings();
  LoadStartSettings();
  EXPECT_TRUE(settings.startWithDesktop);
  EXPECT_FALSE(settings.startHidden);

  // Saving with this flag off deletes the entry written earlier instead of leaving it stale.
  settings.startWithDesktop = false;
  SaveStartSettings();
  EXPECT_FALSE(QFile::exists(AutostartFile()));
  LoadStartSettings();
  EXPECT_FALSE(settings.startWithDesktop);
  EXPECT_FALSE(settings.startHidden);
  // TearDown does not restore the program folder, so the test does it itself.
  AppPaths::SetProgramFolder(previousProgramFolder);
}

}  // namespace
