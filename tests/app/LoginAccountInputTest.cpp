// The account a user types or pastes into the login window, and a sign-in whose user folder
// cannot be made: no control character reaches the service, and a refused folder leaves
// nothing of the session behind.

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>

#include "AppPaths.h"
#include "ComboxDlg.h"
#include "EditEn.h"
#include "LoginWindowFixture.h"
#include "Md5.h"
#include "NamedMutex.h"
#include "ProfileIni.h"
#include "SavedLogins.h"
#include "SessionPaths.h"
#include "UserFolders.h"

namespace {

const QString kNul = QString(QChar(0));

QString DataFile(const QString& relative) {
  return AppPaths::DataPath(relative);
}

class LoginAccountInputTest : public LoginWindowTest {
 protected:
  // Pastes the text at the caret with Ctrl+V, as a user does.
  void Paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendEvent(m_window->AccountCombo()->Edit(), &press);
    ProcessEvents();
  }
  QString AccountField() const { return m_window->AccountCombo()->Edit()->text(); }
  QString Digest() const {
    QString digest;
    Md5HexUtf8(kPassword, digest);
    return digest;
  }
};

TEST_F(LoginAccountInputTest, TypedOrPastedControlCharactersAreLeftOut) {
  struct Case {
    QString before;  // in the field, the caret at position
    int position;
    QString pasted;
    QString after;
    int caret;
  } const cases[] = {
      {{}, 0, kAccount + kNul + QStringLiteral("x"), kAccount + QStringLiteral("x"), 21},
      {{}, 0, kAccount + QStringLiteral("\r\n"), kAccount, 20},
      {{}, 0, QStringLiteral("\tbob@demo.pelquardo"), QStringLiteral("bob@demo.pelquardo"), 18},
      {{}, 0, QStringLiteral("carol\x1b[31m@x"), QStringLiteral("carol[31m@x"), 11},
      {{}, 0, QStringLiteral("dave\u0085\u009f@x\x7f"), QStringLiteral("dave@x"), 6},
      {{}, 0, kNul + QStringLiteral("\x01\x1f"), {}, 0},
      {QStringLiteral("ab"), 1, kNul + QStringLiteral("X") + kNul, QStringLiteral("aXb"), 2},
      // Letters of every script stay, and so do a space and the caret's place.
      {{}, 0, QStringLiteral("张三 ü@demo.pelquardo"), QStringLiteral("张三 ü@demo.pelquardo"), 19},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted.toStdString());
    m_window->AccountCombo()->Edit()->setText(c.before);
    m_window->AccountCombo()->Edit()->setCursorPosition(c.position);
    Paste(c.pasted);
    EXPECT_EQ(AccountField(), c.after);
    EXPECT_EQ(m_window->AccountCombo()->Edit()->cursorPosition(), c.caret);
  }
  // Set by the program, the field keeps none either.
  m_window->AccountCombo()->SetWindowText(QStringLiteral("a\tb") + kNul);
  EXPECT_EQ(AccountField(), QStringLiteral("ab"));
}

// The issue's own case: the pasted account loses its NUL, so the service sees the account the
// field shows and refuses it; no user folder is made.
TEST_F(LoginAccountInputTest, APastedAccountWithANulSignsInAsWhatTheFieldShows) {
  Open();
  Paste(kAccount + kNul + QStringLiteral("x"));
  m_window->PasswordBox()->SetText(kPassword);
  ProcessEvents();
  m_window->DoLogin();
  ASSERT_TRUE(WaitForOutcome());
  EXPECT_EQ(m_window->m_nLoginState, 0);
  EXPECT_EQ(SignInValues::SignInAccount(), kAccount + QStringLiteral("x"));
  EXPECT_EQ(m_prompts.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(DataFile(QStringLiteral("kivuser"))));
  EXPECT_TRUE(SavedLogins().Load().empty());
}

// An account given with the digest (a QR confirmation, the command line) is checked too: one
// with a control character is refused before anything is sent.
TEST_F(LoginAccountInputTest, AnAccountGivenWithControlCharactersIsRefusedBeforeSending) {
  Open();
  for (const QString& account :
       {kAccount + kNul + QStringLiteral("x"), QStringLiteral("alice@demo\r.pelquardo"),
        QStringLiteral("\x1b") + kAccount, QStringLiteral("alice\u0085@demo.pelquardo")}) {
    SCOPED_TRACE(account.toStdString());
    m_prompts.clear();
    m_window->DoLogin(account, Digest());
    EXPECT_EQ(m_prompts, QStringList{QStringLiteral("帐号中含有无效的控制字符，请重新输入。")});
    EXPECT_EQ(m_window->m_nLoginState, 0);
    EXPECT_EQ(LoginSession::ReceiveThread(), nullptr);
    EXPECT_EQ(ConnectionState, 0);
  }
  EXPECT_EQ(Hook(std::string("session ") + kDemoAccount), "error not signed in");
}

TEST_F(LoginAccountInputTest, ASignInWhoseUserFolderCannotBeMadeFailsAndLeavesNothing) {
  // A file stands where the user folders belong.
  QFile blocker(DataFile(QStringLiteral("kivuser")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QByteArray startSettings = ReadFileBytes(StartSettingsFile());
  const QString recordedFolder = UserFolders::UserFolder();
  m_window = std::make_unique<CLoginDlg>();
  CLoginDlg& window = *m_window;
  QTimer::singleShot(0, &window, [&] {
    FillForm(kAccount, kPassword);
    window.ToggleAutoLogin();  // remember the password and sign in automatically
    window.DoLogin();
    ASSERT_TRUE(WaitForOutcome());
    EXPECT_EQ(m_prompts,
              QStringList{QStringLiteral("无法建立帐号%1的用户文件夹，登录失败！").arg(kAccount)});
    EXPECT_EQ(window.m_nLoginState, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.AccountCombo()->isVisible());
    // The connection is closed and the session holds nothing.
    EXPECT_EQ(LoginSession::ReceiveThread(), nullptr);
    EXPECT_EQ(ConnectionState, 0);
    EXPECT_EQ(LoginSession::RunningWorkers(), 0u);
    EXPECT_FALSE(NamedMutex::IsHeld(LoginSession::SignedInLockName(kAccount)));
    EXPECT_TRUE(SessionPaths::Account().isEmpty());
    EXPECT_EQ(UserFolders::UserFolder(), recordedFolder);
    // The service has the log-off.
    EXPECT_TRUE(WaitUntil(
        [&] { return Hook(std::string("session ") + kDemoAccount) == "error not signed in"; }));
    // Nothing is written: no saved login or password, no settings, no folders.
    EXPECT_TRUE(SavedLogins().Load().empty());
    EXPECT_FALSE(m_keyring.Load(kAccount).has_value());
    EXPECT_EQ(ReadFileBytes(StartSettingsFile()), startSettings);
    EXPECT_TRUE(QFileInfo(DataFile(QStringLiteral("kivuser"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(DataFile(QStringLiteral("rules/") + kAccount)));
    Screenshot(QStringLiteral("login-user-folder-refused"));

    // With the way clear the same window signs in.
    QFile::remove(DataFile(QStringLiteral("kivuser")));
    m_prompts.clear();
    window.DoLogin();
  });
  EXPECT_EQ(window.DoModal(), IDOK);
  EXPECT_TRUE(m_prompts.isEmpty()) << m_prompts.join(u'|').toStdString();
  EXPECT_TRUE(QFileInfo::exists(UserFolders::UserFolder() + QStringLiteral("/setup.ini")));
  EXPECT_EQ(SavedLogins().Load().size(), 1u);
}

}  // namespace
