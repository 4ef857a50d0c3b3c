// The login window against the stand-in service: its face in each state, the saved accounts
// with the keyring, password and QR sign-in, refusals and the duplicate sign-in.

#include <sqlcipher/sqlite3.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QTimerEvent>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

#include "Aboutdlg.h"
#include "AccountDatabaseKey.h"
#include "AppGlobals.h"
#include "AppPaths.h"
#include "CipherKeys.h"
#include "ComboxDlg.h"
#include "ComboxList.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "GeneratedSkin.h"
#include "LoginDlg.h"
#include "LoginSession.h"
#include "LoginSetupDlg.h"
#include "LoginWindowFixture.h"
#include "MemoryKeyring.h"
#include "MsgBoxDlg.h"
#include "NamedMutex.h"
#include "OrgLogo.h"
#include "ProfileIni.h"
#include "PwdEditDlg.h"
#include "QRcodeLoginThread.h"
#include "RecentStatements.h"
#include "SavedLogins.h"
#include "Scramble.h"
#include "ServiceFixture.h"
#include "SessionPaths.h"
#include "ShowMsgBox.h"
#include "SignInValues.h"
#include "SkinGlobals.h"
#include "SkinTestSupport.h"
#include "Sqlite.h"
#include "SqliteSettings.h"
#include "StartSettings.h"
#include "StartupSettings.h"
#include "TcpRecvThread.h"
#include "UserFolders.h"
#include "UserPrompt.h"

namespace {

// The text a QR reader finds in an image, empty when none.
QString ReadQrCode(const QImage& image, const QString& folder) {
  const QString path = folder + QStringLiteral("/qr-read.png");
  image.save(path);
  QProcess zbar;
  zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
  if (!zbar.waitForFinished(30000)) return {};
  return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST_F(LoginWindowTest, TheFormRendersAtItsSizeWithItsPlaceholders) {
  CLoginDlg& window = Open();
  EXPECT_EQ(window.size(), QSize(CLoginDlg::kWidth, CLoginDlg::kHeight));
  EXPECT_EQ(window.m_nLoginState, 0);
  EXPECT_TRUE(window.AccountCombo()->isVisible());
  EXPECT_TRUE(window.PasswordBox()->isVisible());
  EXPECT_EQ(window.AccountCombo()->geometry(), QRect(72, 319, 210, 36));
  EXPECT_EQ(window.PasswordBox()->geometry(), QRect(72, 378, 210, 30));
  // Nothing typed: the login button stays disabled, Enter does nothing.
  EXPECT_FALSE(window.Element(3).m_bEnabled);
  const QImage face = window.grab().toImage();
  Screenshot(QStringLiteral("login-form"));
  // The background is painted, not left blank, and the login button stands at its place.
  EXPECT_NE(face.pixelColor(150, 20), face.pixelColor(150, 480));
  EXPECT_NE(face.pixelColor(5, 580), QColor(Qt::black));
  // The avatar placeholder fills the ring.
  EXPECT_NE(face.pixelColor(156, 156), face.pixelColor(40, 156));
}

// The pictures decoded for the window ahead of its opening are pictures it loads from the
// pack while it opens (the window itself, its account combo or the combo's list).
TEST_F(LoginWindowTest, ThePicturesDecodedAheadAreOnesTheWindowLoads) {
  CLoginDlg& window = Open();
  const std::vector<QString> pictures = CLoginDlg::PackPictures();
  EXPECT_GE(pictures.size(), 11u);
  const CComboxDlg* combo = window.AccountCombo();
  for (const QString& name : pictures) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(window.FindSkinImage(name) || window.FindSkinImage(name, true) ||
                combo->FindSkinImage(name) || combo->List()->FindSkinImage(name));
  }
}

// The status dot sits on the avatar's ring at its lower right, and the row of the two check
// boxes stands centred under the fields.
TEST_F(LoginWindowTest, TheStatusDotSitsOnTheAvatarAndTheCheckBoxRowIsCentred) {
  CLoginDlg& window = Open();
  const QImage face = window.grab().toImage();
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <=
           30;
  };
  // The online dot (the success green) under the sign-in band.
  const QColor green(52, 168, 83);
  QRect dot;
  for (int y = 60; y < 310; ++y) {
    for (int x = 0; x < face.width(); ++x) {
      if (near(face.pixelColor(x, y), green)) dot |= QRect(x, y, 1, 1);
    }
  }
  ASSERT_FALSE(dot.isEmpty());
  const QPointF avatar(156, 156);  // the middle of the 100 px avatar
  const QPointF offset = QPointF(dot.center()) - avatar;
  EXPECT_GT(offset.x(), 25);
  EXPECT_GT(offset.y(), 25);
  EXPECT_NEAR(std::hypot(offset.x(), offset.y()), 50.0, 8.0);
  EXPECT_LT(dot.bottom(), 224);  // above the name line

  // The check box row: its ink from the first box's left to the last caption's end.
  int left = face.width(), right = -1;
  for (int y = 425; y < 447; ++y) {
    for (int x = 0; x < face.width(); ++x) {
      if (face.pixelColor(x, y).lightness() < 160) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  ASSERT_LT(left, right);
  EXPECT_NEAR((left + right) / 2.0, face.width() / 2.0, 3.0) << left << " " << right;
  Screenshot(QStringLiteral("login-form-status-and-checks"));
}

// The organisation remembered from the last sign-in stands white at the top left, cut with an
// ellipsis at its width, in place of the product's word mark; without one the mark shows.
TEST_F(LoginWindowTest, TheRememberedOrganisationReplacesTheWordMark) {
  const QString name = QStringLiteral("Zhongshan Precision Instruments Cooperative Works");
  for (const bool remembered : {false, true}) {
    SCOPED_TRACE(remembered);
    COrgLogo::SaveOrgName({}, remembered ? name : QString());
    CLoginDlg& window = Open();
    EXPECT_EQ(window.Element(10).m_bVisible, !remembered);
    const QImage face = window.grab().toImage();
    Screenshot(remembered ? QStringLiteral("login-organisation")
                          : QStringLiteral("login-word-mark"));
    int white = 0;
    int whiteBeyond = 0;
    for (int y = 12; y < 28; ++y) {
      // From the left edge to the first caption button (the settings button at 228).
      for (int x = 0; x < 224; ++x) {
        if (face.pixelColor(x, y).lightness() < 235) continue;
        (x >= 12 && x < 205 ? white : whiteBeyond) += 1;
      }
    }
    if (remembered) {
      EXPECT_GT(white, 50);
      EXPECT_EQ(whiteBeyond, 0);
    }
    m_window.reset();
  }
}

// The word mark of the generated skin as it would read a word: white letters of the mark's
// face on a clear picture of the mark's size.
QImage WordMarkReading(const QString& word) {
  QImage image(150, 30, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(20);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRectF(8, 0, 142, 30), Qt::AlignLeft | Qt::AlignVCenter, word);
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

// The program names itself alike everywhere: the title that start-up reads from the program
// folder (no OEMSet: "Pelquardo") is the login window's title, its word mark reads it, and the
// about box and the connection settings say it.
TEST_F(LoginWindowTest, TheWindowsNameTheProgramAlike) {
  const QString before = SignInValues::ProductDisplayName();
  ApplyOemSettings(ReadOemSettings());
  const QString name = QStringLiteral("Pelquardo");
  ASSERT_EQ(g_strTitleName, name);
  CLoginDlg& window = Open();
  EXPECT_EQ(window.windowTitle(), name);
  const CExControl& mark = window.Element(10);
  EXPECT_TRUE(mark.m_bVisible);
  ASSERT_NE(mark.m_pImage, nullptr);
  const QImage shown = mark.m_pImage->convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(shown, WordMarkReading(name));
  EXPECT_NE(shown, WordMarkReading(QStringLiteral("Vantorix")));
  Screenshot(QStringLiteral("login-product-name"));
  m_window.reset();
  CAboutdlg about(nullptr);
  about.Create();
  EXPECT_EQ(about.ElementAt(CAboutdlg::kTitle).m_strText, QStringLiteral("关于") + name);
  CLoginSetupDlg setup(nullptr);
  setup.Create();
  EXPECT_EQ(setup.windowTitle(), name);
  EXPECT_EQ(setup.ElementAt(CLoginSetupDlg::kTitle).m_strText, name);
  SignInValues::SetProductDisplayName(before);
}

TEST_F(LoginWindowTest, TheCheckBoxesAreCoupled) {
  CLoginDlg& window = Open();
  struct Step {
    int click;  // 6 remember, 7 automatic login
    int remember, autoLogin;
  };
  const Step steps[] = {{7, 1, 1}, {6, 0, 0}, {6, 1, 0}, {7, 1, 1}, {7, 1, 0}};
  for (const Step& step : steps) {
    step.click == 6 ? window.ToggleRememberPassword() : window.ToggleAutoLogin();
    EXPECT_EQ(window.Element(6).m_nCheck, step.remember) << step.click;
    EXPECT_EQ(window.Element(7).m_nCheck, step.autoLogin) << step.click;
  }
}

TEST_F(LoginWindowTest, ASavedAccountCompletesAndFillsTheRememberedPassword) {
  ASSERT_TRUE(SavedLogins().Save(kAccount, kAccount, true));
  ASSERT_TRUE(SavedLogins().Save(QStringLiteral("bob@demo.pelquardo"),
                                 QStringLiteral("bob@demo.pelquardo"), false));
  {
    CSqlite db;
    ASSERT_EQ(db.Open(SavedLogins::DefaultPath()), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("UPDATE loginuser SET lastlogintime=lastlogintime+10 "
                                        "WHERE account='bob@demo.pelquardo'")),
              0);
  }
  m_keyring.Store(kAccount, kPassword);
  CLoginDlg& window = Open();
  // The newest saved login is chosen at start.
  EXPECT_EQ(window.AccountCombo()->GetWindowText(), QStringLiteral("bob@demo.pelquardo"));
  EXPECT_TRUE(window.PasswordBox()->GetText().isEmpty());

  window.AccountCombo()->SetWindowText({});
  ProcessEvents();
  TypeAccount(QStringLiteral("ali"));
  EXPECT_EQ(window.AccountCombo()->GetWindowText(), kAccount);
  EXPECT_EQ(window.AccountCombo()->Edit()->selectedText(), kAccount.mid(3));
  EXPECT_EQ(window.PasswordBox()->GetText(), kPassword);
  EXPECT_EQ(window.Element(6).m_nCheck, 1);
  EXPECT_TRUE(window.Element(3).m_bEnabled);
  // The name under the avatar is the account's part before "@".
  EXPECT_EQ(window.Element(25).m_strText, QStringLiteral("alice"));
}

// The keyring the window asks at start, counting its reads.
class CountingKeyring final : public PasswordKeyring {
 public:
  bool Store(const QString& account, const QString& secret) override {
    return m_kept.Store(account, secret);
  }
  Lookup Find(const QString& account) override {
    ++reads;
    return m_kept.Find(account);
  }
  bool Remove(const QString& account) override { return m_kept.Remove(account); }

  int reads = 0;

 private:
  MemoryKeyring m_kept;
};

// The shown saved account's password is read from the keyring only where it is used: when the
// account remembers it, or is the automatic sign-in's account (whose check needs a stored one).
TEST_F(LoginWindowTest, TheKeyringIsAskedOnlyForARememberedOrAutomaticAccount) {
  struct Case {
    bool remember;
    bool automatic;
    bool asked;
    bool passwordShown;
    bool autoChecked;
  };
  const Case cases[] = {
      {false, false, false, false, false},
      {true, false, true, true, false},
      {false, true, true, false, true},
      {true, true, true, true, true},
  };
  // The account is signed in elsewhere, so the window does not start its automatic sign-in.
  const auto signedIn = NamedMutex::TryAcquire(LoginSession::SignedInLockName(kAccount));
  ASSERT_TRUE(signedIn);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "remember " << c.remember << " automatic " << c.automatic);
    QFile::remove(SavedLogins::DefaultPath());
    ASSERT_TRUE(SavedLogins().Save(kAccount, kAccount, c.remember));
    CountingKeyring keyring;
    keyring.Store(kAccount, kPassword);
    PasswordKeyring::SetCurrent(&keyring);
    GetStartSettings().loginName = c.automatic ? kAccount : QString();
    {
      CLoginDlg window;
      window.Create();
      EXPECT_EQ(keyring.reads > 0, c.asked);
      EXPECT_EQ(window.PasswordBox()->GetText() == kPassword, c.passwordShown);
      EXPECT_EQ(window.Element(7).m_nCheck == 1, c.autoChecked);
      window.hide();
    }
    PasswordKeyring::SetCurrent(&m_keyring);
  }
}

TEST_F(LoginWindowTest, AnOldScrambledRowMovesIntoTheKeyringOnce) {
  ASSERT_TRUE(SavedLogins().Save(kAccount, kAccount, true));
  {
    CSqlite db;
    ASSERT_EQ(db.Open(SavedLogins::DefaultPath()), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("UPDATE loginuser SET password=? WHERE account=?"),
                         {SqlValue(ScrambleString(kAccount, kPassword)), SqlValue(kAccount)}),
              0);
  }
  auto storedPassword = [] {
    CSqlite db;
    EXPECT_EQ(db.Open(SavedLogins::DefaultPath()), 0);
    EXPECT_EQ(db.ExecuteQuery(QStringLiteral("SELECT password FROM loginuser")), 0);
    EXPECT_EQ(db.NextRow(), 0);
    return db.GetTextAt(0);
  };
  // A keyring that refuses keeps the row as it was.
  m_keyring.SetAvailable(false);
  SavedLogins().Load();
  EXPECT_FALSE(storedPassword().isEmpty());
  m_keyring.SetAvailable(true);
  ASSERT_EQ(SavedLogins().Load().size(), 1u);
  EXPECT_EQ(m_keyring.Load(kAccount).value_or(QString()), kPassword);
  EXPECT_TRUE(storedPassword().isEmpty());
}

TEST_F(LoginWindowTest, ALoginDbWithoutTheTableStillSavesTheLogin) {
  {
    CSqlite db;
    ASSERT_EQ(db.Open(SavedLogins::DefaultPath()), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("DROP TABLE IF EXISTS loginuser")), 0);
  }
  EXPECT_TRUE(SavedLogins().Save(kAccount, kAccount, false));
  ASSERT_EQ(SavedLogins().Load().size(), 1u);
}

TEST_F(LoginWindowTest, SigningInEndsWithOkBuildsTheUserFolderAndSavesTheLogin) {
  m_window = std::make_unique<CLoginDlg>();
  CLoginDlg& window = *m_window;
  QTimer::singleShot(0, &window, [&] {
    FillForm(kAccount, kPassword);
    window.ToggleAutoLogin();  // remember the password too
    window.DoLogin();
    EXPECT_EQ(window.m_nLoginState, 2);
    Screenshot(QStringLiteral("login-signing-in"));
  });
  EXPECT_EQ(window.DoModal(), IDOK);
  EXPECT_TRUE(m_prompts.isEmpty()) << m_prompts.join(u'|').toStdString();
  EXPECT_TRUE(QFileInfo::exists(UserFolders::UserFolder() + QStringLiteral("/setup.ini")));
  EXPECT_TRUE(QFileInfo::exists(UserFolders::MainDbPath()));
  const std::vector<SavedLogin> saved = SavedLogins().Load();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].account, kAccount);
  EXPECT_EQ(saved[0].remember, 1);
  EXPECT_EQ(m_keyring.Load(kAccount).value_or(QString()), kPassword);
  EXPECT_EQ(ProfileIni::GetString(StartSettingsFile(), QStringLiteral("login"),
                                  QStringLiteral("Username"), {}),
            kAccount);
  // The digest is not kept in the settings.
  EXPECT_TRUE(ProfileIni::GetString(StartSettingsFile(), QStringLiteral("login"),
                                    QStringLiteral("Password"), {})
                  .isEmpty());
  EXPECT_TRUE(NamedMutex::IsHeld(LoginSession::SignedInLockName(kAccount)));

  // A second window cannot sign the same account in again.
  m_window = std::make_unique<CLoginDlg>();
  m_window->Create();
  FillForm(kAccount, kPassword);
  m_window->DoLogin();
  EXPECT_EQ(m_prompts, QStringList{QStringLiteral("您已登录%1，不能重复登录。").arg(kAccount)});
  EXPECT_EQ(m_window->m_nLoginState, 0);
}

// An account that signed in before has received messages: their ids are loaded when the
// sign-in is accepted, so that a message the service sends again is recognised as received.
TEST_F(LoginWindowTest, AnAcceptedSignInLoadsTheReceivedMessageIds) {
  SessionPaths::SetAccount(kAccount);
  ASSERT_TRUE(UserFolders::Setup());
  constexpr std::int64_t kOnSession = (std::int64_t{1} << 40) + 7;
  constexpr std::int64_t kAnnounced = (std::int64_t{1} << 41) + 9;
  {
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
    const QString insert =
        QStringLiteral("INSERT INTO message_sid_recv (sid,type,update_time) VALUES (?,?,?)");
    ASSERT_EQ(db.Execute(insert, {kOnSession, 0, 1700000000}), 0);
    ASSERT_EQ(db.Execute(insert, {kAnnounced, 1, 1700000001}), 0);
  }
  ForgetReceivedSids();  // nothing loaded before the sign-in
  ASSERT_FALSE(IsSidInReceivedSet(0, kOnSession));

  m_window = std::make_unique<CLoginDlg>();
  CLoginDlg& window = *m_window;
  QTimer::singleShot(0, &window, [&] {
    FillForm(kAccount, kPassword);
    window.DoLogin();
  });
  EXPECT_EQ(window.DoModal(), IDOK);
  EXPECT_TRUE(IsSidInReceivedSet(0, kOnSession));
  EXPECT_TRUE(IsSidInReceivedSet(1, kAnnounced));
  EXPECT_FALSE(IsSidInReceivedSet(0, kAnnounced));
  ForgetReceivedSids();
}

// A sign-in whose account left damaged databases (a zero-length main database, a message box
// that is no database) is accepted with both made again from their templates, and the window
// tells the user which files it set aside.
TEST_F(LoginWindowTest, AnAcceptedSignInSetsDamagedDatabasesAsideAndSaysSo) {
  const QString folder = AppPaths::DataPath(QStringLiteral("kivuser/") + kAccount);
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const auto& [name, bytes] :
       {std::pair{"kiv_new.db", QByteArray()}, std::pair{"msgbox.db", QByteArray(8192, '\x5a')}}) {
    QFile file(folder + u'/' + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  // The program's own message box tells it: every line of the text stands in it.
  QImage shot;
  SetUserPrompt([&](QWidget* parent, const QString& text, const QString& caption, int buttons) {
    m_prompts << text;
    QTimer::singleShot(0, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = dynamic_cast<CMsgBoxDlg*>(widget);
        if (!box || !box->isVisible()) continue;
        shot = Grab(box);
        PressKey(box, Qt::Key_Return);
      }
    });
    return ShowMsgBox(parent, text, 0, caption, 1, buttons);
  });
  m_window = std::make_unique<CLoginDlg>();
  CLoginDlg& window = *m_window;
  QTimer::singleShot(0, &window, [&] {
    FillForm(kAccount, kPassword);
    window.DoLogin();
  });
  ASSERT_EQ(window.DoModal(), IDOK);
  EXPECT_EQ(m_prompts, QStringList{QStringLiteral("以下数据库文件已损坏，已另存并重新建立：\n"
                                                  "kiv_new.db 另存为 kiv_new.db.bad\n"
                                                  "msgbox.db 另存为 msgbox.db.bad")});
  ASSERT_FALSE(shot.isNull());
  SaveScreenshot(shot, QStringLiteral("login-databases-set-aside"));
  // Three lines of dark text between the caption and the button bar.
  int lines = 0;
  bool inLine = false;
  for (int y = 40; y < shot.height() - 50; ++y) {
    bool ink = false;
    for (int x = 0; x < shot.width() && !ink; ++x)
      ink = QColor(shot.pixel(x, y)).lightness() < 110;
    if (ink && !inLine) ++lines;
    inLine = ink;
  }
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(QFileInfo(folder + QStringLiteral("/kiv_new.db.bad")).size(), 0);
  EXPECT_EQ(QFileInfo(folder + QStringLiteral("/msgbox.db.bad")).size(), 8192);
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  EXPECT_EQ(db.ExecuteQuery(QStringLiteral("SELECT count(*) FROM singlelog")), 0);
  ASSERT_EQ(db.Open(UserFolders::MsgboxDbPath()), 0);
  EXPECT_EQ(db.ExecuteQuery(QStringLiteral("SELECT count(*) FROM msgboxmain")), 0);
}

// The keys of the databases that an earlier sign-in left in the account's folder are derived
// on a worker from the moment the sign-in starts, with the pass phrase that keys them: once it
// has ended, opening such a file derives nothing, though the sign-in itself never opens it.
namespace {

void ExpectTheSignInDerivesTheKeyOnAWorker(std::unique_ptr<CLoginDlg>& window,
                                           const std::function<void()>& fillForm,
                                           const QByteArray& passPhrase) {
  const QString folder = AppPaths::DataPath(QStringLiteral("kivuser/") + kAccount);
  ASSERT_TRUE(QDir().mkpath(folder));
  // Keyed by the engine from the pass phrase, with a salt of its own: no key of it is kept.
  const QString untouched = folder + QStringLiteral("/zz_untouched.db");
  const auto open = [](const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    return std::unique_ptr<sqlite3, int (*)(sqlite3*)>(db, sqlite3_close);
  };
  {
    const auto db = open(untouched);
    ASSERT_EQ(sqlite3_key(db.get(), passPhrase.constData(), static_cast<int>(passPhrase.size())),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db.get(), "CREATE TABLE t (s TEXT);", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  ASSERT_EQ(UserFolders::DatabaseFiles(kAccount), QStringList{untouched});

  window = std::make_unique<CLoginDlg>();
  QTimer::singleShot(0, window.get(), [&] {
    fillForm();
    window->DoLogin();
    EXPECT_TRUE(LoginSession::PreparingAccountKeys());
  });
  ASSERT_EQ(window->DoModal(), IDOK);
  ASSERT_TRUE(WaitUntil([] { return !LoginSession::PreparingAccountKeys(); }, 30000));
  const int prepared = DerivedDatabaseKeys();
  const auto db = open(untouched);
  ASSERT_EQ(KeyDatabaseConnection(db.get(), untouched, passPhrase), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db.get(), "SELECT s FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(DerivedDatabaseKeys(), prepared);
}

}  // namespace

// Without a keyring the account's files keep the pass phrase setting's key.
TEST_F(LoginWindowTest, ASignInDerivesTheSettingsKeysOfTheAccountsDatabasesOnAWorker) {
  m_keyring.SetAvailable(false);
  ExpectTheSignInDerivesTheKeyOnAWorker(
      m_window, [this] { FillForm(kAccount, kPassword); }, SqliteSettings::PassPhrase());
}

// An account whose files were rekeyed to its key in the keyring: that key.
TEST_F(LoginWindowTest, ASignInDerivesTheAccountsOwnKeysOfItsDatabasesOnAWorker) {
  const QString entry = AccountDatabaseKey::NewEntryName(kAccount);
  const QString key = QStringLiteral("00112233445566778899aabbccddeeff").repeated(2);
  ASSERT_TRUE(m_keyring.Store(entry, key));
  const QString marker = AccountDatabaseKey::MarkerPath(kAccount);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(marker).absolutePath()));
  ASSERT_TRUE(ProfileIni::WriteString(marker, QStringLiteral("database"), QStringLiteral("keyring"),
                                      entry));
  ASSERT_TRUE(ProfileIni::WriteString(marker, QStringLiteral("database"), QStringLiteral("rekeyed"),
                                      QStringLiteral("1")));
  ExpectTheSignInDerivesTheKeyOnAWorker(
      m_window, [this] { FillForm(kAccount, kPassword); }, key.toLatin1());
}

// The key derived from the program's first line is the one the window's first read of the saved
// sign-ins needs, whether the list is still the program folder's template or a file of its own
// (another salt); naming the file creates no folder.
TEST_F(LoginWindowTest, TheKeyDerivedAtTheStartIsTheOneTheSavedSignInsOpenWith) {
  const QString data = AppPaths::DataFolder();
  const QString list = data + QStringLiteral("/login.db");
  const QString missing = data + QStringLiteral("/not-made");
  AppPaths::SetDataFolder(missing);
  EXPECT_EQ(SavedLogins::KeyedFileAtStart(),
            AppPaths::ProgramPath(QStringLiteral("database/login.db")));
  EXPECT_FALSE(QFileInfo::exists(missing));
  AppPaths::SetDataFolder(data);

  // Keyed by the engine from the pass phrase, with a salt of its own: no key of it is kept.
  QFile::remove(list);
  {
    const QByteArray passPhrase = SqliteSettings::PassPhrase();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(list).constData(), &db), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> held(db, sqlite3_close);
    ASSERT_EQ(sqlite3_key(db, passPhrase.constData(), static_cast<int>(passPhrase.size())),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (s TEXT);", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ASSERT_EQ(SavedLogins::KeyedFileAtStart(), list);
  const int before = DerivedDatabaseKeys();
  SavedLogins::PrepareKey(SavedLogins::KeyedFileAtStart());
  EXPECT_EQ(DerivedDatabaseKeys(), before + 1);
  SavedLogins().Load();
  EXPECT_EQ(DerivedDatabaseKeys(), before + 1);
}

TEST_F(LoginWindowTest, ASignInAcceptedWhileTheSettingsAreOpenClosesThemAndEndsWithOk) {
  m_window = std::make_unique<CLoginDlg>();
  CLoginDlg& window = *m_window;
  const auto openSettings = [] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (dynamic_cast<CLoginSetupDlg*>(top) && top->isVisible()) return true;
    return false;
  };
  // Once the settings dialog shows (element 8), the sign-in starts behind it.
  bool settingsShown = false;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (settingsShown || !openSettings()) return;
    settingsShown = true;
    window.DoLogin();
  });
  QTimer::singleShot(0, &window, [&] {
    FillForm(kAccount, kPassword);
    probe.start(10);
    PostMessage(window.GetSafeHwnd(), WM_CONTROL_CLICK, 0, 8);
  });
  EXPECT_EQ(window.DoModal(), IDOK);
  EXPECT_TRUE(settingsShown);
  EXPECT_FALSE(openSettings());
  EXPECT_EQ(SavedLogins().Load().size(), 1u);
}

TEST_F(LoginWindowTest, AWrongPasswordShowsTheServersTextAndReturnsToTheForm) {
  CLoginDlg& window = Open();
  FillForm(kAccount, QStringLiteral("wrong"));
  window.DoLogin();
  ASSERT_TRUE(WaitForOutcome());
  EXPECT_EQ(window.m_nLoginState, 0);
  ASSERT_EQ(m_prompts.size(), 1);
  EXPECT_FALSE(m_prompts[0].isEmpty());
  EXPECT_TRUE(window.AccountCombo()->isVisible());
  EXPECT_TRUE(SavedLogins().Load().empty());
}

TEST_F(LoginWindowTest, TheAutomaticLoginUsesTheChosenLinkType) {
  ASSERT_TRUE(SavedLogins().Save(kAccount, kAccount, true));
  m_keyring.Store(kAccount, kPassword);
  GetStartSettings().loginName = kAccount;
  ProfileIni::WriteString(StartSettingsFile(), QStringLiteral("Login"), QStringLiteral("LinkType"),
                          QStringLiteral("1"));
  CLoginDlg& window = Open();
  EXPECT_EQ(window.m_nLoginState, 2);
  EXPECT_NE(dynamic_cast<CTCPRecvThread*>(LoginSession::ReceiveThread()), nullptr);
  ASSERT_TRUE(WaitForOutcome());
  EXPECT_TRUE(window.isHidden());
  EXPECT_TRUE(m_prompts.isEmpty()) << m_prompts.join(u'|').toStdString();
}

TEST_F(LoginWindowTest, DeletingTheShownAccountClearsTheForm) {
  ASSERT_TRUE(SavedLogins().Save(kAccount, kAccount, true));
  m_keyring.Store(kAccount, kPassword);
  CLoginDlg& window = Open();
  ASSERT_EQ(window.PasswordBox()->GetText(), kPassword);
  m_answer = IDCANCEL;
  window.PostMessage(WM_COMBO_DELETE_ROW, 0);
  ProcessEvents();
  EXPECT_EQ(window.m_savedLogins.size(), 1u);
  m_answer = IDOK;
  window.PostMessage(WM_COMBO_DELETE_ROW, 0);
  ProcessEvents();
  EXPECT_EQ(m_prompts.size(), 2);
  EXPECT_TRUE(window.m_savedLogins.empty());
  EXPECT_EQ(window.AccountCombo()->GetCount(), 0);
  EXPECT_TRUE(window.AccountCombo()->GetWindowText().isEmpty());
  EXPECT_TRUE(window.PasswordBox()->GetText().isEmpty());
  EXPECT_TRUE(SavedLogins().Load().empty());
  EXPECT_FALSE(m_keyring.Load(kAccount).has_value());
}

TEST_F(LoginWindowTest, QrCodeIsReadableAScanShowsItAndTheConfirmationSignsIn) {
  CLoginDlg& window = Open();
  window.StartQrLogin();
  EXPECT_EQ(window.m_nLoginState, 1);
  ASSERT_TRUE(WaitUntil([&] { return !window.QrPicture().isNull(); }, 30000));
  ProcessEvents();
  Screenshot(QStringLiteral("login-qr-code"));
  const QString text = ReadQrCode(window.grab().toImage(), m_temp.path());
  ASSERT_TRUE(text.startsWith(QStringLiteral("VantorixQLogin_"))) << text.toStdString();
  const std::string code = text.split(u'_').value(1).toStdString();
  ASSERT_EQ(Hook("scan " + code).rfind("ok", 0), 0u);
  ASSERT_TRUE(WaitUntil([&] { return window.m_nQrHint == 1; }, 30000));
  EXPECT_EQ(window.Element(11).m_strText,
            QStringLiteral("     扫描成功！请在手机点击确认以登录。"));
  Screenshot(QStringLiteral("login-qr-scanned"));
  ASSERT_EQ(Hook("confirm " + code + " " + kDemoAccount).rfind("ok", 0), 0u);
  ASSERT_TRUE(WaitUntil([&] { return window.isHidden(); }, 30000));
  EXPECT_TRUE(m_prompts.isEmpty()) << m_prompts.join(u'|').toStdString();
  EXPECT_EQ(SessionPaths::Account(), kAccount);
  EXPECT_EQ(ProfileIni::GetString(StartSettingsFile(), QStringLiteral("login"),
                                  QStringLiteral("LoginType"), {}),
            QStringLiteral("1"));
}

TEST_F(LoginWindowTest, QrStatesAfterLeavingQrModeAreIgnored) {
  CLoginDlg& window = Open();
  window.StartQrLogin();
  window.ShowPasswordForm();
  window.PostMessage(kMsgQrCodeState, kQrCodeExpired, std::make_unique<QString>());
  ProcessEvents();
  EXPECT_EQ(window.m_nLoginState, 0);
  EXPECT_EQ(window.m_nQrHint, 0);
  // A confirmation without an account is ignored as well.
  window.StartQrLogin();
  auto empty = std::make_unique<PacketCopy>();
  empty->bytes.assign(kQrConfirmSize, 0);
  window.PostMessage(kMsgQrCodeConfirmed, 0, std::move(empty));
  ProcessEvents();
  EXPECT_EQ(window.m_nLoginState, 1);
}

TEST_F(LoginWindowTest, CloseHidesAtOnceAndEndsWithCancel) {
  m_window = std::make_unique<CLoginDlg>();
  CLoginDlg& window = *m_window;
  bool hiddenRightAway = false;
  QList<QAbstractEventDispatcher::TimerInfo> closeTimers;
  QTimer::singleShot(0, &window, [&] {
    const auto start = std::chrono::steady_clock::now();
    window.CloseLoginWindow();
    hiddenRightAway = window.isHidden() &&
                      std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500);
    // The window ends when its close timer fires, a second later; the test fires it now.
    for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(&window)) {
      if (timer.interval == int(CLoginDlg::kCloseDelayMs)) closeTimers << timer;
    }
    if (closeTimers.size() != 1) return window.EndDialogEx(IDOK);  // the check below fails
    QTimerEvent fired(closeTimers.front().timerId);
    QCoreApplication::sendEvent(&window, &fired);
  });
  EXPECT_EQ(window.DoModal(), IDCANCEL);
  EXPECT_TRUE(hiddenRightAway);
  EXPECT_EQ(closeTimers.size(), 1);
}

TEST_F(LoginWindowTest, WithoutAKeyringThePasswordIsNotRememberedAndTheWindowSaysSo) {
  m_keyring.SetAvailable(false);
  m_window = std::make_unique<CLoginDlg>();
  CLoginDlg& window = *m_window;
  QTimer::singleShot(0, &window, [&] {
    FillForm(kAccount, kPassword);
    window.ToggleAutoLogin();
    window.DoLogin();
  });
  EXPECT_EQ(window.DoModal(), IDOK);
  EXPECT_EQ(m_prompts, QStringList{QStringLiteral("系统钥匙串不可用，密码未被记住。")});
  const std::vector<SavedLogin> saved = SavedLogins().Load();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].remember, 0);
  EXPECT_TRUE(ProfileIni::GetString(StartSettingsFile(), QStringLiteral("login"),
                                    QStringLiteral("Username"), {})
                  .isEmpty());
}
