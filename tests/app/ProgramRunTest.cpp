#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

#include "AppTestSupport.h"
#include "ProfileIni.h"
#include "ProgramRun.h"
#include "Scramble.h"
#include "Sqlite.h"

namespace {

// The strongly red pixels of a main window's header (its top 120 rows: the avatar, the name
// and the buttons below it on the accent band).
int RedPixelsInHeader(const QImage& window) {
  int count = 0;
  for (int y = 0; y < std::min(120, window.height()); ++y) {
    for (int x = 0; x < window.width(); ++x) {
      const QColor colour = window.pixelColor(x, y);
      if (colour.red() > 180 && colour.green() < 110 && colour.blue() < 110) ++count;
    }
  }
  return count;
}

TEST(ProgramRunTest, MissingSkinEndsTheProgramWithItsMessage) {
  // The developer switch makes an empty current folder the program folder: it has no skin.
  QTemporaryDir folder, home, shots;
  QProcessEnvironment environment = HeadlessClientEnvironment(home.path());
  environment.insert("PELQUARDO_DEBUG_KEY", "1");
  environment.insert("PELQUARDO_DEMO_SHOTS", shots.path());
  const ProgramRun run =
      RunProgram(BuildPath("Pelquardo/Pelquardo"), {}, environment, folder.path());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("背景资源错误001"))) << run.err.toStdString();
  // The message box was recorded and its picture named on standard output.
  const QStringList pictures = QDir(shots.path()).entryList({"*.png"});
  ASSERT_EQ(pictures.size(), 1) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(shots.filePath(pictures[0]))) << run.out.toStdString();
}

TEST(ProgramRunTest, ProgramFolderStartReachesTheLoginWindow) {
  QTemporaryDir home;
  QProcessEnvironment environment = HeadlessClientEnvironment(home.path());
  environment.insert("PELQUARDO_REPORT_PAINT", "1");
  const ProgramRun run =
      RunProgram(BuildPath("Pelquardo/Pelquardo"), {}, environment, {}, "painted CLoginDlg");
  ASSERT_TRUE(run.finished) << run.out.toStdString() << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("reached login")) << run.out.toStdString();
  // The login window is drawn before Qt WebEngine and the sound libraries are loaded: the
  // program links neither (the message manager's browser module brings the one, the sound
  // module at the first sound the others), nor Qt Network; the QR symbol's encoder, the voice
  // clips' decoder and the screen-saver extension come with their first use.
  EXPECT_TRUE(run.maps.contains("/libQt6Widgets.so")) << run.maps.toStdString();
  for (const char* library : {"/libQt6WebEngine", "/libcanberra", "/libpulse", "/libQt6Network",
                              "/libqrencode", "/libopencore-amrnb", "/libxcb-screensaver"})
    EXPECT_FALSE(run.maps.contains(library)) << library << '\n' << run.maps.toStdString();
  // What start-up lays out in the data folder.
  for (const char* folder : {"rules", "kivuser", "screenpicture"}) {
    EXPECT_TRUE(QFileInfo(home.filePath(folder)).isDir()) << folder;
  }
}

// Started as the update assistant hands over, with the account and its scrambled password,
// the program blanks the password in its own memory: by the login window's first paint,
// /proc/PID/cmdline (which every local user may read) holds the program and the account only.
TEST(ProgramRunTest, ThePasswordOfTheCommandLineIsGoneFromTheProcessListByTheFirstPaint) {
  QTemporaryDir home;
  // A route server that nobody answers: the sign-in, after the paint, fails.
  ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("conf")));
  ASSERT_TRUE(
      ProfileIni::WriteString(home.filePath("conf/server.ini"), "kiv", "Host", "127.0.0.1"));
  ASSERT_TRUE(ProfileIni::WriteString(home.filePath("conf/server.ini"), "kiv", "Port", "9"));
  ASSERT_TRUE(ProfileIni::WriteString(home.filePath("fordebug.ini"), "debug", "resetserver", "1"));
  QProcessEnvironment environment = HeadlessClientEnvironment(home.path());
  environment.insert("PELQUARDO_REPORT_PAINT", "1");
  const QString account = QStringLiteral("alice@demo.pelquardo");
  const QString scrambled = ScrambleString(account, QStringLiteral("demo1234"));
  const QString program = BuildPath("Pelquardo/Pelquardo");
  const ProgramRun run =
      RunProgram(program, {account, scrambled}, environment, {}, "painted CLoginDlg");
  ASSERT_TRUE(run.finished) << run.out.toStdString() << run.err.toStdString();
  QList<QByteArray> words = run.commandLine.split('\0');
  words.removeAll(QByteArray());
  EXPECT_EQ(words, (QList<QByteArray>{QFile::encodeName(program), account.toUtf8()}))
      << run.commandLine.toStdString();
  EXPECT_FALSE(run.commandLine.contains(scrambled.left(8).toUtf8()));
}

TEST(ProgramRunTest, HeadlessDemoSignsInAgainstTheStandInService) {
  const qint64 started = QDateTime::currentSecsSinceEpoch();
  QTemporaryDir work;
  const QString out = work.filePath("demo");
  const ProgramRun run =
      RunProgram(BuildPath("pelquardo-demo"),
                 {"--out", out, "--data", work.filePath("data"), "--timeout-s", "150"},
                 HeadlessClientEnvironment(work.filePath("unused")));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("stand-in service: route server 127.0.0.1:"))
      << run.out.toStdString();
  // The login window signed the account in; the main window followed and was recorded when it
  // showed, again once the organisation had arrived, then the public group "All hands" with
  // its participants, the conversation with bob (twice),
  // the main window on its recent tab once alice's three waiting messages were in, the tray
  // pop-up with their three notices, the message box window that lists them, and last the
  // message manager on alice's conversation with bob.
  QStringList pictures = QDir(out).entryList({"*.png"}, QDir::Files, QDir::Name);
  const QString names = pictures.join(' ');
  // The tray corner's bubbles (the public group's notice at sign-in) come when their turn
  // comes, between the windows the demo walks through: the order below is of those windows.
  pictures.removeIf([](const QString& name) { return name.endsWith(u"CBubbleTipDlg.png"); });
  ASSERT_EQ(pictures.filter("CLoginDlg").size(), 1) << names.toStdString();
  // The login window was recorded with its filled form, before it signed in: the check boxes'
  // row under the button is drawn (the signing-in state leaves it empty).
  const QImage form(QDir(out).filePath(pictures.filter("CLoginDlg").first()));
  int drawn = 0;
  for (int y = 425; y < 447 && y < form.height(); ++y)
    for (int x = 76; x < 250 && x < form.width(); ++x)
      drawn += form.pixelColor(x, y).lightness() < 200 ? 1 : 0;
  EXPECT_GT(drawn, 20);
  // The main window's contact tabs were recorded with their own names after the organisation.
  for (const char* tab : {"friends", "publicgroups", "contactgroups"})
    EXPECT_EQ(pictures.filter(QStringLiteral("CKivDlg-%1.png").arg(QLatin1String(tab))).size(), 1)
        << tab << ' ' << names.toStdString();
  const QStringList mainPictures =
      pictures.filter(QRegularExpression(QStringLiteral("^\\d+-CKivDlg\\.png$")));
  ASSERT_EQ(mainPictures.size(), 3) << names.toStdString();
  // The public group's window first, then the conversation with bob twice: on its file page,
  // then wider, with its history pane open, whose page band (in the pane's background colour)
  // runs along the bottom of the panel.
  const QStringList chatPictures = pictures.filter("CChatDlg");
  ASSERT_EQ(chatPictures.size(), 3) << names.toStdString();
  const QImage group(QDir(out).filePath(chatPictures[0]));
  const QImage onFilePage(QDir(out).filePath(chatPictures[1]));
  const QImage withPane(QDir(out).filePath(chatPictures[2]));
  // The group's window lists its nine people one under the other on the right (a row of dark
  // text every 20 pixels), where bob's shows its file card.
  const auto listedRows = [](const QImage& window) {
    int rows = 0;
    for (int row = 0; row < 9; ++row) {
      bool ink = false;
      for (int y = 133 + 20 * row; y < 145 + 20 * row && !ink; ++y)
        for (int x = 515; x < 600 && x < window.width() && !ink; ++x)
          ink = window.pixelColor(x, y).lightness() < 100;
      rows += ink ? 1 : 0;
    }
    return rows;
  };
  EXPECT_EQ(listedRows(group), 9);
  EXPECT_LT(listedRows(onFilePage), 9);
  EXPECT_GT(withPane.width(), onFilePage.width());
  int band = 0;
  for (int y = withPane.height() - 28; y < withPane.height() - 10; ++y)
    for (int x = withPane.width() - 300; x < withPane.width() - 20; ++x)
      band += withPane.pixelColor(x, y) == QColor(222, 235, 243) ? 1 : 0;
  EXPECT_GT(band, 1000);
  ASSERT_GE(pictures.size(), 4);
  EXPECT_EQ(pictures[pictures.size() - 4], mainPictures.last()) << names.toStdString();
  ASSERT_TRUE(pictures[pictures.size() - 3].endsWith(QStringLiteral("CMessageBoxTipDlg.png")))
      << names.toStdString();
  const QImage popUp(QDir(out).filePath(pictures[pictures.size() - 3]));
  EXPECT_EQ(popUp.size(), QSize(310, 3 * 24 + 80));
  EXPECT_TRUE(pictures[pictures.size() - 2].endsWith(QStringLiteral("CMessageBoxExDlg.png")))
      << names.toStdString();
  // The message manager was recorded with its page of the conversation drawn: the page area,
  // right of the tree and below the search band, holds the messages' dark text.
  ASSERT_TRUE(pictures.last().endsWith(QStringLiteral("CMsgRecordDlg.png"))) << names.toStdString();
  const QImage manager(QDir(out).filePath(pictures.last()));
  int text = 0;
  for (int y = 130; y < 420 && y < manager.height(); ++y)
    for (int x = 240; x < 700 && x < manager.width(); ++x)
      text += manager.pixelColor(x, y).lightness() < 100 ? 1 : 0;
  EXPECT_GT(text, 500);
  for (const QString& picture : pictures) {
    EXPECT_TRUE(run.out.contains(QDir(out).filePath(picture))) << picture.toStdString();
  }
  // The message-box button wears its red badge once the messages wait. The organisation's
  // picture may already show it: the service hands the kept messages over at sign-in, in no
  // fixed order with the organisation.
  const QImage recent(QDir(out).filePath(mainPictures[2]));
  ASSERT_FALSE(recent.isNull());
  EXPECT_GE(RedPixelsInHeader(recent), 12);
  // The three messages arrived and wait in the message box, one conversation each.
  CSqlite msgbox;
  ASSERT_EQ(
      msgbox.OpenOwnConnection(work.filePath("data/client/kivuser/alice@demo.pelquardo/msgbox.db")),
      0);
  ASSERT_EQ(msgbox.ExecuteQuery(QStringLiteral(
                "SELECT count(*), count(DISTINCT log_from) FROM msgboxmain WHERE type=1")),
            0);
  ASSERT_EQ(msgbox.NextRow(), 0);
  EXPECT_EQ(msgbox.GetIntAt(0), 3);
  EXPECT_EQ(msgbox.GetIntAt(1), 3);
  // The launcher stored five messages between alice and bob from the days before today, the
  // conversation window stored today's line. The launcher's lines lie at least half a day before
  // the run, the kept messages minutes before the service started and the conversation's line
  // within the run: an hour before the start parts them on any day, midnight included.
  CSqlite history;
  ASSERT_EQ(history.OpenOwnConnection(
                work.filePath("data/client/kivuser/alice@demo.pelquardo/kiv_new.db")),
            0);
  ASSERT_EQ(history.ExecuteQuery(
                QStringLiteral("SELECT count(*), count(DISTINCT sender), count(DISTINCT recver) "
                               "FROM singlelog WHERE chat_type=1 AND logtime<?"),
                {started - 3600}),
            0);
  ASSERT_EQ(history.NextRow(), 0);
  EXPECT_EQ(history.GetIntAt(0), 5);
  EXPECT_EQ(history.GetIntAt(1), 2);
  EXPECT_EQ(history.GetIntAt(2), 2);
  // The client found the service through the settings the launcher wrote.
  EXPECT_TRUE(QFileInfo::exists(work.filePath("data/client/conf/server.ini")));
}

// The launcher's switches of the benchmarks: a generated organisation instead of the demo one,
// its first account signed in, and that account's setting that a received message opens its
// window. Without a display the client ends once the main window has been recorded with the
// organisation (the demo's walk needs the demo's people).
TEST(ProgramRunTest, HeadlessDemoServesAGeneratedOrganisation) {
  QTemporaryDir work;
  const QString out = work.filePath("demo");
  const ProgramRun run =
      RunProgram(BuildPath("pelquardo-demo"),
                 {"--out", out, "--data", work.filePath("data"), "--timeout-s", "150",
                  "--generate-org", "300", "--org-shape", "plain", "--open-received", "1"},
                 HeadlessClientEnvironment(work.filePath("unused")));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral(
      "stand-in service: route server 127.0.0.1:\\d+, login server 127.0.0.1:\\d+,"))))
      << run.out.toStdString();
  const QStringList pictures = QDir(out).entryList({"*.png"}, QDir::Files, QDir::Name);
  EXPECT_EQ(pictures.filter(QRegularExpression(QStringLiteral("^\\d+-CKivDlg\\.png$"))).size(), 2)
      << pictures.join(' ').toStdString();
  EXPECT_TRUE(pictures.filter("CChatDlg").isEmpty()) << pictures.join(' ').toStdString();
  const QString user = work.filePath("data/client/kivuser/user00001@bench.pelquardo");
  EXPECT_EQ(ProfileIni::GetInt(user + "/setup.ini", "BaseSetup", "pop", 0), 1);
  // The account's contact table holds the generated people.
  CSqlite contacts;
  ASSERT_EQ(contacts.OpenOwnConnection(user + "/kiv_new.db"), 0);
  ASSERT_EQ(contacts.ExecuteQuery(QStringLiteral(
                "SELECT count(*) FROM contact WHERE account LIKE '%@bench.pelquardo'")),
            0);
  ASSERT_EQ(contacts.NextRow(), 0);
  EXPECT_EQ(contacts.GetIntAt(0), 300);
}

}  // namespace
