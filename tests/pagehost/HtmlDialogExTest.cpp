// The feed pages' host over a loaded page of the program, with the real browser module: clicks
// on page elements report the item around them, command addresses are taken before the browser
// would go there and posted as records, page operations asked for before the load run in order
// once it is done, and highlights wrap their matches.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "AppPaths.h"
#include "BrowserControl.h"
#include "ExDialog.h"
#include "FeedCalls.h"
#include "FeedPageState.h"
#include "FeedRequests.h"
#include "HtmlDialogEx.h"
#include "PostedPayload.h"
#include "ProgramModule.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

// Clicks as the failures show them.
void PrintTo(const FeedClick& click, std::ostream* out) {
  *out << '(' << click.elementId.toStdString() << ", " << click.containerId.toStdString() << ')';
}

namespace {

using namespace Qt::StringLiterals;

constexpr int kPageWaitMs = 30000;

// The window the host posts to: keeps each message with the record it carried.
class RecordingTarget : public CExDialog {
 public:
  struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    PostedPayload payload;
  };
  std::vector<Posted> m_posted;

  const Posted* First(UINT message) const {
    for (const Posted& p : m_posted)
      if (p.message == message) return &p;
    return nullptr;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_USER + 2100 && message <= WM_USER + 2140) {
      const bool record = message == kMsgFeedClick || message == kMsgFeedListQuery ||
                          (message == kMsgFeedComments && (wParam == 1 || wParam == 2));
      m_posted.push_back({message, wParam, record ? 0 : lParam,
                          record && lParam ? std::move(*reinterpret_cast<PostedPayload*>(lParam))
                                           : PostedPayload()});
      return 0;
    }
    return CExDialog::WindowProc(message, wParam, lParam);
  }
};

class HtmlDialogExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramModule::SetFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") + u"/Pelquardo"_qs);
    // The pages lie in the program folder, the only place the host's pages may read from.
    AppPaths::SetProgramFolder(m_dir.path());
    m_owner.resize(400, 300);
    m_host = std::make_unique<CHtmlDialogEx>(&m_owner, m_target.GetSafeHwnd());
    m_host->setGeometry(0, 0, 400, 300);
    ShowActive(&m_owner);
    ASSERT_NE(m_host->Browser(), nullptr);
  }
  QString Write(const QString& name, const QByteArray& body) {
    const QString path = m_dir.filePath(name);
    EXPECT_TRUE(WriteFileBytes(
        path,
        "<html><head><meta charset='utf-8'><style>html { }</style><script>"
        "function count(tag) { return document.getElementsByTagName(tag).length; }"
        "function go(a) { location.href = a; }"
        "var keys = [];"
        "document.addEventListener('keydown', function(e) { keys.push(e.keyCode); });"
        "</script></head><body style='margin:0'>" +
            body + "</body></html>"));
    return path;
  }
  void Load(const QString& path) {
    ASSERT_TRUE(m_host->Navigate(path));
    ASSERT_TRUE(WaitUntil([&] { return m_host->HasDocument(); }, kPageWaitMs));
  }
  QVariant Own(const QString& script) {
    std::optional<QVariant> result;
    m_host->Browser()->RunOwnScript(script, [&](const QVariant& value) { result = value; });
    EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, kPageWaitMs)) << qPrintable(script);
    return result.value_or(QVariant());
  }
  QWidget* Surface() {
    QWidget* view = m_host->Browser()->Widget();
    return view->focusProxy() ? view->focusProxy() : view;
  }
  // A real click at the middle of the element with the id (the first of them).
  void ClickOn(const QString& selector) {
    const QVariantList box =
        Own(u"(function() { var r = document.querySelector(%1).getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()"_qs.arg(
                QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson()) + u"[0]"_qs))
            .toList();
    ASSERT_EQ(box.size(), 2);
    const QPoint at(box[0].toInt(), box[1].toInt());
    PressMouse(Surface(), at);
    ReleaseMouse(Surface(), at);
  }
  std::optional<FeedClick> NextClick() {
    const size_t before = m_clicksSeen;
    if (!WaitUntil([&] { return Clicks().size() > before; }, kPageWaitMs)) return std::nullopt;
    ++m_clicksSeen;
    return Clicks()[before];
  }
  std::vector<FeedClick> Clicks() {
    std::vector<FeedClick> clicks;
    for (RecordingTarget::Posted& p : m_target.m_posted)
      if (p.message == kMsgFeedClick) {
        if (auto click = p.payload.Take<FeedClick>()) m_clicks.push_back(*click);
      }
    return m_clicks;
  }

  QTemporaryDir m_dir;
  RecordingTarget m_target;
  RecordingTarget m_owner;
  std::unique_ptr<CHtmlDialogEx> m_host;
  std::vector<FeedClick> m_clicks;
  size_t m_clicksSeen = 0;
};

TEST(HtmlDialogExRules, ClicksKeysAndTheirExceptions) {
  struct Case {
    int pageKind;
    QString id, container, sid;
    std::optional<FeedClick> expected;
  };
  const std::vector<Case> cases = {
      {0, u"forward"_qs, u"123"_qs, {}, FeedClick{u"forward"_qs, u"123"_qs}},
      {1, u"answer"_qs, u"releate_1"_qs, u"5_7"_qs, FeedClick{u"answer"_qs, u"5_7"_qs}},
      {1, u"look"_qs, u"releate_1"_qs, {}, FeedClick{u"look"_qs, u"releate_1"_qs}},
      {0, u"answer"_qs, u"releate_1"_qs, u"5_7"_qs, FeedClick{u"answer"_qs, u"releate_1"_qs}},
      {1, u"name"_qs, u"releate_1"_qs, u"5_7"_qs, FeedClick{u"name"_qs, u"releate_1"_qs}},
      {0, u"express"_qs, u"123"_qs, {}, std::nullopt},
      {0, {}, u"123"_qs, {}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CHtmlDialogEx::ReadClick(c.pageKind, c.id, c.container, c.sid), c.expected)
        << qPrintable(c.id);

  EXPECT_TRUE(CHtmlDialogEx::SwallowsKey(Qt::Key_A, Qt::ControlModifier));
  EXPECT_TRUE(CHtmlDialogEx::SwallowsKey(Qt::Key_R, Qt::ControlModifier));
  EXPECT_FALSE(CHtmlDialogEx::SwallowsKey(Qt::Key_C, Qt::ControlModifier));
  EXPECT_FALSE(CHtmlDialogEx::SwallowsKey(Qt::Key_V, Qt::ControlModifier));
  EXPECT_FALSE(CHtmlDialogEx::SwallowsKey(Qt::Key_Z, Qt::ControlModifier));
  EXPECT_TRUE(CHtmlDialogEx::SwallowsKey(Qt::Key_F5, Qt::NoModifier));
  EXPECT_TRUE(CHtmlDialogEx::SwallowsKey(Qt::Key_Escape, Qt::NoModifier));
  EXPECT_TRUE(CHtmlDialogEx::SwallowsKey(Qt::Key_Return, Qt::NoModifier));
  EXPECT_FALSE(CHtmlDialogEx::SwallowsKey(Qt::Key_A, Qt::NoModifier));
}

TEST_F(HtmlDialogExTest, ClicksOnTheItemButtonsReportTheItemAroundThem) {
  m_host->SetPageKind(CHtmlDialogEx::kRelatedPage);
  Load(Write(u"clicks.html"_qs,
             "<table id='123'><tr><td><a id='forward' href='#' onclick='return false'>"
             "<img id='forward' style='display:block;width:60px;height:30px;background:#888'>"
             "</a></td></tr></table>"
             "<table id='releate_1' SID_VALUE='5_7'><tr><td>"
             "<span id='answer' style='display:block;width:60px;height:30px'>a</span>"
             "</td></tr></table>"
             "<div id='outer'><span class='noid' style='display:block;height:30px'>x</span>"
             "<span id='express' style='display:block;height:30px'>e</span></div>"
             "<div id='last'><span id='plain' style='display:block;height:30px'>p</span></div>"));
  // The bridge comes up with the page; a click before it would be lost, so wait for it.
  ASSERT_TRUE(WaitUntil([&] { return Own(u"typeof QWebChannel"_qs).toString() == u"function"_qs; },
                        kPageWaitMs));
  ClickOn(u"img#forward"_qs);
  EXPECT_EQ(NextClick(), (FeedClick{u"forward"_qs, u"123"_qs}));
  ClickOn(u"#answer"_qs);
  EXPECT_EQ(NextClick(), (FeedClick{u"answer"_qs, u"5_7"_qs}));
  // Neither an element without an id nor "express" is told; the click after them is the next.
  ClickOn(u".noid"_qs);
  ClickOn(u"#express"_qs);
  ClickOn(u"#plain"_qs);
  EXPECT_EQ(NextClick(), (FeedClick{u"plain"_qs, u"last"_qs}));
  EXPECT_EQ(Clicks().size(), 3u);
}

TEST_F(HtmlDialogExTest, ACommandAddressIsTakenAndPostedAsItsRecord) {
  FeedPages().homeShown = 40;
  Load(Write(u"commands.html"_qs, "<p id='p'>page</p>"));
  const QString page = m_host->Browser()->Url().toString();
  // The browser ends each refused address as a failed load of the page, which must stay usable.
  QSignalSpy loads(m_host->Browser()->Widget(), SIGNAL(loadFinished(bool)));
  m_host->CallScriptFunction(u"go"_qs, {u"pqfeed://page?navigatetype=1&pagetype=1&LoadMore"_qs});
  ASSERT_TRUE(WaitUntil([&] { return m_target.First(kMsgFeedListQuery) != nullptr; }, kPageWaitMs));
  ASSERT_TRUE(WaitUntil([&] { return !loads.isEmpty(); }, kPageWaitMs));
  EXPECT_TRUE(m_host->HasDocument());
  auto& posted = const_cast<RecordingTarget::Posted&>(*m_target.First(kMsgFeedListQuery));
  const std::unique_ptr<FeedPageRequest> request = posted.payload.Take<FeedPageRequest>();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->kind, 1);
  EXPECT_EQ(request->start, 20);
  EXPECT_EQ(request->count, 40);
  EXPECT_EQ(request->reserved, 0);

  // A comment with a percent-encoded text, read whole.
  m_host->CallScriptFunction(
      u"go"_qs,
      {u"pqfeed://page?navigatetype=1&pagetype=3&subtype=3&dongtaiid=12&text=hello%20world"_qs});
  ASSERT_TRUE(WaitUntil([&] { return m_target.First(kMsgFeedComments) != nullptr; }, kPageWaitMs));
  auto& comment = const_cast<RecordingTarget::Posted&>(*m_target.First(kMsgFeedComments));
  EXPECT_EQ(comment.wParam, WPARAM(kFeedActionComment));
  const std::unique_ptr<FeedCommentRequest> text = comment.payload.Take<FeedCommentRequest>();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->feedSid, 12);
  EXPECT_EQ(text->content, u"hello world"_qs);
  // The page never went anywhere and is still there.
  EXPECT_EQ(m_host->Browser()->Url().toString(), page);
  EXPECT_EQ(Own(u"document.getElementById('p').textContent"_qs).toString(), u"page"_qs);
}

TEST_F(HtmlDialogExTest, OperationsAskedBeforeTheLoadRunInOrderAfterIt) {
  const QString path =
      Write(u"ops.html"_qs, "<div id='main'></div><div id='d'>x</div><div id='d'>y</div>");
  ASSERT_TRUE(m_host->Navigate(path));
  std::vector<bool> found;
  for (int i = 0; i < 3; ++i)
    m_host->InsertAdjacentHtml(u"main"_qs, u"<p id='r%1'>%1</p>"_qs.arg(i),
                               [&](bool ok) { found.push_back(ok); });
  // An id of two elements names none.
  m_host->SetInnerHtml({}, u"d"_qs, u"z"_qs, [&](bool ok) { found.push_back(ok); });
  std::optional<int> rows;
  m_host->CallScriptFunction(u"count"_qs, {u"p"_qs}, [&](bool ran, const QVariant& value) {
    if (ran) rows = value.toInt();
  });
  EXPECT_FALSE(rows.has_value());
  ASSERT_TRUE(WaitUntil([&] { return rows.has_value(); }, kPageWaitMs));
  EXPECT_EQ(*rows, 3);
  EXPECT_EQ(found, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(Own(u"document.getElementById('main').innerText.replace(/\\s/g, '')"_qs).toString(),
            u"012"_qs);

  // A row removed inside its container; an empty id names no row.
  std::vector<bool> removed;
  m_host->RemoveElement(u"main"_qs, u"r1"_qs, [&](bool ok) { removed.push_back(ok); });
  m_host->RemoveElement(u"main"_qs, {}, [&](bool ok) { removed.push_back(ok); });
  ASSERT_TRUE(WaitUntil([&] { return removed.size() == 2; }, kPageWaitMs));
  EXPECT_EQ(removed, (std::vector<bool>{true, false}));
  EXPECT_EQ(Own(u"document.getElementById('main').innerText.replace(/\\s/g, '')"_qs).toString(),
            u"02"_qs);
  // A body with rows is not empty: nothing is posted before the call after it has answered.
  m_host->CheckBodyEmpty();
  bool answered = false;
  m_host->CallScriptFunction(u"count"_qs, {u"p"_qs},
                             [&](bool, const QVariant&) { answered = true; });
  ASSERT_TRUE(WaitUntil([&] { return answered; }, kPageWaitMs));
  ProcessEvents();
  EXPECT_EQ(m_target.First(kMsgFeedQueryStart), nullptr);
  m_host->ClearBody();
  m_host->CheckBodyEmpty();
  ASSERT_TRUE(
      WaitUntil([&] { return m_target.First(kMsgFeedQueryStart) != nullptr; }, kPageWaitMs));
}

// What waited for the load reaches the page at once: the page's own observer of its list sees
// all the insertions in one change (before, one script ran for each, and the page was changed,
// laid out and answered once for every item), and each operation still gives its own result.
TEST_F(HtmlDialogExTest, OperationsAskedBeforeTheLoadReachThePageTogether) {
  const QString path = Write(u"together.html"_qs,
                             "<div id='main'></div><script>var changes = 0;"
                             "new MutationObserver(function() { ++changes; })"
                             ".observe(document.getElementById('main'), {childList: true});"
                             "function seen() { return changes; }</script>");
  ASSERT_TRUE(m_host->Navigate(path));
  std::vector<bool> found;
  const auto note = [&](bool ok) { found.push_back(ok); };
  for (int i = 0; i < 3; ++i)
    m_host->InsertAdjacentHtml(u"main"_qs, u"<p id='r%1'>%1</p>"_qs.arg(i), note);
  m_host->SetInnerHtml({}, u"missing"_qs, u"z"_qs, note);
  for (int i = 3; i < 6; ++i)
    m_host->InsertAdjacentHtml(u"main"_qs, u"<p id='r%1'>%1</p>"_qs.arg(i), note);
  std::optional<int> changes;
  m_host->CallScriptFunction(u"seen"_qs, {}, [&](bool ran, const QVariant& value) {
    if (ran) changes = value.toInt();
  });
  ASSERT_TRUE(WaitUntil([&] { return changes.has_value(); }, kPageWaitMs));
  EXPECT_EQ(found, (std::vector<bool>{true, true, true, false, true, true, true}));
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(Own(u"document.getElementById('main').innerText.replace(/\\s/g, '')"_qs).toString(),
            u"012345"_qs);
}

// A host that has not shown makes no browser control (the main window's feed tabs are made at
// sign-in and may never be opened): the page it was asked for and the operations after it wait
// until it first shows, then run in order.
TEST_F(HtmlDialogExTest, AHostMakesItsBrowserWhenFirstShownAndThenRunsWhatWaited) {
  QWidget owner;
  owner.resize(400, 300);
  CHtmlDialogEx hidden(&owner, m_target.GetSafeHwnd());
  hidden.setGeometry(0, 0, 400, 300);
  const QString path = Write(u"later.html"_qs, "<div id='main'></div>");
  ASSERT_TRUE(hidden.Navigate(path));
  std::vector<bool> found;
  hidden.InsertAdjacentHtml(u"main"_qs, u"<p>1</p>"_qs, [&](bool ok) { found.push_back(ok); });
  std::optional<int> rows;
  hidden.CallScriptFunction(u"count"_qs, {u"p"_qs}, [&](bool ran, const QVariant& value) {
    if (ran) rows = value.toInt();
  });
  ProcessEvents();
  EXPECT_EQ(hidden.Browser(), nullptr);
  EXPECT_FALSE(hidden.HasDocument());
  EXPECT_TRUE(found.empty());

  ShowActive(&owner);
  ASSERT_NE(hidden.Browser(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return rows.has_value(); }, kPageWaitMs));
  EXPECT_EQ(found, (std::vector<bool>{true}));
  EXPECT_EQ(*rows, 1);
  EXPECT_EQ(hidden.Browser()->Url(), QUrl::fromLocalFile(path));
  EXPECT_EQ(hidden.Browser()->Widget()->geometry(), QRect(0, 0, 400, 300));
  EXPECT_TRUE(hidden.Browser()->Widget()->isVisible());
}

TEST_F(HtmlDialogExTest, AHighlightWrapsEveryMatchAndNothingElse) {
  Load(Write(u"words.html"_qs, "<p>Alpha beta ALPHA</p><p>gamma <b>alphabet</b></p>"));
  std::optional<int> count;
  m_host->Highlight(u"alpha"_qs, [&](int n) { count = n; });
  ASSERT_TRUE(WaitUntil([&] { return count.has_value(); }, kPageWaitMs));
  EXPECT_EQ(*count, 3);
  EXPECT_EQ(Own(u"Array.from(document.querySelectorAll('font')).map(function(f) {"
                " return f.textContent; }).join(',')"_qs)
                .toString(),
            u"Alpha,ALPHA,alpha"_qs);
  EXPECT_EQ(Own(u"document.body.innerText.replace(/\\s+/g, ' ').trim()"_qs).toString(),
            u"Alpha beta ALPHA gamma alphabet"_qs);
}

TEST_F(HtmlDialogExTest, OnlyCopyPasteAndUndoOfTheCtrlKeysReachThePageAndEnterAsksTheOwner) {
  m_host->SetKeyKind(CHtmlDialogEx::kPersonalPage);
  Load(Write(u"keys.html"_qs, "<input id='i' value='abc'>"));
  // A click into the field gives the page the focus, as the user's would.
  ClickOn(u"#i"_qs);
  const auto type = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(Surface(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(Surface(), &release);
  };
  type(Qt::Key_A, Qt::ControlModifier, u"\x01"_qs);
  type(Qt::Key_F5, Qt::NoModifier, {});
  type(Qt::Key_Escape, Qt::NoModifier, u"\x1b"_qs);
  type(Qt::Key_Return, Qt::NoModifier, u"\r"_qs);
  type(Qt::Key_C, Qt::ControlModifier, u"\x03"_qs);
  type(Qt::Key_X, Qt::NoModifier, u"x"_qs);
  // Keys reach the page in order: once "x" has arrived, the ones swallowed before it are gone.
  QString keys;
  ASSERT_TRUE(WaitUntil(
      [&] {
        std::optional<QVariant> page;
        m_host->Browser()->RunPageScript(u"keys.join(',')"_qs,
                                         [&](const QVariant& v) { page = v; });
        if (!WaitUntil([&] { return page.has_value(); }, kPageWaitMs)) return false;
        keys = page->toString();
        return keys.endsWith(u"88"_qs);
      },
      kPageWaitMs))
      << qPrintable(keys);
  EXPECT_EQ(keys, u"67,88"_qs);  // C and X
  // Enter on the personal page asked its window to search, once.
  int searches = 0;
  for (const RecordingTarget::Posted& p : m_owner.m_posted)
    if (p.message == kMsgFeedPersonalSearch.id && p.wParam == 2) ++searches;
  EXPECT_EQ(searches, 1);
}

TEST_F(HtmlDialogExTest, TheFirstLoadOfTheHomePageIsToldOnce) {
  m_host->SetPageKind(CHtmlDialogEx::kHomePage);
  const QString path = Write(u"home.html"_qs, "<p>home</p>");
  Load(path);
  Load(path);
  int told = 0;
  for (const RecordingTarget::Posted& p : m_target.m_posted)
    if (p.message == kMsgFeedHomeLoaded) ++told;
  EXPECT_EQ(told, 1);
  EXPECT_EQ(m_host->PageKindNow(), CHtmlDialogEx::kNoPage);
}

// A page of the program reads pictures of its folders, never a file elsewhere.
TEST_F(HtmlDialogExTest, APageLoadsNoFileOutsideTheProgramsFolders) {
  QTemporaryDir elsewhere;
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(m_dir.filePath(u"in.png"_qs)));
  ASSERT_TRUE(picture.save(elsewhere.filePath(u"out.png"_qs)));
  Load(Write(u"pictures.html"_qs,
             "<img id='in' src='" + QUrl::fromLocalFile(m_dir.filePath(u"in.png"_qs)).toEncoded() +
                 "'><img id='out' src='" +
                 QUrl::fromLocalFile(elsewhere.filePath(u"out.png"_qs)).toEncoded() + "'>"));
  const QString state =
      u"['in', 'out'].map(function(id) { var e = document.getElementById(id);"
      " return e.complete ? String(e.naturalWidth) : 'loading'; }).join(',')"_qs;
  QString widths;
  ASSERT_TRUE(WaitUntil(
      [&] {
        widths = Own(state).toString();
        return !widths.contains(u"loading"_qs);
      },
      kPageWaitMs));
  EXPECT_EQ(widths, u"8,0"_qs);
}

// Right presses never reach the page and open no menu; the left press after them does.
TEST_F(HtmlDialogExTest, RightPressesNeverReachThePage) {
  Load(Write(u"right.html"_qs,
             "<div style='height:200px'>x</div><script>var presses = [];"
             "document.addEventListener('mousedown', function(e) { presses.push(e.button); });"
             "document.addEventListener('contextmenu', function() { presses.push('menu'); });"
             "</script>"));
  const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPoint at(50, 50);
    QMouseEvent event(type, at, Surface()->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(Surface(), &event);
  };
  send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
  send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
  send(QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(50, 50),
                         Surface()->mapToGlobal(QPoint(50, 50)));
  QApplication::sendEvent(Surface(), &menu);
  send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
  QString presses;
  ASSERT_TRUE(WaitUntil(
      [&] {
        std::optional<QVariant> page;
        m_host->Browser()->RunPageScript(u"presses.join(',')"_qs,
                                         [&](const QVariant& v) { page = v; });
        if (!WaitUntil([&] { return page.has_value(); }, kPageWaitMs)) return false;
        presses = page->toString();
        return !presses.isEmpty();
      },
      kPageWaitMs));
  EXPECT_EQ(presses, u"0"_qs);  // the left button alone
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

}  // namespace
