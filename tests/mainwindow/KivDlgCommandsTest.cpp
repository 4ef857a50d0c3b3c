// The main window's menus, commands and skin change as the user meets them: the three menus
// open at their buttons with their items and send the chosen command, the quitting commands ask
// through the program's message box and restart the program through the launcher, and a new
// skin repaints the window and reaches another running instance.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <deque>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "BCMenu.h"
#include "CallRecorder.h"
#include "ChangedAccountNotice.h"
#include "ConnectionValues.h"
#include "ContactModelCalls.h"
#include "FakeHotKeyBackend.h"
#include "FakeProcessExit.h"
#include "InstanceChannel.h"
#include "KivDlg.h"
#include "MainCommandIds.h"
#include "MainWindowGlobals.h"
#include "MainWindowMessages.h"
#include "MainWindowStandIns.h"
#include "MsgBoxDlg.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "RecordingTrayBackend.h"
#include "SharedFonts.h"
#include "SignedInAccount.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "UserSetup.h"

namespace {

// A program folder of its own over the build's generated skins: the skin folders are linked,
// skin/skin.ini is a copy that the test may change.
class PrivateProgramFolder {
 public:
  PrivateProgramFolder() : m_previous(AppPaths::ProgramFolder()) {
    const QString built = qEnvironmentVariable("PQ_TEST_BINARY_DIR") + QStringLiteral("/Pelquardo");
    const auto entries = [](const QString& folder) {
      return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    };
    for (const QString& entry : entries(built)) {
      if (entry != u"skin") QFile::link(built + '/' + entry, m_dir.filePath(entry));
    }
    QDir().mkpath(m_dir.filePath("skin"));
    for (const QString& entry : entries(built + "/skin")) {
      const QString from = built + "/skin/" + entry;
      const QString to = m_dir.filePath("skin/" + entry);
      if (entry == u"skin.ini") {
        QFile::copy(from, to);
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
      } else {
        QFile::link(from, to);
      }
    }
    AppPaths::SetProgramFolder(m_dir.path());
    SetSkinFolder(QStringLiteral("default"));
    g_strIconIndexPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicoindex.ini"));
    g_strIconDataPath = AppPaths::ProgramPath(QStringLiteral("skin/ico/kivicodata"));
    LoadSkinColors();
    CreateSharedFonts();
  }
  ~PrivateProgramFolder() {
    AppPaths::SetProgramFolder(m_previous);
    SetSkinFolder(QStringLiteral("default"));
    LoadSkinColors();
  }
  QString File(const QString& relative) const { return m_dir.filePath(relative); }

 private:
  QTemporaryDir m_dir;
  QString m_previous;
};

// Another running instance, signed in with an account of its own, listening on a thread of
// its own as another process would.
class OtherInstance {
 public:
  explicit OtherInstance(const QString& account) {
    m_thread.reset(QThread::create([this, account] {
      QEventLoop loop;
      InstanceChannel channel(account, [this](InstanceCommand command, std::uint32_t) {
        if (command == InstanceCommand::ReloadSkin) ++reloads;
      });
      m_loop = &loop;
      listening = channel.Listen() ? 1 : 0;
      loop.exec();
    }));
    m_thread->start();
  }
  ~OtherInstance() {
    WaitUntil([&] { return listening >= 0; });
    QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
    m_thread->wait();
  }
  bool Listening() {
    return WaitUntil([&] { return listening >= 0; }) && listening == 1;
  }

  std::atomic<int> listening{-1};
  std::atomic<int> reloads{0};

 private:
  std::unique_ptr<QThread> m_thread;
  QEventLoop* m_loop = nullptr;
};

// Answers the program's message boxes as they come up, one key each (Return confirms, Escape
// cancels), and keeps their texts.
class BoxAnswers {
 public:
  explicit BoxAnswers(std::deque<int> keys) : m_keys(std::move(keys)) {
    QObject::connect(&m_poll, &QTimer::timeout, [this] { AnswerShownBox(); });
    m_poll.start(10);
  }
  QStringList texts;

 private:
  void AnswerShownBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = dynamic_cast<CMsgBoxDlg*>(widget);
      // Keys go to the focused widget: the box is answered once it holds the focus.
      if (!box || !box->isVisible() || QApplication::activeWindow() != box ||
          !box->isAncestorOf(QApplication::focusWidget()) || m_keys.empty() ||
          m_answered.contains(box)) {
        continue;
      }
      m_answered << box;
      texts << box->m_strText;
      PressKey(box, m_keys.front());
      m_keys.pop_front();
    }
  }
  std::deque<int> m_keys;
  QList<QWidget*> m_answered;
  QTimer m_poll;
};

// A key pressed in an open menu.
void MenuKey(QWidget* menu, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(menu, &press);
}

class KivDlgCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousTitle = g_strTitleName;
    g_strTitleName = QStringLiteral("Pelquardo");
    ASSERT_TRUE(m_account.Ready());
    m_savedSetup = UserSetup::Instance();
    UserSetup::Instance().SetFilePath(m_data.file("setup.ini"));
    auto exit = std::make_unique<FakeProcessExit>();
    m_exit = exit.get();
    m_window.UseDesktopBackends({std::make_unique<FakeHotKeyBackend>(),
                                 std::make_unique<RecordingTrayBackend>(), std::move(exit)});
    m_window.Menus().UseProgramLauncher(
        [this](const QString& program, const QStringList& arguments) {
          m_started.push_back({program, arguments});
          return true;
        });
    ContactModelCalls::Current().OwnRecord().m_nId = 1001;
    ContactModelCalls::Current().OwnRecord().m_nState = 2;
    ASSERT_TRUE(m_window.Create());
    // Away from the top edge, where the window would dock and hide.
    m_window.setGeometry(100, 150, 309, 600);
    // The buttons where the main panel places them.
    m_window.Element(17).MoveTo(QRect(10, 558, 38, 38));
    m_window.Element(18).MoveTo(QRect(150, 60, 24, 24));
    m_window.Element(51).MoveTo(QRect(250, 100, 16, 36));
    m_window.Element(51).SetVisible(true);
    ShowActive(&m_window, QPoint(100, 150));
    CallRecorder::Clear();
  }
  void TearDown() override {
    UserSetup::Instance() = m_savedSetup;
    SendQueue.Clear();
    g_strTitleName = m_previousTitle;
    CallRecorder::Clear();
  }
  // Posts the command to the window and waits until it was carried out.
  void RunCommand(UINT command) {
    PostMessage(m_window.GetSafeHwnd(), WM_COMMAND, command, 0);
    ASSERT_TRUE(DrainPostedMessages());
  }
  QPoint ScreenPoint(int element, bool bottom) {
    const QRect r = m_window.Element(element).ClientRect();
    return m_window.mapToGlobal(bottom ? QPoint(r.left(), r.bottom() + 1) : r.topLeft());
  }

  SignedInAccount m_account{QStringLiteral("alice@demo.pelquardo")};
  PrivateProgramFolder m_program;
  ScopedDataFolder m_data;
  MainWindowStandIns m_standIns;
  UserSetup m_savedSetup;
  CKivDlg m_window;
  FakeProcessExit* m_exit = nullptr;
  std::vector<std::pair<QString, QStringList>> m_started;
  QString m_previousTitle;
};

TEST_F(KivDlgCommandsTest, EachMenuOpensAtItsButtonWithItsItems) {
  struct Case {
    int element;
    const char* screenshot;
    QStringList texts;
    QPoint topLeft;
    QStringList subMenu;  // the first entry's sub-menu
  };
  g_bLargeAvatars = false;
  const Case cases[] = {
      {17,
       "mainwindow-menu-main",
       {"工具", "设置", "-", "帮助", "-", "更改帐户", "登录更多帐户", "退出"},
       ScreenPoint(17, false) + QPoint(3, -188),
       {"消息管理器", "消息盒子"}},
      {18,
       "mainwindow-menu-status",
       {"在线", "离开", "离线"},
       ScreenPoint(18, true) + QPoint(3, 0),
       {}},
      {51,
       "mainwindow-menu-view",
       {"头像显示", "-", "刷新联系人列表"},
       ScreenPoint(51, true) + QPoint(3, 0),
       {"大头像", "小头像"}},
  };
  const auto clicks = m_window.Menus().MenuClickActions();
  ASSERT_EQ(clicks.size(), 3u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenshot);
    bool seen = false;
    QTimer::singleShot(0, [&] {
      QMenu* menu = WaitForOpenMenu();
      ASSERT_TRUE(menu);
      seen = true;
      const QImage shot = menu->grab().toImage();
      SaveScreenshot(shot, QString::fromLatin1(c.screenshot));
      EXPECT_EQ(MenuTexts(*menu), c.texts);
      // Only an entry that opens a sub-menu ends in an arrow (the first row here).
      const QColor plain = shot.pixelColor(shot.width() - 9, shot.height() - 15);
      EXPECT_EQ(shot.pixelColor(shot.width() - 9, 15) != plain, !c.subMenu.isEmpty());
      EXPECT_EQ(menu->pos(), c.topLeft);
      // The arrow of the view menu is drawn selected while its menu is open.
      EXPECT_EQ(m_window.Element(51).m_bSelected, c.element == 51);
      // Every label fits its row: the menu is as wide as its widest text needs.
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        EXPECT_GE(menu->width() - 15 - 39,
                  QFontMetrics(menu->font()).horizontalAdvance(action->text()))
            << action->text().toStdString();
      }
      if (!c.subMenu.isEmpty()) {
        QMenu* sub = menu->actions().first()->menu();
        ASSERT_TRUE(sub);
        EXPECT_EQ(MenuTexts(*sub), c.subMenu);
        menu->setActiveAction(menu->actions().first());
        MenuKey(menu, Qt::Key_Right);
        ASSERT_TRUE(WaitUntil([&] { return sub->isVisible(); }));
        ProcessEvents();
        SaveScreenshot(sub->grab().toImage(), QString::fromLatin1(c.screenshot) + "-sub");
        MenuKey(sub, Qt::Key_Escape);
      }
      menu->close();
    });
    for (const auto& [id, action] : clicks) {
      if (id == c.element) action();
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(m_window.Element(51).m_bSelected);
  }
}

TEST_F(KivDlgCommandsTest, TheChosenMenuItemIsCarriedOutByTheWindow) {
  QTimer::singleShot(0, [&] {
    QWidget* menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = QApplication::activePopupWidget()) != nullptr; }));
    // Past the sub-menu and the separator to "刷新联系人列表".
    for (int key : {Qt::Key_Up, Qt::Key_Return})
      MenuKey(menu, key);
  });
  m_window.OwnRecord().m_nState = 2;
  m_window.Menus().ShowViewMenu();
  ASSERT_TRUE(DrainPostedMessages());
  // The requests went out: the visitor sessions are announced last but one.
  EXPECT_TRUE(
      CallRecorder::Lines().contains("the incoming events will send the visitor session list"));
}

TEST_F(KivDlgCommandsTest, TheStatusCommandsChangeTheOwnPresence) {
  BoxAnswers answers({});
  const struct {
    UINT command;
    int presence;
  } steps[] = {{MainCommand::kAway, 1}, {MainCommand::kOnline, 2}, {MainCommand::kOffline, 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command);
    RunCommand(step.command);
    EXPECT_EQ(m_window.OwnRecord().m_nState, step.presence);
  }
  // Nothing had to be confirmed.
  EXPECT_TRUE(answers.texts.isEmpty());
  // With the account's binding changed, a presence change is refused with a notice.
  m_window.m_nAccountChanged = 1;
  BoxAnswers notice({Qt::Key_Return});
  RunCommand(MainCommand::kAway);
  EXPECT_EQ(notice.texts, QStringList{"登录帐号信息改变，请重新登录！"});
  EXPECT_EQ(m_window.OwnRecord().m_nState, 0);
}

TEST_F(KivDlgCommandsTest, TheOrganisationViewNamesTheTab) {
  for (const auto& [command, text] : {std::pair{MainCommand::kCustomGroups, "联系人"},
                                      std::pair{MainCommand::kOrganisationTree, "组织结构"}}) {
    RunCommand(command);
    EXPECT_EQ(m_window.Element(24).GetText(), QString::fromUtf8(text));
    EXPECT_EQ(m_window.Element(4).m_strTip, QString::fromUtf8(text));
    EXPECT_EQ(m_window.Element(51).m_strTip, QString::fromUtf8(text));
    EXPECT_TRUE(m_window.Element(4).m_bSelected);
    // The tab button shows the view's strip of three 57 x 29 frames.
    const CExControl& tab = m_window.Element(4);
    EXPECT_NE(tab.m_pImage, nullptr);
    EXPECT_EQ(QSize(tab.m_nFrameWidth, tab.m_nFrameHeight), QSize(57, 29));
    EXPECT_EQ(tab.m_nFrameCount, 3);
    EXPECT_EQ(QPoint(tab.m_nSrcX, tab.m_nSrcY),
              QPoint(0, command == MainCommand::kOrganisationTree ? 0 : 116));
  }
  EXPECT_EQ(ProfileIni::GetString(m_data.file("setup.ini"), "showtype", "type"), "1");
}

TEST_F(KivDlgCommandsTest, ExitQuitsAtOnceWithNothingToLose) {
  BoxAnswers answers({});
  RunCommand(MainCommand::kExit);
  EXPECT_EQ(m_exit->codes.size(), 1u);
  EXPECT_TRUE(answers.texts.isEmpty());
  EXPECT_TRUE(m_started.empty());
}

TEST_F(KivDlgCommandsTest, ChangingTheAccountAsksAndRestartsTheProgramWithoutAShell) {
  const QString question = QStringLiteral("您确定要退出并更改其它帐号登录吗？");
  {
    BoxAnswers answers({Qt::Key_Escape});
    RunCommand(MainCommand::kChangeAccount);
    EXPECT_EQ(answers.texts, QStringList{question});
    EXPECT_TRUE(m_started.empty());
    EXPECT_TRUE(m_exit->codes.empty());
  }
  {
    BoxAnswers answers({Qt::Key_Return});
    RunCommand(MainCommand::kChangeAccount);
    EXPECT_EQ(answers.texts, QStringList{question});
  }
  ASSERT_EQ(m_started.size(), 1u);
  EXPECT_EQ(m_started[0].first, QCoreApplication::applicationFilePath());
  // One argument as it is: no quotes, no shell, and no password of any kind.
  EXPECT_EQ(m_started[0].second, QStringList{"changeuserex"});
  EXPECT_EQ(m_exit->codes.size(), 1u);

  // Another account beside this one: the program starts again and this copy stays.
  RunCommand(MainCommand::kMoreAccounts);
  ASSERT_EQ(m_started.size(), 2u);
  EXPECT_EQ(m_started[1].second, QStringList{"changeuser"});
  EXPECT_EQ(m_exit->codes.size(), 1u);
}

TEST_F(KivDlgCommandsTest, AnUnboundSignInNameTakesTheClientOfflineAndOffersToSignInAgain) {
  const QString notice = QStringLiteral("登录帐号信息改变，请重新登录！");
  // Clicks "重新登录" of the notice once it is shown; any other way out is its close button.
  const auto answerNotice = [](bool relogin) {
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, relogin] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = dynamic_cast<CMsgBoxDlg*>(widget);
        if (!box || !box->isVisible()) continue;
        poll->stop();
        poll->deleteLater();
        const CExControl& button = relogin ? box->m_btnRelogin : box->m_btnClose;
        EXPECT_TRUE(button.m_bVisible);
        const QPoint at = button.ClientRect().center();
        PressMouse(box, at);
        ReleaseMouse(box, at);
        return;
      }
    });
    poll->start(10);
  };
  answerNotice(false);
  SignOffChangedAccount(m_window, 2);
  EXPECT_EQ(m_window.m_nAccountChanged, 2);
  EXPECT_EQ(ContactModelCalls::Current().OwnRecord().m_nState, 0);
  EXPECT_TRUE(m_started.empty());
  EXPECT_TRUE(m_exit->codes.empty());
  // Going online is refused from now on.
  {
    BoxAnswers answers({Qt::Key_Return});
    RunCommand(MainCommand::kOnline);
    EXPECT_EQ(answers.texts, QStringList{notice});
  }

  answerNotice(true);
  SignOffChangedAccount(m_window, 1);
  EXPECT_EQ(m_window.m_nAccountChanged, 1);
  ASSERT_EQ(m_started.size(), 1u);
  EXPECT_EQ(m_started[0].first, QCoreApplication::applicationFilePath());
  EXPECT_EQ(m_started[0].second, QStringList{"changeuser"});
  EXPECT_EQ(m_exit->codes.size(), 1u);
}

TEST_F(KivDlgCommandsTest, AChosenSkinRepaintsTheWindowAndReachesAnotherInstance) {
  OtherInstance other(QStringLiteral("bob@demo.pelquardo"));
  ASSERT_TRUE(other.Listening());
  const QPoint probe(150, 20);
  const QColor before = Grab(&m_window).pixelColor(probe);
  const auto choose = [&](const QString& name) {
    PostMessage(m_window.GetSafeHwnd(), kMsgSkinChosen, 0, std::make_unique<QString>(name));
    ASSERT_TRUE(DrainPostedMessages());
  };
  const auto chosen = [&] {
    return ProfileIni::GetString(m_program.File("skin/skin.ini"), "SKINSET", "vantorixq");
  };

  // A folder without its index, a name outside the skin folder and an empty name change
  // nothing.
  ASSERT_TRUE(QDir().mkpath(m_program.File("skin/broken")));
  ASSERT_TRUE(WriteFileBytes(m_program.File("skin/broken/kivdata"), "x"));
  for (const QString name : {"broken", "../skin/green", "", "missing"}) {
    choose(name);
    EXPECT_EQ(chosen(), "default") << name.toStdString();
  }
  EXPECT_EQ(g_strSkinFolder, m_program.File("skin/default/"));
  EXPECT_TRUE(CallRecorder::Lines().isEmpty());

  choose(QStringLiteral("green"));
  EXPECT_EQ(chosen(), "green");
  EXPECT_EQ(g_strSkinFolder, m_program.File("skin/green/"));
  EXPECT_EQ(g_nSkinTint, 1);  // the tint follows the new choice
  EXPECT_TRUE(WaitUntil([&] { return Grab(&m_window).pixelColor(probe) != before; }));
  EXPECT_TRUE(WaitUntil([&] { return other.reloads == 1; }));
  EXPECT_EQ(CallRecorder::Lines(),
            QStringList{"the contact panes will reload the skin of the current pane"});

  // The skin in use again: nothing is told or written.
  CallRecorder::Clear();
  ProfileIni::WriteString(m_program.File("skin/skin.ini"), "SKINSET", "vantorixq", "marker");
  choose(QStringLiteral("green"));
  EXPECT_EQ(chosen(), "marker");
  EXPECT_TRUE(CallRecorder::Lines().isEmpty());
  EXPECT_EQ(other.reloads, 1);
}

}  // namespace
