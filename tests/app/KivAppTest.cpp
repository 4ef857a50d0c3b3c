#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "AccountInstance.h"
#include "AppGlobals.h"
#include "AppPaths.h"
#include "AppTestSupport.h"
#include "CrashHandler.h"
#include "InstanceChannel.h"
#include "KivApp.h"
#include "Log.h"
#include "NamedMutex.h"
#include "PictureCounters.h"
#include "ProgramPresence.h"
#include "SavedLogins.h"
#include "Scramble.h"
#include "SessionPaths.h"
#include "SignInValues.h"
#include "SkinFiles.h"
#include "Sqlite.h"
#include "SqliteSettings.h"
#include "TestSupport.h"
#include "UserFolders.h"
#include "UserSetup.h"

namespace {

const QString kAccount = QStringLiteral("alice@demo.pelquardo");

// A start-up with its outside world recorded: a program folder with the skin files, a data
// folder, an empty process table, and stand-ins for the message box, the programs started,
// the free-space query and the two windows.
class KivAppTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(WriteSkinFiles(m_program.path()));
    SessionPaths::SetAccount({});
    SignInValues::SetSignInAccount({});
    g_strPasswordMd5.clear();
    g_strPassword.clear();
  }
  void TearDown() override { SessionPaths::SetAccount({}); }

  StartupEnvironment Environment(const QStringList& arguments) {
    StartupEnvironment environment;
    environment.executableFolder = m_program.path();
    environment.currentFolder = m_current.path();
    environment.arguments = arguments;
    environment.procRoot = m_proc.path();
    environment.showMessage = [this](const QString& text) { m_messages.push_back(text); };
    environment.launch = [this](const QString& program, const QStringList&) {
      m_launched.push_back(program);
      return true;
    };
    environment.freeBytes = [this](const QString&) { return m_freeBytes; };
    environment.blankArgument = [this](int index) { m_blanked.push_back(index); };
    environment.runLogin = [this](const LoginStart& start) {
      m_loginStarts.push_back(start);
      if (m_whileLogin) m_whileLogin();
      if (m_loginOutcome.result == IDOK) SessionPaths::SetAccount(kAccount);
      return m_loginOutcome;
    };
    environment.runMainWindow = [this] {
      ++m_mainWindowRuns;
      m_logOpenInMainWindow = IsLogOpen();
      if (m_whileMainWindow) m_whileMainWindow();
    };
    return environment;
  }

  // Runs start-up to its end; the exit code.
  int Start(const QStringList& arguments = {}) {
    CKivApp app(Environment(arguments));
    EXPECT_FALSE(app.InitInstance());
    return app.ExitInstance();
  }

  ScopedProgramFolder m_program;
  ScopedDataFolder m_data;
  QTemporaryDir m_current;
  QTemporaryDir m_proc;
  std::optional<std::uint64_t> m_freeBytes = std::uint64_t{1} << 30;
  LoginOutcome m_loginOutcome;
  std::vector<QString> m_messages;
  std::vector<QString> m_launched;
  std::vector<LoginStart> m_loginStarts;
  std::vector<int> m_blanked;  // the arguments blanked in the process's memory
  int m_mainWindowRuns = 0;
  std::function<void()> m_whileMainWindow;  // what the main window does while it runs
  std::function<void()> m_whileLogin;       // what the login window does while it runs
  bool m_logOpenInMainWindow = false;
};

TEST_F(KivAppTest, OrdinaryStartReachesTheLoginWindowWithItsFlags) {
  ASSERT_TRUE(WriteTextFile(m_program.file("OEMSet"), "[OEM]\nExeTitleName=Corvid\n"));
  EXPECT_EQ(Start({"ChangeUserEx"}), CKivApp::kExitNormal);
  EXPECT_TRUE(m_messages.empty());
  ASSERT_EQ(m_loginStarts.size(), 1u);
  EXPECT_TRUE(m_loginStarts[0].startedWithArgument);
  EXPECT_TRUE(m_loginStarts[0].changeAccount);
  EXPECT_FALSE(m_loginStarts[0].IsAutomatic());
  EXPECT_EQ(m_mainWindowRuns, 0);  // the login window was closed
  EXPECT_EQ(g_strTitleName, QStringLiteral("Corvid"));
  for (const char* folder : {"rules", "kivuser", "screenpicture"}) {
    EXPECT_TRUE(QFileInfo(m_data.file(folder)).isDir()) << folder;
  }
  EXPECT_EQ(g_strSkinDataPath, m_program.file("skin/default/kivdata"));
}

TEST_F(KivAppTest, SignedInAccountGetsItsLogAndTheMainWindow) {
  m_loginOutcome = {IDOK, QStringLiteral("demo1234")};
  EXPECT_EQ(Start(), CKivApp::kExitNormal);
  EXPECT_EQ(m_mainWindowRuns, 1);
  EXPECT_TRUE(m_logOpenInMainWindow);
  EXPECT_EQ(g_strPassword, QStringLiteral("demo1234"));
  EXPECT_FALSE(IsLogOpen());  // closed on the way out
}

// The crash reporter of the settings is what a crash starts, when it is there; the picture
// counters of the message views start at the time of the start.
TEST_F(KivAppTest, StartUpSetsTheCrashReporterAndSeedsThePictureCounters) {
  const QString reporter = m_program.file("Crelvant");
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present);
    if (present) {
      ASSERT_TRUE(WriteTextFile(reporter, "#!/bin/sh\n"));
      QFile file(reporter);
      ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    } else {
      ASSERT_TRUE(QFile::remove(reporter));
    }
    g_nPictureItemId = 0;
    g_nClipboardPictureId = 0;
    const std::int64_t before = QDateTime::currentSecsSinceEpoch();
    Start();
    const std::int64_t after = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(CrashHandler::Reporter(), present ? reporter : QString());
    for (const std::int64_t counter : {g_nPictureItemId, g_nClipboardPictureId}) {
      EXPECT_GE(counter, before);
      EXPECT_LE(counter, after);
    }
  }
  CrashHandler::SetReporter({});
}

// When the main window returns, the screen pictures are deleted unless another process of the
// program still has its windows open.
TEST_F(KivAppTest, TheScreenPicturesGoWithTheLastProgramWindow) {
  m_loginOutcome = {IDOK, QStringLiteral("demo1234")};
  const QString pictures = m_data.file("screenpicture");
  for (const bool otherProcess : {true, false}) {
    SCOPED_TRACE(otherProcess);
    std::unique_ptr<NamedMutex> other;
    if (otherProcess) {
      other = NamedMutex::TryAcquire(
          QStringLiteral("program-windows-%1").arg(QCoreApplication::applicationPid() + 100000));
      ASSERT_NE(other, nullptr);
    }
    m_whileMainWindow = [&] {
      ASSERT_TRUE(WriteTextFile(pictures + "/Screen_1_2.png", "picture"));
      EXPECT_TRUE(ProgramPresence::OthersPresent() == otherProcess);
    };
    Start();
    EXPECT_EQ(QFileInfo::exists(pictures), otherProcess);
  }
  EXPECT_FALSE(ProgramPresence::OthersPresent());
}

// A saved sign-ins' file keyed by the engine from the pass phrase (as a file of an earlier
// run or the shipped template is: this process has not derived its key), with one row.
void WriteSavedSignIns(const QString& path, const QString& account) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
  const QByteArray phrase = SqliteSettings::PassPhrase();
  EXPECT_EQ(sqlite3_key(db, phrase.constData(), static_cast<int>(phrase.size())), SQLITE_OK);
  const QByteArray sql =
      "CREATE TABLE loginuser (id INTEGER PRIMARY KEY, account TEXT, real_account TEXT, "
      "password TEXT, rememberpwd INTEGER, lastlogintime INTEGER);"
      "INSERT INTO loginuser VALUES (NULL, '" +
      account.toUtf8() + "', '" + account.toUtf8() + "', '', 0, 1);";
  EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// The key of the saved sign-ins is derived on a worker while the window's resources load; the
// login window reads the list whether the derivation is still under way or done, from the
// file of an earlier run or, on the first run, from the template it is seeded from.
TEST_F(KivAppTest, TheLoginWindowReadsTheSavedSignInsWhoseKeyIsDerivedAtTheStart) {
  for (const bool firstRun : {false, true}) {
    SCOPED_TRACE(firstRun);
    const QString account = firstRun ? QStringLiteral("first@demo.pelquardo") : kAccount;
    const QString data = SavedLogins::DefaultPath();
    const QString shipped = m_program.file("database/login.db");
    QFile::remove(data);
    QFile::remove(shipped);
    WriteSavedSignIns(firstRun ? shipped : data, account);
    std::vector<SavedLogin> listed;
    m_whileLogin = [&] { listed = SavedLogins().Load(); };
    EXPECT_EQ(Start(), CKivApp::kExitNormal);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].account, account);
    EXPECT_TRUE(QFileInfo::exists(data));
  }
}

TEST_F(KivAppTest, StartUpEndsBeforeTheLoginWindow) {
  struct Case {
    const char* label;
    std::function<void(KivAppTest&)> arrange;
    const char* message;  // null: ends silently
    int exitCode;
  };
  const Case cases[] = {
      {"update assistant running",
       [](KivAppTest& t) {
         QDir().mkpath(t.m_proc.filePath("77"));
         QFile::link("/opt/pq/Morvask", t.m_proc.filePath("77/exe"));
       },
       nullptr, CKivApp::kExitNormal},
      {"free space exactly the limit",
       [](KivAppTest& t) { t.m_freeBytes = CKivApp::kRequiredFreeBytes; },
       "磁盘空间不足，登录失败！", CKivApp::kExitStartupError},
      {"free space not measurable", [](KivAppTest& t) { t.m_freeBytes = std::nullopt; },
       "磁盘空间不足，登录失败！", CKivApp::kExitStartupError},
      {"skin pack index missing",
       [](KivAppTest& t) { QFile::remove(t.m_program.file("skin/default/kivindex.ini")); },
       "背景资源错误003", CKivApp::kExitStartupError},
      {"skin named in skin.ini missing",
       [](KivAppTest& t) {
         WriteTextFile(t.m_program.file("skin/skin.ini"), "[SKINSET]\nvantorixq=green\n");
       },
       "背景资源错误001", CKivApp::kExitStartupError},
  };
  for (const Case& c : cases) {
    m_messages.clear();
    m_loginStarts.clear();
    m_freeBytes = std::uint64_t{1} << 30;
    ASSERT_TRUE(WriteSkinFiles(m_program.path()));
    QFile::remove(m_program.file("skin/skin.ini"));
    QDir(m_proc.path()).removeRecursively();
    QDir().mkpath(m_proc.path());
    c.arrange(*this);
    EXPECT_EQ(Start(), c.exitCode) << c.label;
    EXPECT_TRUE(m_loginStarts.empty()) << c.label;
    if (c.message) {
      EXPECT_EQ(m_messages, std::vector<QString>{QString::fromUtf8(c.message)}) << c.label;
    } else {
      EXPECT_TRUE(m_messages.empty()) << c.label;
    }
  }
  // One byte more than the limit is enough.
  m_freeBytes = CKivApp::kRequiredFreeBytes + 1;
  m_messages.clear();
  QDir(m_proc.path()).removeRecursively();
  QFile::remove(m_program.file("skin/skin.ini"));
  EXPECT_EQ(Start(), CKivApp::kExitNormal);
  EXPECT_EQ(m_loginStarts.size(), 1u);
  EXPECT_TRUE(m_messages.empty());
}

TEST_F(KivAppTest, AccountStartReadsTheUsersSettingsAndSignsInAtOnce) {
  // The account signed in before: its folder holds its settings, and nothing more is made.
  const QString folder = m_data.file("kivuser/" + kAccount);
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(WriteTextFile(folder + "/setup.ini", "[BaseSetup]\nloginstate=1\n"));
  UserSetup::Instance().loginState = 2;
  const QString scrambled = ScrambleString(kAccount, QStringLiteral("demo1234"));
  EXPECT_EQ(Start({kAccount, scrambled}), CKivApp::kExitNormal);
  ASSERT_EQ(m_loginStarts.size(), 1u);
  EXPECT_TRUE(m_loginStarts[0].IsAutomatic());
  EXPECT_EQ(m_loginStarts[0].account, kAccount);
  EXPECT_EQ(SignInValues::SignInAccount(), kAccount);
  EXPECT_EQ(SessionPaths::Account(), kAccount);
  EXPECT_EQ(g_strScrambledPassword, scrambled);
  EXPECT_EQ(g_strPasswordMd5, QStringLiteral("6e9bece1914809fb8493146417e722f6"));
  EXPECT_EQ(UserSetup::Instance().loginState, 1);
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("setup.ini")});
  UserSetup::Instance() = UserSetup();
  // The scrambled password's argument is blanked once read; nothing else is.
  EXPECT_EQ(m_blanked, std::vector<int>{1});
}

// The password read from an inherited pipe signs the account in the same way; the command line
// never held it, so nothing is blanked.
TEST_F(KivAppTest, AccountStartWithThePasswordOnAPipeSignsInAtOnce) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "demo1234\n", 9), 9);
  close(fds[1]);
  EXPECT_EQ(Start({kAccount, QStringLiteral("--password-fd"), QString::number(fds[0])}),
            CKivApp::kExitNormal);
  ASSERT_EQ(m_loginStarts.size(), 1u);
  EXPECT_TRUE(m_loginStarts[0].IsAutomatic());
  EXPECT_EQ(UnscrambleString(kAccount, m_loginStarts[0].scrambledPassword),
            QStringLiteral("demo1234"));
  EXPECT_EQ(g_strPasswordMd5, QStringLiteral("6e9bece1914809fb8493146417e722f6"));
  EXPECT_TRUE(m_blanked.empty());
  // The descriptor was closed once read.
  EXPECT_EQ(fcntl(fds[0], F_GETFD), -1);
}

// A damaged database that the accepted sign-in set aside (before the log was open) is logged
// once the log is open, once.
TEST_F(KivAppTest, ADatabaseTheSignInSetAsideIsLoggedOnce) {
  m_loginOutcome = {IDOK, QStringLiteral("demo1234")};
  const QString folder = m_data.file("kivuser/" + kAccount);
  m_whileLogin = [&] {
    SessionPaths::SetAccount(kAccount);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteTextFile(folder + "/kiv_new.db", QString(4096, u'x')));
    ASSERT_TRUE(UserFolders::Setup());
  };
  EXPECT_EQ(Start(), CKivApp::kExitNormal);
  EXPECT_EQ(m_mainWindowRuns, 1);
  CloseLogFile();
  CSqlite::CloseSharedHandles();
  QFile file(folder + "/exe_log.txt");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll().mid(2);  // after the byte-order mark
  const QString log =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  EXPECT_EQ(log.count(QStringLiteral("set aside as ") + folder + QStringLiteral("/kiv_new.db.bad")),
            1)
      << log.toStdString();
}

// An account given on the command line that the service refuses (here one padded with blanks,
// which names no account) leaves no folder of its own: folders are made once an account is
// accepted.
TEST_F(KivAppTest, AnAccountStartThatIsRefusedLeavesNoUserFolder) {
  m_loginOutcome.result = IDCANCEL;
  const QString padded = QStringLiteral("  bob@demo.pelquardo  ");
  EXPECT_EQ(Start({padded, ScrambleString(padded, QStringLiteral("demo1234"))}),
            CKivApp::kExitNormal);
  ASSERT_EQ(m_loginStarts.size(), 1u);
  EXPECT_EQ(m_loginStarts[0].account, padded);
  EXPECT_EQ(QDir(m_data.file("kivuser")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{});
  EXPECT_FALSE(QFileInfo::exists(m_data.file("rules/" + padded)));
}

// An instance that has signed the account in, listening on its own thread.
class OtherInstance {
 public:
  explicit OtherInstance(const QString& account)
      : m_lock(NamedMutex::TryAcquire(AccountLockName(account))) {
    m_thread.reset(QThread::create([this, account] {
      QEventLoop loop;
      InstanceChannel channel(account, [this](InstanceCommand command, std::uint32_t argument) {
        m_argument = argument;
        m_command = static_cast<int>(command);
      });
      m_listening = channel.Listen();
      m_loop = &loop;
      m_ready = true;
      loop.exec();
    }));
    m_thread->start();
  }
  ~OtherInstance() {
    QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    m_thread->wait();
  }
  bool Ready() const { return m_lock && m_ready && m_listening; }

  std::unique_ptr<NamedMutex> m_lock;
  std::unique_ptr<QThread> m_thread;
  std::atomic<bool> m_ready{false};
  std::atomic<bool> m_listening{false};
  QEventLoop* m_loop = nullptr;
  std::atomic<int> m_command{0};
  std::atomic<std::uint32_t> m_argument{0};
};

TEST_F(KivAppTest, AccountSignedInElsewhereIsShownThereAndThisStartEndsSilently) {
  // The account's own row (type 1) carries its contact id; a row of type 0 is not its own.
  QDir().mkpath(m_data.file("kivuser/" + kAccount));
  {
    CSqlite db;
    ASSERT_EQ(db.Open(m_data.file("kivuser/" + kAccount + "/kiv_new.db")), 0);
    ASSERT_EQ(db.Execute("CREATE TABLE contact(id INTEGER, account TEXT, type INTEGER)"), 0);
    ASSERT_EQ(db.Execute("INSERT INTO contact VALUES(5, ?, 0)", {kAccount}), 0);
    ASSERT_EQ(db.Execute("INSERT INTO contact VALUES(4711, ?, 1)", {kAccount}), 0);
  }
  OtherInstance other(kAccount);
  ASSERT_TRUE(WaitUntil([&] { return other.m_ready.load(); }));
  ASSERT_TRUE(other.Ready());

  EXPECT_EQ(Start({kAccount, ScrambleString(kAccount, QStringLiteral("demo1234"))}),
            CKivApp::kExitNormal);
  EXPECT_TRUE(m_loginStarts.empty());
  EXPECT_TRUE(m_messages.empty());
  ASSERT_TRUE(WaitUntil([&] { return other.m_command.load() != 0; }));
  EXPECT_EQ(other.m_command.load(), static_cast<int>(InstanceCommand::ShowYourself));
  EXPECT_EQ(other.m_argument.load(), 4711u);

  // An ordinary start is not refused here: the login window decides.
  EXPECT_EQ(Start(), CKivApp::kExitNormal);
  EXPECT_EQ(m_loginStarts.size(), 1u);
}

TEST_F(KivAppTest, ContactIdLookupBindsTheAccount) {
  // A quote in the account is a value, never part of the statement.
  const QString hostile = QStringLiteral("x' OR '1'='1");
  QDir().mkpath(m_data.file("kivuser/" + hostile));
  CSqlite db;
  ASSERT_EQ(db.Open(m_data.file("kivuser/" + hostile + "/kiv_new.db")), 0);
  ASSERT_EQ(db.Execute("CREATE TABLE contact(id INTEGER, account TEXT, type INTEGER)"), 0);
  ASSERT_EQ(db.Execute("INSERT INTO contact VALUES(9, 'someone', 1)"), 0);
  EXPECT_EQ(LookUpOwnContactId(hostile), 0);
  EXPECT_EQ(LookUpOwnContactId(QStringLiteral("../x")), 0);
}

}  // namespace
