// The page view over a loaded local page: it reads the page's text and its elements by id,
// calls the page's functions with their arguments passed as strings (none while the page's
// scripts are off), empties a page's forward box, scrolls a page to its end once after the load
// it was asked for, gives the page's scroll bars the chosen skin's colours, and, while it
// reports clicks, tells its parent of every press and swallows Esc and Enter.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "BrowserControl.h"
#include "ProgramModule.h"
#include "RecordingHolder.h"
#include "ShowHtml.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

using namespace Qt::StringLiterals;

// The browser works in its own threads and processes; on a loaded machine it may take a while.
constexpr int kPageWaitMs = 30000;

// A page of the test's folder with a body, a head style and scripts of its own.
QByteArray Page(const QString& body, const QString& style = {}) {
  return "<html><head><meta charset='utf-8'><style>" + style.toUtf8() +
         "</style><script>"
         "function add(a, b) { return a + b; }"
         "function echo(a) { return a; }"
         "function delforwardcon() { document.getElementById('forward').value = ''; }"
         "function fails() { throw new Error('no'); }"
         "var keys = 0;"
         "document.addEventListener('keydown', function() { ++keys; });"
         "</script></head><body style='margin:0;font-size:16px'>" +
         body.toUtf8() + "</body></html>";
}

// The holder that also keeps the history links' requests that the view posts to it.
class LinkRecordingHolder : public CRecordingHolder {
 public:
  std::vector<std::pair<UINT, HistoryLinkRequest>> m_links;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgHistoryReply || message == kMsgHistoryDelete ||
        message == kMsgHistoryLocate) {
      if (auto request = Msg<HistoryLinkRequest>{message}.Take(lParam))
        m_links.emplace_back(message, *request);
      return 0;
    }
    return CRecordingHolder::WindowProc(message, wParam, lParam);
  }
};

class ShowHtmlTest : public ::testing::Test {
 protected:
  // The view as a child of a holder that records what it posts, with the page's own scripts
  // on or off.
  void Make(bool pageScripts) {
    // The view loads the browser module from the build's program folder, as the program does.
    ProgramModule::SetFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") + u"/Pelquardo"_qs);
    m_holder.resize(420, 300);
    m_view = std::make_unique<CShowHtml>(&m_holder, pageScripts);
    m_view->setGeometry(0, 0, 420, 300);
    ShowActive(&m_holder);
    ASSERT_NE(m_view->Browser(), nullptr);
  }
  // Navigates to the page and waits until it has loaded.
  void Load(const QByteArray& html) {
    const QString path = m_dir.filePath(QStringLiteral("page%1.html").arg(++m_pages));
    ASSERT_TRUE(WriteFileBytes(path, html));
    ASSERT_TRUE(m_view->Navigate(path));
    ASSERT_TRUE(WaitUntil(
        [&] { return m_view->HasDocument() && m_view->Browser()->Url().toLocalFile() == path; },
        kPageWaitMs));
  }
  // What the program's own script gives over the page.
  QVariant Own(const QString& script) {
    std::optional<QVariant> result;
    m_view->Browser()->RunOwnScript(script, [&](const QVariant& value) { result = value; });
    EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, kPageWaitMs)) << qPrintable(script);
    return result.value_or(QVariant());
  }
  struct Call {
    bool ran = false;
    QVariant value;
  };
  std::optional<Call> Exec(const QString& function, const QStringList& args = {}) {
    std::optional<Call> call;
    if (!m_view->ExecScript(function, args, [&](bool ran, const QVariant& value) {
          call = Call{ran, value};
        }))
      return std::nullopt;
    EXPECT_TRUE(WaitUntil([&] { return call.has_value(); }, kPageWaitMs));
    return call;
  }
  QWidget* Surface() {
    QWidget* view = m_view->Browser()->Widget();
    return view->focusProxy() ? view->focusProxy() : view;
  }

  QTemporaryDir m_dir;
  int m_pages = 0;
  LinkRecordingHolder m_holder;
  std::unique_ptr<CShowHtml> m_view;
};

TEST_F(ShowHtmlTest, APageGivesItsTextItsElementsAndItsFunctions) {
  Make(true);
  // Without a page nothing runs.
  EXPECT_FALSE(m_view->HasDocument());
  EXPECT_FALSE(m_view->GetBodyText([](const QString&) { ADD_FAILURE(); }));
  EXPECT_FALSE(m_view->GetElementById(u"a"_qs, [](std::optional<QString>) { ADD_FAILURE(); }));
  EXPECT_FALSE(m_view->ExecScript(u"add"_qs, {u"1"_qs, u"2"_qs}));
  EXPECT_FALSE(m_view->DeleteForwardContent());
  EXPECT_FALSE(m_view->InjectSkinCss());

  Load(Page(u"<p id='a'>你好 Pelquardo</p><input id='forward' value='转发的话'>"_qs));
  std::optional<QString> text;
  ASSERT_TRUE(m_view->GetBodyText([&](const QString& body) { text = body; }));
  ASSERT_TRUE(WaitUntil([&] { return text.has_value(); }, kPageWaitMs));
  EXPECT_TRUE(text->startsWith(u"你好 Pelquardo"_qs)) << text->toStdString();

  struct Lookup {
    const char* id;
    std::optional<QString> html;
  };
  const Lookup lookups[] = {{"a", u"<p id=\"a\">你好 Pelquardo</p>"_qs},
                            {"none", std::nullopt},
                            {"a'); document.body.innerHTML = ('", std::nullopt}};
  for (const Lookup& lookup : lookups) {
    SCOPED_TRACE(lookup.id);
    std::optional<std::optional<QString>> found;
    ASSERT_TRUE(m_view->GetElementById(QString::fromUtf8(lookup.id),
                                       [&](std::optional<QString> html) { found = html; }));
    ASSERT_TRUE(WaitUntil([&] { return found.has_value(); }, kPageWaitMs));
    EXPECT_EQ(*found, lookup.html);
  }

  // Arguments are strings, whatever they hold; a missing or failing function did not run.
  const std::optional<Call> sum = Exec(u"add"_qs, {u"1"_qs, u"2"_qs});
  ASSERT_TRUE(sum);
  EXPECT_TRUE(sum->ran);
  EXPECT_EQ(sum->value.toString(), u"12"_qs);
  const QString quoted = u"it's \"quoted\" \\ ');"_qs;
  const std::optional<Call> echoed = Exec(u"echo"_qs, {quoted});
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->value.toString(), quoted);
  for (const char* function : {"missing", "fails"}) {
    const std::optional<Call> call = Exec(QString::fromUtf8(function));
    ASSERT_TRUE(call) << function;
    EXPECT_FALSE(call->ran) << function;
  }
  EXPECT_FALSE(m_view->ExecScript(u"add(1,2);alert"_qs));
  EXPECT_FALSE(m_view->ExecScript(QString()));
  // The page's body was left as it was.
  EXPECT_EQ(Own(u"document.getElementById('a').textContent"_qs).toString(), u"你好 Pelquardo"_qs);

  ASSERT_TRUE(m_view->DeleteForwardContent());
  EXPECT_TRUE(WaitUntil(
      [&] { return Own(u"document.getElementById('forward').value"_qs).toString().isEmpty(); },
      kPageWaitMs));

  // A blanked view holds no page.
  m_view->NavigateBlank();
  EXPECT_FALSE(m_view->HasDocument());
  EXPECT_FALSE(m_view->GetBodyText([](const QString&) { ADD_FAILURE(); }));
}

// The history pages run no scripts of their own: their functions never run, while the view
// still reads them.
TEST_F(ShowHtmlTest, APageWithoutItsScriptsIsStillRead) {
  Make(false);
  Load(Page(u"<p id='a'>历史消息</p>"_qs));
  const std::optional<Call> sum = Exec(u"add"_qs, {u"1"_qs, u"2"_qs});
  ASSERT_TRUE(sum);
  EXPECT_FALSE(sum->ran);
  std::optional<QString> text;
  ASSERT_TRUE(m_view->GetBodyText([&](const QString& body) { text = body; }));
  ASSERT_TRUE(WaitUntil([&] { return text.has_value(); }, kPageWaitMs));
  EXPECT_EQ(text->trimmed(), u"历史消息"_qs);
}

TEST_F(ShowHtmlTest, APageScrollsToItsEndOnceAfterTheLoadItWasAskedFor) {
  Make(false);
  const QByteArray tall = Page(u"<div style='height:3000px'>top</div><p>end</p>"_qs);
  const auto scrolled = [&] { return Own(u"window.scrollY"_qs).toInt(); };
  m_view->SetScrollAfterLoad(true);
  Load(tall);
  ASSERT_TRUE(WaitUntil([&] { return scrolled() > 2000; }, kPageWaitMs));
  EXPECT_FALSE(m_view->ScrollAfterLoad());
  // The next load stays at its top.
  Load(tall);
  ProcessEvents();
  EXPECT_EQ(scrolled(), 0);
}

TEST_F(ShowHtmlTest, ThePagesScrollBarsTakeTheSkinsColours) {
  Make(false);
  Load(Page(u"<div style='height:3000px'>scroll</div>"_qs,
            u"body { color: #333333; }\nhtml { scrollbar-face-color: #000000; }"_qs));
  QWidget* view = m_view->Browser()->Widget();
  ASSERT_TRUE(
      WaitUntil([&] { return HasInk(Grab(view), QRect(0, 0, 100, 40), Qt::black); }, kPageWaitMs));
  const QImage before = Grab(view);
  ASSERT_TRUE(m_view->InjectSkinCss());
  const QString css = GetWebScrollbarCss(ChosenSkinName());
  ASSERT_TRUE(WaitUntil(
      [&] { return Own(u"document.querySelector('style').textContent"_qs).toString() == css; },
      kPageWaitMs));
  // The scroll bar's thumb at the right edge, at the top, is drawn in the skin's face colour
  // inside its shadow-coloured border; its track is white.
  const QColor face(0xd3, 0xde, 0xe4);
  const auto thumbShown = [&] {
    const QImage now = Grab(view);
    return now.pixelColor(now.width() - 9, 12) == face &&
           now.pixelColor(now.width() - 9, now.height() - 12) == QColor(Qt::white);
  };
  ASSERT_TRUE(WaitUntil(thumbShown, kPageWaitMs));
  const QImage after = Grab(view);
  SaveScreenshot(after, u"showhtml_skin_scrollbar"_qs);
  EXPECT_NE(after, before);
}

TEST_F(ShowHtmlTest, PressesTellTheParentAndEscAndEnterAreSwallowedWhileClicksAreReported) {
  Make(true);
  m_view->LayoutBrowser(true);
  Load(Page(u"<input id='i' value='abc'>"_qs));
  m_holder.Clear();
  PressMouse(Surface(), QPoint(200, 150));
  ReleaseMouse(Surface(), QPoint(200, 150));
  // A press on the view's return row, beside its button.
  PressMouse(m_view.get(), QPoint(20, 10));
  ReleaseMouse(m_view.get(), QPoint(20, 10));
  ProcessEvents();
  EXPECT_EQ(m_holder.Of(WM_CLOSE_POPUPS), (std::vector<CRecordingHolder::Posted>{
                                              {WM_CLOSE_POPUPS, 0, 0}, {WM_CLOSE_POPUPS, 0, 0}}));

  Own(u"document.getElementById('i').focus()"_qs);
  const auto type = [&](int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(Surface(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(Surface(), &release);
  };
  const auto keys = [&] {
    std::optional<QVariant> count;
    m_view->Browser()->RunPageScript(u"keys"_qs, [&](const QVariant& value) { count = value; });
    EXPECT_TRUE(WaitUntil([&] { return count.has_value(); }, kPageWaitMs));
    return count.value_or(QVariant()).toInt();
  };
  type(Qt::Key_Escape, u"\x1b"_qs);
  type(Qt::Key_Return, u"\r"_qs);
  type(Qt::Key_X, u"x"_qs);
  // Keys reach the page in order: once "x" has arrived, Esc and Enter before it were dropped.
  ASSERT_TRUE(WaitUntil([&] { return keys() > 0; }, kPageWaitMs));
  EXPECT_EQ(keys(), 1);

  m_view->SetReportClicks(false);
  m_holder.Clear();
  type(Qt::Key_Return, u"\r"_qs);
  ASSERT_TRUE(WaitUntil([&] { return keys() == 2; }, kPageWaitMs));
  PressMouse(Surface(), QPoint(200, 150));
  ReleaseMouse(Surface(), QPoint(200, 150));
  ProcessEvents();
  EXPECT_TRUE(m_holder.Of(WM_CLOSE_POPUPS).empty());
}

// The browser knows the history pages' scheme: a click on one of their links reaches the view
// (an address of a scheme the browser does not know is refused before it could) and is posted
// as its request, and the page stays.
TEST_F(ShowHtmlTest, AClickOnAHistoryLinkReachesTheViewAsItsRequest) {
  Make(false);
  Load(
      Page(u"<a href='pqhistory://reply?kind=1&msg=5&chat=9'"
           " style='display:block;height:60px'>回复</a>"_qs));
  const QUrl page = m_view->Browser()->Url();
  PressMouse(Surface(), QPoint(20, 20));
  ReleaseMouse(Surface(), QPoint(20, 20));
  ASSERT_TRUE(WaitUntil([&] { return !m_holder.m_links.empty(); }, kPageWaitMs));
  ASSERT_EQ(m_holder.m_links.size(), 1u);
  EXPECT_EQ(m_holder.m_links[0].first, UINT(kMsgHistoryReply));
  EXPECT_EQ(m_holder.m_links[0].second, (HistoryLinkRequest{1, 5, 9}));
  EXPECT_EQ(m_view->Browser()->Url(), page);
}

}  // namespace
