// What the open main window does with the answers to its automatic sign-in: an accepted one
// reloads the ids of the messages already received and refreshes what the connection's loss
// left stale; a refusal because the client is too old offers the updater and ends the program.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include "AppGlobals.h"
#include "ConnectionMessages.h"
#include "FakeForeignWindowBackend.h"
#include "MainPanelFixture.h"
#include "MsgBoxDlg.h"
#include "RecentStatements.h"
#include "RecordingWindow.h"
#include "SignInValues.h"
#include "Sqlite.h"
#include "UpdaterHandOver.h"

namespace {

// Answers each program message box when it shows, and keeps its caption, text and buttons.
class BoxAnswerer : public QObject {
 public:
  explicit BoxAnswerer(int answer) : m_answer(answer) { qApp->installEventFilter(this); }
  ~BoxAnswerer() override { qApp->removeEventFilter(this); }

  QStringList shown;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = dynamic_cast<CMsgBoxDlg*>(watched);
    if (box && event->type() == QEvent::Show) {
      shown
          << QStringLiteral("%1|%2|%3").arg(box->m_strCaption, box->m_strText).arg(box->m_nButtons);
      QPointer<CMsgBoxDlg> open = box;
      QTimer::singleShot(0, this, [this, open] {
        if (open) open->EndDialog(m_answer);
      });
    }
    return false;
  }

 private:
  int m_answer;
};

// The build's program folder seen through links, with an updater of its own when asked.
class ProgramFolderWithUpdater {
 public:
  ProgramFolderWithUpdater(const QString& folder, bool withUpdater)
      : m_previous(AppPaths::ProgramFolder()) {
    const QDir build(m_previous);
    QDir own(folder);
    own.mkpath(QStringLiteral("."));
    for (const QString& entry : build.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
      QFile::link(build.filePath(entry), own.filePath(entry));
    updater = own.filePath(QStringLiteral("Update"));
    QFile::remove(updater);
    if (withUpdater) {
      QFile file(updater);
      if (file.open(QIODevice::WriteOnly)) file.close();
      file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    AppPaths::SetProgramFolder(folder);
  }
  ~ProgramFolderWithUpdater() { AppPaths::SetProgramFolder(m_previous); }

  QString updater;

 private:
  QString m_previous;
};

class KivDlgSignInResultsTest : public MainPanelFixture {
 protected:
  void TearDown() override {
    ConnectionState = 0;
    ForgetReceivedSids();
    SetWindowProgramLauncher({});
    MainPanelFixture::TearDown();
  }
};

}  // namespace

// The connection came back: messages received before (on this sign-in or an earlier one) are
// known again, so that the service's replay of them is not shown twice; the contact model takes
// the own presence, and the public groups and the visitor conversations the service is told
// about follow the new session.
TEST_F(KivDlgSignInResultsTest, AnAcceptedReloginReloadsTheReceivedIdsAndRefreshesTheLists) {
  Open();
  constexpr std::int64_t kEarlier = (std::int64_t{1} << 40) + 3;
  {
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
    ASSERT_EQ(db.Execute(QStringLiteral(
                             "INSERT INTO message_sid_recv (sid,type,update_time) VALUES (?,0,?)"),
                         {kEarlier, 1700000000}),
              0);
  }
  ForgetReceivedSids();
  ASSERT_FALSE(IsSidInReceivedSet(0, kEarlier));

  ConnectionState = 3;
  ASSERT_TRUE(PostMessage(m_window.GetSafeHwnd(), kMsgSignInSucceeded));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(m_window.StatusText(), QStringLiteral("[在线]"));
  EXPECT_TRUE(IsSidInReceivedSet(0, kEarlier));
  // The own presence goes to the contact model through the background post queue.
  ASSERT_TRUE(DrainPostQueue());
  const QStringList lines = CallRecorder::Lines();
  EXPECT_TRUE(lines.contains(QStringLiteral("the contact model will handle message 3068 (0)")))
      << lines.join(u'\n').toStdString();
  EXPECT_TRUE(
      lines.contains(QStringLiteral("the contact panes will refresh the public-group pane")))
      << lines.join(u'\n').toStdString();
  EXPECT_TRUE(
      lines.contains(QStringLiteral("the incoming events will send the visitor session list")))
      << lines.join(u'\n').toStdString();
}

// The service refuses the re-login because this client is too old: the program's message box
// shows the service's text with OK and Cancel; OK starts the updater (when there is one) with
// 513 and brings its window forward; the program ends whatever the answer.
TEST_F(KivDlgSignInResultsTest, AClientTooOldOffersTheUpdaterAndEndsTheProgram) {
  Open();
  FakeForeignWindowBackend desktop;
  desktop.shown << g_strTitleName + QStringLiteral("升级");
  std::vector<QStringList> started;
  SetWindowProgramLauncher([&](const QString& path, const QStringList& arguments) {
    started.push_back(QStringList{path} + arguments);
    return true;
  });
  const QString text = QStringLiteral("您使用的版本过低，请更新至最新版本！");
  struct Case {
    int answer;
    bool updaterThere;
    bool starts;
  };
  int round = 0;
  for (const Case c : {Case{1, true, true}, Case{2, true, false}, Case{1, false, false}}) {
    SCOPED_TRACE(c.answer);
    SCOPED_TRACE(c.updaterThere);
    ProgramFolderWithUpdater program(m_data.file(QStringLiteral("program%1").arg(++round)),
                                     c.updaterThere);
    started.clear();
    desktop.asked.clear();
    m_exit->codes.clear();
    BoxAnswerer answerer(c.answer);
    ConnectionState = 1;
    ASSERT_TRUE(
        PostMessage(m_window.GetSafeHwnd(), kMsgSignInFailed, 8, std::make_unique<QString>(text)));
    ASSERT_TRUE(DrainPostedMessages());
    EXPECT_EQ(answerer.shown, QStringList{QStringLiteral("提示|%1|1").arg(text)});
    if (c.starts) {
      EXPECT_EQ(started, (std::vector<QStringList>{{program.updater, QStringLiteral("513")}}));
      EXPECT_EQ(desktop.asked, desktop.shown);
    } else {
      EXPECT_TRUE(started.empty());
      EXPECT_TRUE(desktop.asked.isEmpty());
    }
    EXPECT_EQ(m_exit->codes, std::vector<int>{0});
    EXPECT_EQ(ConnectionState, 0);
  }
}
