// Laying out an account's folders and files from the templates.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <optional>

#include "AppPaths.h"
#include "DatabaseTestSupport.h"
#include "ProfileIni.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

const char* const kDatabases[] = {"kiv_new.db", "msg.db",  "msgbox.db",        "bookmarks.db",
                                  "note.db",    "file.db", "friend_request.db"};

class UserFoldersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CSqlite::CloseSharedHandles();
    SessionPaths::SetAccount({});
  }
  QString User(const QString& relative) const {
    return m_folder.path(QStringLiteral("kivuser/alice/") + relative);
  }

  DatabaseTestFolder m_folder;
};

TEST_F(UserFoldersTest, FreshAccountIsLaidOutFromEncryptedTemplates) {
  SessionPaths::SetAccount(QStringLiteral("alice"));
  ASSERT_TRUE(UserFolders::Setup());
  EXPECT_EQ(UserFolders::MainDbPath(), User(QStringLiteral("kiv_new.db")));
  EXPECT_EQ(UserFolders::FeedDbPath(), User(QStringLiteral("dongtai.db")));
  EXPECT_TRUE(QFileInfo(m_folder.path(QStringLiteral("rules/alice"))).isDir());
  for (const char* folder :
       {"recvpic", "sendpic", "recvfiles", "avatar", "customemos", "http", "tempbmp", "public"}) {
    EXPECT_TRUE(QFileInfo(User(QLatin1String(folder))).isDir()) << folder;
  }
  for (const char* name : kDatabases) {
    const QString file = User(QLatin1String(name));
    ASSERT_TRUE(QFile::exists(file)) << name;
    EXPECT_FALSE(ReadsWithoutKey(file)) << name;
    EXPECT_TRUE(ReadsWithKey(file)) << name;
  }
  EXPECT_FALSE(QFile::exists(User(QStringLiteral("user.db"))));
  EXPECT_FALSE(QFile::exists(User(QStringLiteral("dongtai.db"))));
  // The copies open and hold the template's tables.
  EXPECT_EQ(QueryColumn(User(QStringLiteral("kiv_new.db")),
                        QStringLiteral("SELECT recentmem FROM recentcontact WHERE id=1")),
            QStringList{QString()});
  EXPECT_TRUE(QFileInfo(User(QStringLiteral("kiv_new.db"))).isWritable());
}

TEST_F(UserFoldersTest, ExistingFilesAreKeptAndOlderFilesMoved) {
  SessionPaths::SetAccount(QStringLiteral("alice"));
  const QString old = m_folder.path(QStringLiteral("account/alice"));
  QDir().mkpath(old);
  {
    CSqlite db;
    ASSERT_EQ(db.Open(old + QStringLiteral("/note.db")), 0);
    ASSERT_EQ(
        db.Execute(QStringLiteral("CREATE TABLE note (id INTEGER PRIMARY KEY, context TEXT)")), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO note (context) VALUES ('旧')")), 0);
  }
  ASSERT_TRUE(ProfileIni::WriteString(old + QStringLiteral("/setup.ini"), QStringLiteral("a"),
                                      QStringLiteral("b"), QStringLiteral("old")));
  ASSERT_TRUE(UserFolders::Setup());
  EXPECT_FALSE(QFile::exists(old + QStringLiteral("/note.db")));  // moved
  EXPECT_EQ(
      QueryColumn(User(QStringLiteral("note.db")), QStringLiteral("SELECT context FROM note")),
      QStringList{QStringLiteral("旧")});
  EXPECT_TRUE(QFile::exists(old + QStringLiteral("/setup.ini")));  // copied
  EXPECT_EQ(ProfileIni::GetString(User(QStringLiteral("setup.ini")), QStringLiteral("a"),
                                  QStringLiteral("b")),
            QStringLiteral("old"));

  // A second set-up overwrites nothing.
  {
    CSqlite db;
    ASSERT_EQ(db.Open(User(QStringLiteral("file.db"))), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO file (filename) VALUES ('a.png')")), 0);
  }
  ASSERT_TRUE(UserFolders::Setup());
  EXPECT_EQ(
      QueryColumn(User(QStringLiteral("file.db")), QStringLiteral("SELECT filename FROM file")),
      QStringList{QStringLiteral("a.png")});
}

int EmoticonCount(const QString& file) {
  return ProfileIni::GetInt(file, QStringLiteral("General"), QStringLiteral("Count"), 0);
}

QString Template(const char* name) {
  return AppPaths::ProgramPath(QStringLiteral("kivtpl/") + QLatin1String(name));
}

TEST_F(UserFoldersTest, SettingsAndEmoticonFilesComeFromTheShippedTemplates) {
  // The program folder ships the three templates; the system set is not empty and every
  // entry names a picture, the custom set starts empty.
  const int shipped = EmoticonCount(Template("emoticon.ini"));
  ASSERT_GT(shipped, 0);
  for (int i = 1; i <= shipped; ++i) {
    EXPECT_FALSE(ProfileIni::GetString(Template("emoticon.ini"), QStringLiteral("Emoticons"),
                                       QStringLiteral("Emoticon%1").arg(i))
                     .isEmpty())
        << i;
  }
  ASSERT_TRUE(QFile::exists(Template("cusemoticon.ini")));
  EXPECT_EQ(EmoticonCount(Template("cusemoticon.ini")), 0);
  ASSERT_TRUE(QFile::exists(Template("setup.ini")));

  SessionPaths::SetAccount(QStringLiteral("alice"));
  ASSERT_TRUE(UserFolders::Setup());
  EXPECT_EQ(EmoticonCount(User(QStringLiteral("emoticon.ini"))), shipped);
  EXPECT_TRUE(QFile::exists(User(QStringLiteral("customemos/emoticon.ini"))));
  EXPECT_TRUE(QFile::exists(User(QStringLiteral("setup.ini"))));
  EXPECT_TRUE(QFileInfo(User(QStringLiteral("setup.ini"))).isWritable());
}

// The user's system emoticon file gives way to the template only when the two counts differ
// (a missing count counts as 0); the custom file is never replaced.
TEST_F(UserFoldersTest, EmoticonFileIsReplacedWhenTheTemplateCountDiffers) {
  const int shipped = EmoticonCount(Template("emoticon.ini"));
  ASSERT_GT(shipped, 0);
  struct Case {
    const char* name;
    std::optional<int> userCount;  // none: no [General] Count at all
    bool replaced;
  };
  const Case cases[] = {
      {"same count", shipped, false},
      {"one more", shipped + 1, true},
      {"one fewer", shipped - 1, true},
      {"no count", std::nullopt, true},
  };
  SessionPaths::SetAccount(QStringLiteral("alice"));
  ASSERT_TRUE(UserFolders::Setup());
  const QString system = User(QStringLiteral("emoticon.ini"));
  const QString custom = User(QStringLiteral("customemos/emoticon.ini"));
  for (const Case& c : cases) {
    ASSERT_TRUE(QFile::remove(system)) << c.name;
    // The user's own order: a marker entry that only the user's file holds.
    ASSERT_TRUE(ProfileIni::WriteString(system, QStringLiteral("Emoticons"),
                                        QStringLiteral("Meaning1"), QStringLiteral("mine")));
    if (c.userCount) {
      ASSERT_TRUE(ProfileIni::WriteString(system, QStringLiteral("General"),
                                          QStringLiteral("Count"), QString::number(*c.userCount)));
    }
    ASSERT_TRUE(ProfileIni::WriteString(custom, QStringLiteral("General"), QStringLiteral("Count"),
                                        QStringLiteral("5")));
    ASSERT_TRUE(UserFolders::Setup());
    const QString meaning =
        ProfileIni::GetString(system, QStringLiteral("Emoticons"), QStringLiteral("Meaning1"));
    EXPECT_EQ(meaning == QStringLiteral("mine"), !c.replaced) << c.name;
    EXPECT_EQ(EmoticonCount(system), c.replaced ? shipped : c.userCount.value_or(0)) << c.name;
    EXPECT_EQ(EmoticonCount(custom), 5) << c.name;
  }
}

// Commits still in the journal of a moved file (here a write-ahead journal, as another program
// leaves it) arrive with it; journals left where a new file is placed are not replayed into it.
TEST_F(UserFoldersTest, DatabasesMoveWithTheirJournals) {
  SessionPaths::SetAccount(QStringLiteral("alice"));
  const QString old = m_folder.path(QStringLiteral("account/alice"));
  const QString work = m_folder.path(QStringLiteral("work"));
  QDir().mkpath(old);
  QDir().mkpath(work);
  QDir().mkpath(User({}));
  {
    // The image a process leaves when it ends with its connection open.
    CSqlite db;
    ASSERT_EQ(db.Open(work + QStringLiteral("/note.db")), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("PRAGMA journal_mode = WAL")), 0);
    ASSERT_EQ(
        db.Execute(QStringLiteral("CREATE TABLE note (id INTEGER PRIMARY KEY, context TEXT)")), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO note (context) VALUES ('未写回')")), 0);
    for (const char* suffix : {"", "-wal"}) {
      ASSERT_TRUE(QFile::copy(work + QStringLiteral("/note.db") + QLatin1String(suffix),
                              old + QStringLiteral("/note.db") + QLatin1String(suffix)));
    }
  }
  // A journal of some earlier file where the fresh copy of file.db goes.
  ASSERT_TRUE(
      QFile::copy(old + QStringLiteral("/note.db-wal"), User(QStringLiteral("file.db-wal"))));

  ASSERT_TRUE(UserFolders::Setup());
  EXPECT_FALSE(QFile::exists(old + QStringLiteral("/note.db-wal")));
  EXPECT_EQ(
      QueryColumn(User(QStringLiteral("note.db")), QStringLiteral("SELECT context FROM note")),
      QStringList{QStringLiteral("未写回")});
  EXPECT_EQ(QueryColumn(User(QStringLiteral("file.db")), QStringLiteral("PRAGMA quick_check")),
            QStringList{QStringLiteral("ok")});
  EXPECT_EQ(QueryColumn(User(QStringLiteral("file.db")),
                        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='note'")),
            QStringList{QStringLiteral("0")});
}

TEST_F(UserFoldersTest, AccountNamesCannotLeaveTheUserFolders) {
  for (const QString& account :
       {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../x"),
        QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("a\nb"),
        QStringLiteral("alice@demo.pelquardo") + QChar(0) + QStringLiteral("x"),
        QStringLiteral("a\x7f"), QStringLiteral("a\u0085b")}) {
    const QString recorded = UserFolders::UserFolder();
    SessionPaths::SetAccount(account);
    EXPECT_FALSE(UserFolders::Setup()) << account.toStdString();
    EXPECT_EQ(UserFolders::UserFolder(), recorded);
  }
  EXPECT_FALSE(QFileInfo::exists(m_folder.path(QStringLiteral("kivuser"))));
  EXPECT_FALSE(QFileInfo::exists(m_folder.path(QStringLiteral("x"))));
  SessionPaths::SetAccount(QStringLiteral("12345@6"));
  EXPECT_TRUE(UserFolders::Setup());
}

// A folder that cannot be made (a file stands in its way) fails the set-up, leaves the recorded
// paths as they were and removes the folders the attempt made.
TEST_F(UserFoldersTest, AFolderThatCannotBeMadeFailsAndLeavesNothing) {
  struct Case {
    const char* blocker;     // a file put where a folder belongs
    const char* notCreated;  // a folder that must not be left behind
  } const cases[] = {
      {"kivuser", "rules/alice"},
      {"rules", "kivuser/alice"},
      {"kivuser/alice/avatar", "rules/alice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocker);
    const QString blocker = m_folder.path(QLatin1String(c.blocker));
    QDir().mkpath(QFileInfo(blocker).path());
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString recorded = UserFolders::MainDbPath();
    SessionPaths::SetAccount(QStringLiteral("alice"));
    EXPECT_FALSE(UserFolders::Setup());
    EXPECT_EQ(UserFolders::MainDbPath(), recorded);
    EXPECT_FALSE(QFileInfo::exists(m_folder.path(QLatin1String(c.notCreated))));
    EXPECT_TRUE(QFileInfo(blocker).isFile());
    QDir(m_folder.path(QStringLiteral("kivuser"))).removeRecursively();
    QDir(m_folder.path(QStringLiteral("rules"))).removeRecursively();
    QFile::remove(m_folder.path(QStringLiteral("kivuser")));
    QFile::remove(m_folder.path(QStringLiteral("rules")));
  }
  // With the way clear the same account is laid out.
  EXPECT_TRUE(UserFolders::Setup());
  EXPECT_EQ(UserFolders::UserFolder(), m_folder.path(QStringLiteral("kivuser/alice")));
}

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString TableCount(const QString& file, const QString& table) {
  const QStringList counts = QueryColumn(
      file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='%1'")
                .arg(table));
  return counts.value(0);
}

// A database of the user folder that does not open as one, or lacks a table of its template,
// is set aside under <name>.bad as it was and made again from its template (user.db and
// dongtai.db, which no template gives, are left to their first open); a usable one is kept.
// What the session writes afterwards reaches the new file, and the next sign-in sets nothing
// aside again.
TEST_F(UserFoldersTest, DamagedDatabasesAreSetAsideAndMadeAgain) {
  enum class Damage { None, ZeroLength, Random, Truncated, OtherTables };
  struct Case {
    const char* label;
    const char* name;
    Damage damage;
    bool setAside;
    const char* table;  // a table the file holds afterwards; null: none is looked for
  } const cases[] = {
      {"zero-length main database", "kiv_new.db", Damage::ZeroLength, true, "singlelog"},
      {"random main database", "kiv_new.db", Damage::Random, true, "singlelog"},
      {"truncated main database", "kiv_new.db", Damage::Truncated, true, "singlelog"},
      {"main database of other tables", "kiv_new.db", Damage::OtherTables, true, "singlelog"},
      {"usable main database", "kiv_new.db", Damage::None, false, "marker"},
      {"zero-length message box", "msgbox.db", Damage::ZeroLength, true, "msgboxmain"},
      {"truncated message box", "msgbox.db", Damage::Truncated, true, "msgboxsingle"},
      {"note file of other tables", "note.db", Damage::OtherTables, true, "note"},
      {"random friend requests", "friend_request.db", Damage::Random, true, "friend_request"},
      {"zero-length empty template", "msg.db", Damage::ZeroLength, false, nullptr},
      {"random user database", "user.db", Damage::Random, true, nullptr},
      {"zero-length feed database", "dongtai.db", Damage::ZeroLength, false, nullptr},
  };
  SessionPaths::SetAccount(QStringLiteral("alice"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CSqlite::CloseSharedHandles();
    QDir(User({})).removeRecursively();
    ASSERT_TRUE(UserFolders::Setup());
    const QString path = User(QLatin1String(c.name));
    QByteArray damaged;
    switch (c.damage) {
      case Damage::None: {
        CSqlite db;
        ASSERT_EQ(db.Open(path), 0);
        ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE marker (a INTEGER)")), 0);
        break;
      }
      case Damage::ZeroLength:
        break;
      case Damage::Random: {
        QRandomGenerator random(7);
        damaged.resize(16384);
        random.fillRange(reinterpret_cast<quint32*>(damaged.data()), damaged.size() / 4);
        break;
      }
      case Damage::Truncated: {
        const QByteArray whole = ReadBytes(path);
        ASSERT_GE(whole.size(), 4 * 1024);  // pages beyond the catalogue's
        damaged = whole.left(whole.size() / 2);
        break;
      }
      case Damage::OtherTables: {
        ASSERT_TRUE(QFile::remove(path));
        CSqlite db;
        ASSERT_EQ(db.OpenOwnConnection(path), 0);
        ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE other (a INTEGER)")), 0);
        break;
      }
    }
    CSqlite::CloseSharedHandles();
    if (c.damage == Damage::ZeroLength || c.damage == Damage::Random ||
        c.damage == Damage::Truncated) {
      ASSERT_TRUE(WriteBytes(path, damaged));
    }
    damaged = ReadBytes(path);

    ASSERT_TRUE(UserFolders::Setup());
    const QString aside = QLatin1String(c.name) + QStringLiteral(".bad");
    EXPECT_EQ(UserFolders::SetAsideFiles(), c.setAside ? QStringList{aside} : QStringList{});
    EXPECT_EQ(QFileInfo::exists(User(aside)), c.setAside);
    if (c.setAside) {
      EXPECT_EQ(ReadBytes(User(aside)), damaged);
    }
    if (c.table) {
      EXPECT_EQ(TableCount(path, QLatin1String(c.table)), QStringLiteral("1"));
    }
    if (!c.setAside) {
      EXPECT_EQ(ReadBytes(path), damaged);
    }

    // The session's writes reach the file in place.
    if (QLatin1String(c.name) == QLatin1String("kiv_new.db")) {
      {
        CSqlite db;
        ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
        ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO singlelog (sender) VALUES (?)"), {42}), 0);
      }
      CSqlite::CloseSharedHandles();
      EXPECT_EQ(QueryColumn(path, QStringLiteral("SELECT sender FROM singlelog")),
                QStringList{QStringLiteral("42")});
    }
    ASSERT_TRUE(UserFolders::Setup());
    EXPECT_EQ(UserFolders::SetAsideFiles(), QStringList{});
  }
}

// A file set aside earlier is never overwritten: the next one takes the next free name.
TEST_F(UserFoldersTest, ASecondDamagedFileIsSetAsideBesideTheFirst) {
  SessionPaths::SetAccount(QStringLiteral("alice"));
  ASSERT_TRUE(UserFolders::Setup());
  const QString path = User(QStringLiteral("msgbox.db"));
  const QByteArray first("first damaged file");
  const QByteArray second("second damaged file");
  for (const QByteArray& bytes : {first, second}) {
    CSqlite::CloseSharedHandles();
    ASSERT_TRUE(WriteBytes(path, bytes));
    ASSERT_TRUE(UserFolders::Setup());
  }
  EXPECT_EQ(UserFolders::SetAsideFiles(), QStringList{QStringLiteral("msgbox.db.2.bad")});
  EXPECT_EQ(ReadBytes(User(QStringLiteral("msgbox.db.bad"))), first);
  EXPECT_EQ(ReadBytes(User(QStringLiteral("msgbox.db.2.bad"))), second);
  EXPECT_EQ(TableCount(path, QStringLiteral("msgboxmulti")), QStringLiteral("1"));
}

}  // namespace

// The database files an earlier sign-in left, listed without laying anything out: the ones a
// sign-in opens first lead, the rest follow by name, and an account that names no folder of
// its own (or has none yet) lists nothing.
TEST_F(UserFoldersTest, TheDatabaseFilesOfAnAccountLeadWithTheOnesASignInOpensFirst) {
  EXPECT_TRUE(UserFolders::DatabaseFiles(QStringLiteral("alice")).isEmpty());
  SessionPaths::SetAccount(QStringLiteral("alice"));
  ASSERT_TRUE(UserFolders::Setup());
  for (const char* name : {"user.db", "dongtai.db", "notes.txt"}) {
    QFile file(User(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
  }
  QDir().mkpath(User(QStringLiteral("folder.db")));
  QStringList expected;
  for (const char* name : {"kiv_new.db", "msgbox.db", "user.db", "bookmarks.db", "dongtai.db",
                           "file.db", "friend_request.db", "msg.db", "note.db"}) {
    expected << User(QLatin1String(name));
  }
  EXPECT_EQ(UserFolders::DatabaseFiles(QStringLiteral("alice")), expected);
  QDir().mkpath(m_folder.path(QStringLiteral("kivuser/x")));
  QFile outside(m_folder.path(QStringLiteral("kivuser/x/kiv_new.db")));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  for (const QString& account : {QString(), QStringLiteral(".."), QStringLiteral("../kivuser/x"),
                                 QStringLiteral("alice/.."), QStringLiteral("bob")}) {
    EXPECT_TRUE(UserFolders::DatabaseFiles(account).isEmpty()) << account.toStdString();
  }
}
