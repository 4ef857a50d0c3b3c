/*
 * Runs the about box modally and checks the texts it shows, the read limit of the version file and
 * the result that each way of closing gives. RunDialog queues a step that acts on the open box,
 * and that step, or the input it sends, has to end the box because DoModal is what the test waits
 * on. Fixture tests use a temporary program folder with a link to the generated skin, while the
 * shipped-version test reads the built folder.
 */
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "Aboutdlg.h"
#include "AppPaths.h"
#include "GeneratedSkin.h"
#include "SignInValues.h"
#include "SkinTestSupport.h"
#include "StartupSettings.h"
#include "TestSupport.h"

namespace {

using Id = CAboutdlg::Element;

INT_PTR RunDialog(CAboutdlg& dlg, const std::function<void(CAboutdlg&)>& drive) {
  // Queued before DoModal because the timer can fire only once an event loop runs; the captured
  // references stay valid while that call blocks.
  QTimer::singleShot(0, &dlg, [&] {
    ShowActive(&dlg);
    // A failed wait is recorded without returning, so drive still runs and can end the dialog.
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &dlg; }));
    ProcessEvents();
    drive(dlg);
  });
  return dlg.DoModal();
}

// A program folder of its own that uses the generated skin.
class AboutdlgTest : public ::testing::Test {
 protected:
  AboutdlgTest() {
    // The link target has to be worked out before SetProgramFolder below, after which ProgramPath
    // would point into the temporary folder.
    QFile::link(AppPaths::ProgramPath(QStringLiteral("skin")),
                m_dir.filePath(QStringLiteral("skin")));
    AppPaths::SetProgramFolder(m_dir.path());
    // The program's name as start-up reads it from the program folder (no OEMSet yet).
    ApplyOemSettings(ReadOemSettings());
  }
  // The applied names outlive the fixture, so they are emptied here to keep a name such as
  // "Example Messenger" out of later tests.
  ~AboutdlgTest() override {
    ApplyOemSettings({});
    SignInValues::SetProductDisplayName({});
  }

  // A failed ASSERT leaves only this helper; the calling test goes on.
  void Write(const char* name, const QByteArray& bytes) {
    ASSERT_TRUE(WriteFileBytes(m_dir.filePath(QString::fromLatin1(name)), bytes));
  }

  GeneratedSkin m_skin;  // restores the program folder last
  QTemporaryDir m_dir;
};

TEST_F(AboutdlgTest, ShowsTheProgramFolderTextsOrTheDefaults) {
  struct Texts {
    QString title, version, mailbox, copyright;
  };
  auto shown = [](CAboutdlg& d) {
    return Texts{d.ElementAt(Id::kTitle).m_strText, d.ElementAt(Id::kVersion).m_strText,
                 d.ElementAt(Id::kMailbox).m_strText, d.ElementAt(Id::kCopyright).m_strText};
  };
  Texts missing;
  {
    CAboutdlg dlg(nullptr);
    RunDialog(dlg, [&](CAboutdlg& d) {
      missing = shown(d);
      SaveScreenshot(Grab(&d), QStringLiteral("about"));
      d.EndDialogEx(1);
    });
  }
  EXPECT_EQ(missing.title, QStringLiteral("关于Pelquardo"));
  EXPECT_EQ(missing.version, QStringLiteral("版本"));
  EXPECT_EQ(missing.mailbox,
            QStringLiteral("支持邮箱：") + QString::fromUtf16(kDefaultSupportMailbox));
  EXPECT_EQ(missing.copyright, QString::fromUtf16(kDefaultCopyright));

  // Only "3.2.1" is expected on screen: the line end and the 300 bytes after it must be dropped.
  Write("version.txt", "3.2.1\r\n" + QByteArray(300, 'x'));
  Write("SysConfig.ini", "[FEEDBACKMAILBOX]\nmailbox=" + QByteArray(600, 'm') + "\n");
  Write("OEMSet", "[OEM]\nExeTitleName=Example Messenger\nCopyRight=版权所有 Example\n");
  // The constructor read the settings before OEMSet existed, so they are read again before the
  // second dialog is made.
  ApplyOemSettings(ReadOemSettings());
  Texts present;
  CAboutdlg dlg(nullptr);
  RunDialog(dlg, [&](CAboutdlg& d) {
    present = shown(d);
    d.EndDialogEx(1);
  });
  EXPECT_EQ(present.title, QStringLiteral("关于Example Messenger"));
  EXPECT_EQ(present.version, QStringLiteral("版本3.2.1"));
  // Of the 600 characters written, 511 are expected to remain.
  EXPECT_EQ(present.mailbox, QStringLiteral("支持邮箱：") + QString(511, QLatin1Char('m')));
  EXPECT_EQ(present.copyright, QStringLiteral("版权所有 Example"));
}

// The program folder the build lays out ships the version, and the box draws it after "版本".
TEST(AboutdlgShipped, ShowsTheBuiltProgramVersion) {
  GeneratedSkin skin;  // the built program folder
  const QString folder = AppPaths::ProgramFolder();
  QFile file(folder + QStringLiteral("/version.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString shipped = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(shipped).hasMatch())
      << shipped.toStdString();

  QString shown;
  QImage image;
  QRect line;
  CAboutdlg dlg(nullptr);
  RunDialog(dlg, [&](CAboutdlg& d) {
    shown = d.ElementAt(Id::kVersion).m_strText;
    // Taken while the box is open, for the ink check after it closes: that strip starts 32 px from
    // this left edge, about 6 px past the label.
    line = d.ElementAt(Id::kVersion).ClientRect();
    image = Grab(&d);
    SaveScreenshot(image, QStringLiteral("about-version"));
    d.EndDialogEx(1);
  });
  EXPECT_EQ(shown, QStringLiteral("版本") + shipped);
  // Ink right of the two characters "版本" (about 26 px): the number itself is drawn.
  EXPECT_TRUE(HasInk(image, QRect(line.left() + 32, line.top(), 60, line.height()), Qt::black));
}

TEST_F(AboutdlgTest, VersionFileIsReadUpTo255Bytes) {
  Write("version.txt", QByteArray(300, '7'));
  // With 300 digits and no line end, only the length limit can cut the text to 255.
  EXPECT_EQ(ReadInstalledVersion(), QString(255, QLatin1Char('7')));
}

TEST_F(AboutdlgTest, EscapeEndsWith2EnterAndTheCloseButtonWith1) {
  struct Case {
    const char* name;
    int key;  // 0: click the close button
    INT_PTR result;
  };
  const Case cases[] = {
      {"Escape", Qt::Key_Escape, 2}, {"Enter", Qt::Key_Return, 1}, {"close button", 0, 1}};
  for (const Case& c : cases) {
    CAboutdlg dlg(nullptr);
    const INT_PTR result = RunDialog(dlg, [&](CAboutdlg& d) {
      if (c.key != 0) {
        // No EndDialogEx here: the key itself must close the box, and its result is what gets
        // compared.
        PressKey(&d, c.key);
        return;
      }
      const QPoint at = d.ElementAt(Id::kClose).ClientRect().center();
      MoveMouse(&d, at);
      PressMouse(&d, at);
      ReleaseMouse(&d, at);
    });
    EXPECT_EQ(result, c.result) << c.name;
  }
}

}  // namespace
