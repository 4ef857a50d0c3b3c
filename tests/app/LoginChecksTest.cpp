// What stops a sign-in before it starts (free space, the message import, a second sign-in),
// a service that finds the client too old, and a change of skin while the window is open.

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <optional>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "AppTestSupport.h"
#include "FakeForeignWindowBackend.h"
#include "LoginWindowFixture.h"
#include "NamedMutex.h"
#include "ProfileIni.h"
#include "SavedLogins.h"
#include "SkinFiles.h"
#include "UpdaterHandOver.h"

namespace {

const QString kNoSpace = QStringLiteral("磁盘空间不足，登录失败！");
const QString kImporting = QStringLiteral("帐号%1正在导入数据，不能登录！").arg(kAccount);
const QString kSignedIn = QStringLiteral("您已登录%1，不能重复登录。").arg(kAccount);

// A program folder that shows the build's files through links, with a skin.ini of its own.
class MirroredProgramFolder {
 public:
  MirroredProgramFolder() {
    const QDir build(AppPaths::ProgramFolder());
    m_folder.emplace();
    QDir own(m_folder->path());
    for (const QString& entry : build.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      if (entry == u"skin") continue;
      QFile::link(build.filePath(entry), own.filePath(entry));
    }
    own.mkdir(QStringLiteral("skin"));
    const QDir skins(build.filePath(QStringLiteral("skin")));
    for (const QString& entry : skins.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      if (entry == u"skin.ini") continue;
      QFile::link(skins.filePath(entry), own.filePath(QStringLiteral("skin/") + entry));
    }
  }
  ~MirroredProgramFolder() {
    m_folder.reset();
    SetSkinFolder(QStringLiteral("default"));
    LoadSkinColors();
  }
  QString SkinIni() const { return m_folder->file(QStringLiteral("skin/skin.ini")); }
  QString File(const QString& name) const { return m_folder->file(name); }

 private:
  std::optional<ScopedProgramFolder> m_folder;
};

class LoginChecksTest : public LoginWindowTest {};

class OldClientTest : public LoginWindowTest {
 protected:
  // The service wants a newer client than this one.
  std::vector<std::string> ServiceArguments() const override { return {"--client-level", "19"}; }
};

}  // namespace

// The checks before a sign-in: at most 1 MiB free in the data folder (or no measure at all),
// the account's messages being imported and the account signed in by another process each
// keep the form with their text; otherwise the sign-in starts.
TEST_F(LoginChecksTest, TheChecksBeforeASignIn) {
  struct Case {
    std::optional<std::uint64_t> freeBytes;
    bool importing;
    bool signedInElsewhere;
    const QString* prompt;  // null: the sign-in starts
  };
  const std::uint64_t limit = CLoginDlg::kMinimumFreeSpace;
  const Case cases[] = {
      {std::nullopt, false, false, &kNoSpace}, {0, false, false, &kNoSpace},
      {limit, false, false, &kNoSpace},        {limit + 1, false, false, nullptr},
      {limit + 1, true, false, &kImporting},   {limit + 1, false, true, &kSignedIn},
      {std::nullopt, true, true, &kNoSpace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt ? c.prompt->toStdString() : std::string("starts"));
    m_prompts.clear();
    std::unique_ptr<NamedMutex> import, other;
    if (c.importing) import = NamedMutex::TryAcquire(LoginSession::ImportLockName(kAccount));
    if (c.signedInElsewhere)
      other = NamedMutex::TryAcquire(LoginSession::SignedInLockName(kAccount));
    CLoginDlg& window = Open();
    QString measured;
    window.m_freeBytes = [&](const QString& path) {
      measured = path;
      return c.freeBytes;
    };
    FillForm(kAccount, kPassword);
    window.DoLogin();
    EXPECT_EQ(measured, AppPaths::DataFolder());
    if (c.prompt) {
      EXPECT_EQ(m_prompts, QStringList{*c.prompt});
      EXPECT_EQ(window.m_nLoginState, 0);
      EXPECT_EQ(LoginSession::ReceiveThread(), nullptr);
      EXPECT_TRUE(window.AccountCombo()->isVisible());
    } else {
      EXPECT_TRUE(m_prompts.isEmpty());
      EXPECT_EQ(window.m_nLoginState, 2);
      EXPECT_NE(LoginSession::ReceiveThread(), nullptr);
      window.CancelLogin();
    }
    m_window.reset();
    LoginSession::StopReceiveThread();
  }
}

// A service that finds the client too old (reason 8): the window shows the service's text
// with OK and Cancel and ends either way; the process then ends. OK starts the updater (when
// it is there) with "513" and brings its window forward.
TEST_F(OldClientTest, AClientTooOldShowsTheServicesTextAndEnds) {
  MirroredProgramFolder program;
  const QString updater = program.File(QStringLiteral("Update"));
  FakeForeignWindowBackend desktop;
  desktop.shown << g_strTitleName + QStringLiteral("升级");
  std::vector<std::pair<QString, QStringList>> started;
  SetWindowProgramLauncher([&](const QString& path, const QStringList& arguments) {
    started.emplace_back(path, arguments);
    return true;
  });
  struct Case {
    int answer;
    bool updaterThere;
    bool starts;
  };
  for (const Case c :
       {Case{IDOK, true, true}, Case{IDCANCEL, true, false}, Case{IDOK, false, false}}) {
    const int answer = c.answer;
    SCOPED_TRACE(answer);
    SCOPED_TRACE(c.updaterThere);
    started.clear();
    desktop.asked.clear();
    QFile file(updater);
    if (c.updaterThere) {
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.close();
      ASSERT_TRUE(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    } else {
      file.remove();
    }
    int buttons = -1;
    QStringList texts;
    SetUserPrompt([&](QWidget*, const QString& text, const QString& caption, int shownButtons) {
      texts << text;
      buttons = shownButtons;
      EXPECT_EQ(caption, QStringLiteral("提示"));
      return answer;
    });
    m_window = std::make_unique<CLoginDlg>();
    CLoginDlg& window = *m_window;
    QTimer::singleShot(0, &window, [&] {
      FillForm(kAccount, kPassword);
      window.DoLogin();
    });
    EXPECT_EQ(window.DoModal(), IDCANCEL);
    EXPECT_EQ(texts, QStringList{QStringLiteral("您使用的版本过低，请更新至最新版本！")});
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(SavedLogins().Load().empty());
    LoginSession::StopReceiveThread();
    if (c.starts) {
      EXPECT_EQ(started, (std::vector<std::pair<QString, QStringList>>{
                             {updater, QStringList{QStringLiteral("513")}}}));
      EXPECT_EQ(desktop.asked, desktop.shown);
    } else {
      EXPECT_TRUE(started.empty());
      EXPECT_TRUE(desktop.asked.isEmpty());
    }
  }
  SetWindowProgramLauncher({});
}

// WM_USER+2005: the window reads skin.ini again, switches the skin's files and colours and
// tells every skinned window, itself included, which then paints from the new skin.
TEST_F(LoginChecksTest, ASkinChangeReadsSkinIniAndRepaintsFromTheNewSkin) {
  MirroredProgramFolder program;
  CLoginDlg& window = Open();
  const QPoint sample(40, 156);  // the background left of the avatar
  const QColor standard = Grab(&window).pixelColor(sample);
  struct Case {
    const char* skinIni;  // null: no skin.ini
    const char* folder;
    bool sameAsDefault;
  };
  const Case cases[] = {
      {"[SKINSET]\nvantorixq=purple\n", "purple", false},
      {"[SKINSET]\nvantorixq=green\n", "green", false},
      {nullptr, "default", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    QFile::remove(program.SkinIni());
    if (c.skinIni) {
      ASSERT_TRUE(WriteTextFile(program.SkinIni(), QString::fromUtf8(c.skinIni)));
    }
    window.PostMessage(WM_USER + 2005, 0);
    ProcessEvents();
    EXPECT_TRUE(g_strSkinFolder.endsWith(QStringLiteral("/skin/%1/").arg(QLatin1String(c.folder))))
        << g_strSkinFolder.toStdString();
    EXPECT_EQ(QFileInfo(g_strSkinDataPath).dir(),
              QFileInfo(g_strSkinFolder + QStringLiteral("kivdata")).dir());
    const QImage face = Grab(&window);
    SaveScreenshot(face, QStringLiteral("login-skin-%1").arg(QLatin1String(c.folder)));
    EXPECT_EQ(face.pixelColor(sample) == standard, c.sameAsDefault);
  }
}
