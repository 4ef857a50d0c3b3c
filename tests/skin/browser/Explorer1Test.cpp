// The browser control: local pages, its own context menu, swallowed keys and the link policy.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

#include <signal.h>

#include <vector>

#include "ChildProcess.h"
#include "DetachedProgram.h"
#include "Explorer1.h"
#include "ShellHelpers.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "common/RecordingOpener.h"

namespace {

// The browser works in its own threads and processes; on a loaded machine it may take a while.
constexpr int kPageWaitMs = 30000;

// A shown browser control with a local page loaded; its presses are counted and its links go
// to the shell's opener, as the page view's loader gives them.
class Explorer1Test : public ::testing::Test {
 protected:
  BrowserHooks Hooks() {
    BrowserHooks hooks;
    hooks.pressed = [this] { ++m_presses; };
    hooks.openOnDesktop = [](const QUrl& url) { OpenWebUrl(url.toString()); };
    return hooks;
  }
  void Load(const QString& body) {
    const QString path = m_dir.filePath(QStringLiteral("page%1.html").arg(++m_pages));
    const QByteArray html =
        "<html><head><meta charset='utf-8'></head>"
        "<body style='font-size:16px'>" +
        body.toUtf8() + "</body></html>";
    ASSERT_TRUE(WriteFileBytes(path, html));
    bool finished = false, ok = false;
    const auto connection =
        QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool result) {
          finished = true;
          ok = result;
        });
    ASSERT_TRUE(view.Navigate(path));
    ASSERT_TRUE(WaitUntil([&] { return finished; }, kPageWaitMs));
    QObject::disconnect(connection);
    ASSERT_TRUE(ok);
  }
  QVariant Run(const QString& script) {
    QVariant result;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant& value) {
      result = value;
      done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return done; }, kPageWaitMs)) << qPrintable(script);
    return result;
  }
  // The widget the page draws into; it receives the mouse and the keys.
  QWidget* Surface() { return view.focusProxy() ? view.focusProxy() : &view; }
  void SetUp() override {
    view.resize(360, 200);
    ShowActive(&view);
  }
  // Opens the menu with a right press, hands it to inspect and closes it with the keys.
  void RightClickMenu(const std::function<void(QMenu*)>& inspect, std::vector<int> keys) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      seen = true;
      inspect(menu);
      for (int key : keys) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
      }
    });
    const QPoint at(40, 20);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(Surface()->mapToGlobal(at)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(Surface(), &press);
    EXPECT_TRUE(seen);
  }

  QTemporaryDir m_dir;
  int m_pages = 0;
  int m_presses = 0;
  CExplorer1 view{nullptr, Hooks()};
};

QStringList Texts(QMenu* menu) {
  QStringList texts;
  for (QAction* action : menu->actions())
    texts << action->text();
  return texts;
}

}  // namespace

TEST_F(Explorer1Test, ItsOwnMenuCopiesTheSelection) {
  Load(QStringLiteral("<p id='p'>你好 Pelquardo</p><p>第二段</p>"));
  // The page is drawn a little after it has loaded.
  ASSERT_TRUE(WaitUntil([&] { return HasInk(Grab(&view), view.rect(), Qt::black); }, kPageWaitMs));
  SaveScreenshot(Grab(&view), QStringLiteral("explorer1_page"));

  // Nothing selected: two items, copy greyed. Escape closes the menu.
  RightClickMenu(
      [](QMenu* menu) {
        EXPECT_EQ(Texts(menu), QStringList({"复制(&C)  Ctrl+C", "全选(&A)  Ctrl+A"}));
        EXPECT_FALSE(menu->actions()[0]->isEnabled());
        EXPECT_TRUE(menu->actions()[1]->isEnabled());
      },
      {Qt::Key_Escape});

  Run(
      QStringLiteral("var r = document.createRange();"
                     "r.selectNodeContents(document.getElementById('p'));"
                     "window.getSelection().addRange(r);"));
  ASSERT_TRUE(WaitUntil([&] { return view.page()->hasSelection(); }, kPageWaitMs));
  QApplication::clipboard()->clear();
  RightClickMenu(
      [](QMenu* menu) {
        EXPECT_EQ(menu->actions().size(), 2);
        EXPECT_TRUE(menu->actions()[0]->isEnabled());
        SaveScreenshot(menu->grab().toImage(), QStringLiteral("explorer1_menu"));
      },
      {Qt::Key_Down, Qt::Key_Return});
  ASSERT_TRUE(WaitUntil([] { return !QApplication::clipboard()->text().isEmpty(); }, kPageWaitMs));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("你好 Pelquardo"));

  // "全选" selects the whole page.
  const QImage before = Grab(&view);
  RightClickMenu([](QMenu*) {}, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  ASSERT_TRUE(WaitUntil([&] { return view.selectedText().contains(QStringLiteral("第二段")); },
                        kPageWaitMs));
  ASSERT_TRUE(WaitUntil([&] { return Grab(&view) != before; }, kPageWaitMs));
  SaveScreenshot(Grab(&view), QStringLiteral("explorer1_selected"));
}

TEST_F(Explorer1Test, PressesAreToldToTheOwnerAndBackspaceIsSwallowed) {
  Load(QStringLiteral("<input id='i' value='abc'>"));
  PressMouse(Surface(), QPoint(200, 150));
  ReleaseMouse(Surface(), QPoint(200, 150));
  EXPECT_EQ(m_presses, 1);
  RightClickMenu([](QMenu*) {}, {Qt::Key_Escape});
  EXPECT_EQ(m_presses, 2);
  // What the closed menu left queued (the focus back to the page) is handled before typing.
  ASSERT_TRUE(DrainPostedMessages());

  Run(
      QStringLiteral("var i = document.getElementById('i'); i.focus();"
                     "i.setSelectionRange(3, 3);"));
  auto type = [&](int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(Surface(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(Surface(), &release);
  };
  auto value = [&] { return Run(QStringLiteral("document.getElementById('i').value")).toString(); };
  type(Qt::Key_Backspace, QStringLiteral("\b"));
  type(Qt::Key_X, QStringLiteral("x"));
  // Keys reach the page in order: once "x" has arrived, the Backspace before it was dropped.
  ASSERT_TRUE(WaitUntil([&] { return value() != QStringLiteral("abc"); }, kPageWaitMs));
  EXPECT_EQ(value(), QStringLiteral("abcx"));

  view.m_bBlockBackspace = false;
  type(Qt::Key_Backspace, QStringLiteral("\b"));
  ASSERT_TRUE(WaitUntil([&] { return value() != QStringLiteral("abcx"); }, kPageWaitMs));
  EXPECT_EQ(value(), QStringLiteral("abc"));
}

// A program started while pages are shown (the program itself again, when the account
// changes) holds none of the browser's connections to its helper processes, which would
// otherwise not end with this process but with the started one.
TEST_F(Explorer1Test, AProgramStartedBesideHoldsNoneOfTheBrowsersConnections) {
  Load(QStringLiteral("<p>a page</p>"));
  const QString sleeper = QFileInfo(QStringLiteral("/bin/sleep")).canonicalFilePath();
  qint64 pid = 0;
  ASSERT_TRUE(StartDetachedProgram(sleeper, {QStringLiteral("30")}, &pid));
  EXPECT_TRUE(WaitUntil([&] {
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == sleeper;
  }));
  const std::vector<int> descriptors = SettledDescriptors(static_cast<pid_t>(pid));
  kill(static_cast<pid_t>(pid), SIGKILL);
  EXPECT_EQ(descriptors, (std::vector<int>{0, 1, 2}));
}

TEST_F(Explorer1Test, LinksOpenOnTheDesktopOnlyForAllowedSchemes) {
  RecordingOpener opener;
  Load(
      QStringLiteral("<a id='file' href='file:///etc/passwd'>file</a>"
                     "<a id='custom' href='pelquardo-run:now'>custom</a>"
                     "<a id='web' href='https://example.org/news'>web</a>"
                     "<a id='blank' target='_blank' href='https://example.org/new'>new</a>"));
  const QUrl page = view.url();
  for (const char* id : {"file", "custom", "web", "blank"})
    Run(QStringLiteral("document.getElementById('%1').click()").arg(QString::fromUtf8(id)));
  ASSERT_TRUE(WaitUntil([&] { return opener.opened.size() >= 2; }, kPageWaitMs));
  EXPECT_EQ(opener.opened, std::vector<QUrl>({QUrl(QStringLiteral("https://example.org/news")),
                                              QUrl(QStringLiteral("https://example.org/new"))}));
  EXPECT_EQ(view.url(), page);

  struct Case {
    const char* address;
    bool loads;
  } cases[] = {{"javascript:alert(1)", false},
               {"ftp://example.org/", false},
               {"pelquardo-run:now", false},
               {"about:blank", true}};
  for (const Case& c : cases)
    EXPECT_EQ(view.Navigate(QString::fromUtf8(c.address)), c.loads) << c.address;
}
