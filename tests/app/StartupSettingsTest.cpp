/*
 * Exercises the settings read at program start: the choice of program folder, the OEM names, the
 * start switches and the request to empty contact tables. Each test writes small ini files into
 * scoped or temporary folders, calls one startup function and then checks its result, the
 * rewritten ini file or the account databases. Environment variables and the applied OEM names
 * belong to the whole process, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>

#include <unistd.h>
#include <optional>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "AppTestSupport.h"
#include "OemNames.h"
#include "ProfileIni.h"
#include "Sqlite.h"
#include "StartupSettings.h"
#include "TestSupport.h"

namespace {

// Sets or clears an environment variable for the scope of one case.
class ScopedVariable {
 public:
  // The old value is copied into a string before the variable is changed, because setenv and
  // unsetenv may invalidate the pointer that getenv returned. An empty optional clears the
  // variable, which differs from setting it to an empty text.
  ScopedVariable(const char* name, std::optional<const char*> value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) {
      setenv(name, *value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      // A variable that did not exist before is removed again, not left behind with an empty
      // value.
      unsetenv(m_name);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; a string literal does.
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(StartupSettingsTest, ProgramFolderMovesToTheCurrentFolderOnlyByTheDeveloperSwitch) {
  struct Case {
    const char* label;
    std::optional<const char*> variable;  // PELQUARDO_DEBUG_KEY
    const char* keyInExecutableFolder;    // fordebug.ini [debug] key there, or null
    const char* keyInCurrentFolder;       // fordebug.ini [debug] key there, or null
    bool current;                         // the current folder is chosen
  };
  // The variable outranks the file beside the executable, and only the value 1 selects the current
  // folder. With variable 0 and key 1 in the file, the executable's folder is still chosen.
  const Case cases[] = {
      {"no switch", std::nullopt, nullptr, nullptr, false},
      {"key 1 beside the executable", std::nullopt, "1", nullptr, true},
      {"key 2 beside the executable", std::nullopt, "2", nullptr, false},
      // A file in whatever folder the program is started from redirects nothing.
      {"key 1 in the current folder only", std::nullopt, nullptr, "1", false},
      {"variable 1", "1", nullptr, nullptr, true},
      {"variable 0 wins over the file", "0", "1", nullptr, false},
  };
  for (const Case& c : cases) {
    // Two separate folders make the returned path tell which of them was chosen.
    QTemporaryDir executable, current;
    const ScopedVariable variable("PELQUARDO_DEBUG_KEY", c.variable);
    if (c.keyInExecutableFolder) {
      WriteTextFile(executable.filePath("fordebug.ini"),
                    QStringLiteral("[debug]\nkey=%1\n").arg(c.keyInExecutableFolder));
    }
    if (c.keyInCurrentFolder) {
      WriteTextFile(current.filePath("fordebug.ini"),
                    QStringLiteral("[debug]\nkey=%1\n").arg(c.keyInCurrentFolder));
    }
    EXPECT_EQ(ChooseProgramFolder(executable.path(), current.path()),
              c.current ? current.path() : executable.path())
        << c.label;
  }
}

TEST(StartupSettingsTest, OemNamesComeFromOemSetWithTheProductDefaults) {
  const ScopedProgramFolder program;
  // The program folder has no OEMSet yet, so these are the built-in names.
  const OemSettings defaults = ReadOemSettings();
  EXPECT_EQ(defaults.exeName, QStringLiteral("Pelquardo"));
  EXPECT_EQ(defaults.keyName, QStringLiteral("Pelquardo"));
  EXPECT_EQ(defaults.titleName, QStringLiteral("Pelquardo"));

  ASSERT_TRUE(WriteTextFile(program.file("OEMSet"),
                            QStringLiteral("[OEM]\nExeName=\\Corvid\nKeyName=CorvidKey\n"
                                           "ExeTitleName=Corvid 通讯\n")));
  const OemSettings oem = ReadOemSettings();
  EXPECT_EQ(oem.exeName, QStringLiteral("Corvid"));  // no leading separator
  EXPECT_EQ(oem.keyName, QStringLiteral("CorvidKey"));
  EXPECT_EQ(oem.titleName, QStringLiteral("Corvid 通讯"));
  ApplyOemSettings(oem);
  EXPECT_EQ(g_strTitleName, QStringLiteral("Corvid 通讯"));
  EXPECT_EQ(OemNames::ExePath(), program.path() + QStringLiteral("/Corvid"));
  // ApplyOemSettings changes process-wide names such as g_strTitleName, so the defaults are
  // applied again to keep Corvid out of later tests. Only EXPECT checks stand in between, so a
  // failed one still reaches this line.
  ApplyOemSettings(OemSettings{});
}

TEST(StartupSettingsTest, ChangeLinkIconSwitchIsTurnedBackOff) {
  const ScopedDataFolder data;
  const QString file = data.file("systemswitch.ini");
  for (const char* value : {"1", "0", "5"}) {
    ASSERT_TRUE(
        WriteTextFile(file, QStringLiteral("[systemswitch]\nChangeLinkIco=%1\n").arg(value)));
    ReadStartSwitches();
    // Only 1 is turned back to 0; a 5 stays 5, so the switch is not normalised in general.
    const QString expected = QString::fromLatin1(value) == "1" ? "0" : value;
    EXPECT_EQ(ProfileIni::GetString(file, "systemswitch", "ChangeLinkIco"), expected) << value;
  }
}

// An account folder whose kiv_new.db holds one contact row.
void MakeAccountWithContact(const ScopedDataFolder& data, const QString& account) {
  // SQLite creates a missing database file but not its folder, so the folder has to come first.
  QDir().mkpath(data.file("kivuser/" + account));
  CSqlite db;
  // A failed ASSERT leaves only this helper; the calling test runs on and then fails on its row
  // count.
  ASSERT_EQ(db.Open(data.file("kivuser/" + account + "/kiv_new.db")), 0);
  ASSERT_EQ(db.Execute("CREATE TABLE contact(id INTEGER, account TEXT, type INTEGER)"), 0);
  ASSERT_EQ(db.Execute("INSERT INTO contact VALUES(7, ?, 1)", {account}), 0);
}

// Gives -1 when the database can't be opened or queried, so that a failure is never mistaken for
// an emptied table, which gives 0.
int ContactRows(const ScopedDataFolder& data, const QString& account) {
  CSqlite db;
  if (db.Open(data.file("kivuser/" + account + "/kiv_new.db")) != 0 ||
      db.ExecuteQuery("SELECT count(*) FROM contact") != 0 || db.NextRow() != 0) {
    return -1;
  }
  return db.GetIntAt(0);
}

TEST(StartupSettingsTest, ContactTablesAreEmptiedOnlyOnAnExplicitRenewRequest) {
  struct Case {
    const char* label;
    const char* fileText;  // renew.ini, or null when there is none
    bool emptied;
  };
  const Case cases[] = {
      {"no renew.ini", nullptr, false},       {"no key", "[renew]\n", false},
      {"ndel 0", "[renew]\nndel=0\n", false}, {"ndel 2", "[renew]\nndel=2\n", false},
      {"ndel 1", "[renew]\nndel=1\n", true},  {"NDEL 1 in another case", "[Renew]\nNDel=1\n", true},
  };
  for (const Case& c : cases) {
    const ScopedProgramFolder program;
    const ScopedDataFolder data;
    // Two accounts show that a renew request reaches beyond a single account folder.
    MakeAccountWithContact(data, "alice@demo.pelquardo");
    MakeAccountWithContact(data, "bob@demo.pelquardo");
    if (c.fileText) {
      ASSERT_TRUE(WriteTextFile(data.file("renew.ini"), c.fileText));
    }
    EXPECT_EQ(ApplyRenewSetting(), c.emptied) << c.label;
    EXPECT_EQ(ContactRows(data, "alice@demo.pelquardo"), c.emptied ? 0 : 1) << c.label;
    EXPECT_EQ(ContactRows(data, "bob@demo.pelquardo"), c.emptied ? 0 : 1) << c.label;
    if (c.emptied) {
      // The fallback of -1 keeps a missing key from passing as the expected 0. This stored 0 is
      // what makes the request work once: the second call below finds nothing to do.
      EXPECT_EQ(ProfileIni::GetInt(data.file("renew.ini"), "renew", "ndel", -1), 0) << c.label;
      EXPECT_FALSE(ApplyRenewSetting()) << c.label << ": a second start empties nothing";
    }
  }
}

TEST(StartupSettingsTest, ContactTablesStayWhenTheRenewRequestCannotBeReset) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the super-user";
  const ScopedProgramFolder program;
  const ScopedDataFolder data;
  MakeAccountWithContact(data, "alice@demo.pelquardo");
  ASSERT_TRUE(WriteTextFile(data.file("renew.ini"), "[renew]\nndel=1\n"));
  // The request can still be read as 1 but no longer overwritten with 0.
  ASSERT_TRUE(QFile::setPermissions(data.file("renew.ini"), QFile::ReadOwner));
  EXPECT_FALSE(ApplyRenewSetting());
  // Had the rows been deleted although the request stayed at 1, every later start would empty the
  // tables again.
  EXPECT_EQ(ContactRows(data, "alice@demo.pelquardo"), 1);
}

}  // namespace
