#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "Registry.h"

namespace {

const QString kRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");

class RegistryTest : public ::testing::Test {
 protected:
  // The members are set up before this body runs, so the old value is saved before the variable is
  // replaced.
  RegistryTest() : m_previous(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
  }
  ~RegistryTest() override {
    // An empty saved value also stands for a variable that was not set. Both end as unset, which
    // the XDG rules treat alike.
    if (m_previous.isEmpty()) {
      qunsetenv("XDG_CONFIG_HOME");
    } else {
      qputenv("XDG_CONFIG_HOME", m_previous);
    }
  }
  QString Autostart(const QString& name) const {
    return m_config.filePath("autostart/" + name + ".desktop");
  }
  // An entry that cannot be opened gives an empty list, so callers check for that before using
  // first().
  QStringList DesktopLines(const QString& name) const {
    QFile file(Autostart(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n')
                                          : QStringList();
  }

  QTemporaryDir m_config;
  QByteArray m_previous;
};

TEST_F(RegistryTest, RunKeyIsAnAutostartEntry) {
  ASSERT_EQ(Registry::ConfigFolder(), m_config.path());
  // The command itself reads Pel\"q$uardo inside its quotes, so the program's name holds a quote
  // and a dollar sign. In the file each gets one backslash for the quoting, doubled by the string
  // rule: Pel\\"q\\$uardo.
  const QString command = QStringLiteral("\"/opt/My Apps/Pel\\\"q$uardo\" /hide");
  ASSERT_TRUE(Registry::SetValue(RegistryHive::CurrentUser, kRunKey, "Pelquardo", command));

  const QStringList lines = DesktopLines("Pelquardo");
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), "[Desktop Entry]");
  EXPECT_TRUE(lines.contains("Type=Application"));
  EXPECT_TRUE(lines.contains("Name=Pelquardo"));
  EXPECT_TRUE(lines.contains("X-GNOME-Autostart-enabled=true"));
  // The program's argument quoted, with ", `, $ and \ escaped inside the quotes, and then the
  // backslashes doubled as in every string value.
  EXPECT_TRUE(lines.contains("Exec=\"/opt/My Apps/Pel\\\\\"q\\\\$uardo\" /hide"))
      << qPrintable(lines.join('\n'));

  // Either separator, any case.
  EXPECT_EQ(Registry::GetValue(RegistryHive::CurrentUser,
                               "software/microsoft/windows/currentversion/run", "Pelquardo"),
            command);
  // A Run value must not be stored a second time in the ini file that serves the other keys.
  EXPECT_FALSE(QFileInfo::exists(m_config.filePath("Pelquardo/registry-HKCU.ini")));

  EXPECT_TRUE(Registry::DeleteValue(RegistryHive::CurrentUser, kRunKey, "Pelquardo"));
  EXPECT_FALSE(QFileInfo::exists(Autostart("Pelquardo")));
  EXPECT_EQ(Registry::GetValue(RegistryHive::CurrentUser, kRunKey, "Pelquardo"), std::nullopt);
  // Deleting a value that is already gone still reports success.
  EXPECT_TRUE(Registry::DeleteValue(RegistryHive::CurrentUser, kRunKey, "Pelquardo"));
}

TEST_F(RegistryTest, RunCommandsRoundTripExactly) {
  // Each command has something that splitting and joining arguments could lose: a percent sign, a
  // run of blanks, an empty argument, a backslash, missing quotes or non-ASCII letters. All use
  // one value name, so each write also replaces the entry before it.
  const char* commands[] = {
      "\"/usr/bin/pelquardo\"",
      "\"/usr/bin/pelquardo\" /hide",
      "\"/home/user/My Programs/100% pelquardo\" /hide",
      "/usr/bin/pelquardo   /hide",
      "\"/opt/a`b'c\\d;e\" \"two words\" \"\" /hide",
      "\"/opt/中文/程序\" /hide",
  };
  for (const char* command : commands) {
    const QString value = QString::fromUtf8(command);
    ASSERT_TRUE(Registry::SetValue(RegistryHive::CurrentUser, kRunKey, "Pq 1", value)) << command;
    EXPECT_EQ(Registry::GetValue(RegistryHive::CurrentUser, kRunKey, "Pq 1"), value) << command;
  }
}

TEST_F(RegistryTest, RunCommandFollowsAnEditedExecLine) {
  ASSERT_TRUE(Registry::SetValue(RegistryHive::CurrentUser, kRunKey, "Pelquardo",
                                 "\"/usr/bin/pelquardo\" /hide"));
  QStringList lines = DesktopLines("Pelquardo");
  // Edits the entry as a user might. In an Exec line %% stands for one percent sign, so 50%% must
  // come back as 50%, and the command written earlier must no longer be returned.
  for (QString& line : lines) {
    if (line.startsWith("Exec=")) line = "Exec=\"/opt/other place/pq\" --x 50%%";
  }
  QFile file(Autostart("Pelquardo"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(lines.join('\n').toUtf8());
  file.close();
  EXPECT_EQ(Registry::GetValue(RegistryHive::CurrentUser, kRunKey, "Pelquardo"),
            "\"/opt/other place/pq\" --x 50%");
}

TEST_F(RegistryTest, RunValueNamesStayInsideTheAutostartFolder) {
  // The name becomes part of a file name, so an empty one, a dot name or one with a slash is
  // refused by all three calls.
  for (const char* name : {"", ".", "..", "../escape", "a/b"}) {
    EXPECT_FALSE(Registry::SetValue(RegistryHive::CurrentUser, kRunKey, name, "\"/bin/true\""))
        << name;
    EXPECT_FALSE(Registry::DeleteValue(RegistryHive::CurrentUser, kRunKey, name)) << name;
    EXPECT_EQ(Registry::GetValue(RegistryHive::CurrentUser, kRunKey, name), std::nullopt);
  }
  // This is where "../escape" would land if it were simply joined to the autostart folder.
  EXPECT_FALSE(QFileInfo::exists(m_config.filePath("escape.desktop")));
  EXPECT_TRUE(QDir(m_config.filePath("autostart")).isEmpty());
}

TEST_F(RegistryTest, OtherValuesAreKeptPerHive) {
  const QString key = QStringLiteral("Software\\Pelquardo\\Settings");
  // Outer blanks and quotes are what plain ini reading trims away, so this value shows that the
  // store preserves them.
  const QString tricky = QStringLiteral("  \"quoted\" with blanks  ");
  ASSERT_TRUE(Registry::SetValue(RegistryHive::LocalMachine, key, "Path", tricky));
  ASSERT_TRUE(Registry::SetValue(RegistryHive::CurrentUser, key, "Path", "user"));
  ASSERT_TRUE(Registry::SetValue(RegistryHive::LocalMachine, key, "Empty", ""));

  EXPECT_EQ(Registry::GetValue(RegistryHive::LocalMachine, "software/pelquardo/settings", "PATH"),
            tricky);
  EXPECT_EQ(Registry::GetValue(RegistryHive::CurrentUser, key, "Path"), "user");
  // A stored empty string is a value and differs from nullopt, which means that nothing is stored.
  EXPECT_EQ(Registry::GetValue(RegistryHive::LocalMachine, key, "Empty"), "");
  EXPECT_EQ(Registry::GetValue(RegistryHive::ClassesRoot, key, "Path"), std::nullopt);
  EXPECT_EQ(Registry::GetValue(RegistryHive::LocalMachine, key, "Missing"), std::nullopt);
  EXPECT_TRUE(QFileInfo::exists(m_config.filePath("Pelquardo/registry-HKLM.ini")));

  EXPECT_TRUE(Registry::DeleteValue(RegistryHive::LocalMachine, key, "path"));
  EXPECT_EQ(Registry::GetValue(RegistryHive::LocalMachine, key, "Path"), std::nullopt);
  EXPECT_EQ(Registry::GetValue(RegistryHive::CurrentUser, key, "Path"), "user");
  EXPECT_TRUE(Registry::DeleteValue(RegistryHive::ClassesRoot, key, "never there"));
}

}  // namespace
