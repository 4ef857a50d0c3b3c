// The detail and personal page windows over the real browser module and the shipped pages: the
// detail window renders an item with its counts and swaps its like link, comment count and
// forward count in place from the answers; the personal page lists a colleague's items, asks
// before deleting one, searches with the page's text and hides on Escape and its close button.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include <optional>

#include "AppPaths.h"
#include "BrowserControl.h"
#include "ColMainDlg.h"
#include "DongTaiShowDlg.h"
#include "ExDialog.h"
#include "FeedCalls.h"
#include "FeedLinks.h"
#include "FeedMessages.h"
#include "FeedPageState.h"
#include "FeedPictureWindows.h"
#include "FeedStore.h"
#include "FeedTestPeople.h"
#include "GeneratedSkin.h"
#include "HtmlDialogEx.h"
#include "PostedPayload.h"
#include "ProgramModule.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageWaitMs = 30000;
constexpr std::int32_t kOwnId = 1001;
constexpr std::int32_t kColleague = 2002;

FeedItem Item(std::int32_t sid, const QString& content, std::int32_t time) {
  FeedItem item;
  item.sid = sid;
  item.contactid = kColleague;
  item.content = content;
  item.issue_time = time;
  return item;
}

FeedComment Comment(std::int32_t sid, std::int32_t item, std::int32_t type, const QString& text) {
  FeedComment comment;
  comment.sid = sid;
  comment.dongtai_sid = item;
  comment.contactid = kColleague;
  comment.type = type;
  comment.content = text;
  comment.comment_time = 1'781'860'100 + sid;
  return comment;
}

class FeedWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString program = qEnvironmentVariable("PQ_TEST_BINARY_DIR") + u"/Pelquardo"_s;
    ProgramModule::SetFolder(program);
    AppPaths::SetProgramFolder(program);
    ASSERT_TRUE(m_account.Ready());
    m_people.Add(kOwnId, u"我"_s);
    m_people.Add(kColleague, u"李 明"_s, 3);
    m_context.ownId = kOwnId;
    m_context.now = [] { return std::int64_t{1'781'870'400}; };
    m_context.queueDownload = [](std::uint32_t, std::uint32_t) {};
    FeedPages() = FeedPageState();
  }

  std::unique_ptr<CColMainDlg> Window(int mode) {
    CColMainDlg::Host host;
    host.ask = [this](QWidget*, const QString& text) {
      m_asked << text;
      return m_answer;
    };
    host.requestDelete = [this](std::int32_t sid) { m_deletes.push_back(sid); };
    host.requestPage = [this](const FeedPageRequest& request) { m_pages.push_back(request); };
    auto window = std::make_unique<CColMainDlg>(
        mode, m_target.GetSafeHwnd(), m_context, [] { return 0; }, std::move(host));
    window->Create();
    window->hide();
    return window;
  }
  static QVariant Own(CColMainDlg& window, const QString& script) {
    std::optional<QVariant> result;
    window.View().PageHost().Browser()->RunOwnScript(
        script, [&](const QVariant& value) { result = value; });
    EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, kPageWaitMs)) << qPrintable(script);
    return result.value_or(QVariant());
  }
  // The outer HTML of the page's element, or "" without one.
  static QString Element(CColMainDlg& window, const QString& id) {
    return Own(window,
               u"(function(){var e=document.getElementById('%1');"
               "return e?e.outerHTML:'';})()"_s.arg(id))
        .toString();
  }
  static bool WaitForElement(CColMainDlg& window, const QString& id, const QString& holding) {
    return WaitUntil(
        [&] {
          if (!window.View().PageHost().HasDocument()) return false;
          const QString html = Element(window, id);
          return !html.isEmpty() && html.contains(holding);
        },
        kPageWaitMs);
  }
  static void Deliver(CColMainDlg& window, UINT message, WPARAM wParam, LPARAM lParam) {
    ::SendMessage(window.GetSafeHwnd(), message, wParam, lParam);
  }

  // The browser draws the page's pictures in a later frame: the window once the avatar at the
  // top left of the page is drawn.
  static QImage ShotWithPage(CColMainDlg& window) {
    QImage shot;
    EXPECT_TRUE(WaitUntil(
        [&] {
          // The page is drawn by the browser's own widget: its grab goes over the window's.
          shot = Grab(&window);
          QPainter painter(&shot);
          painter.drawImage(window.View().pos(), window.View().grab().toImage());
          painter.end();
          int drawn = 0;
          for (int y = 42 + 8; y < 42 + 44; ++y)
            for (int x = 5; x < 45; ++x)
              if (shot.pixelColor(x, y) != QColor(Qt::white)) ++drawn;
          return drawn > 200;
        },
        kPageWaitMs));
    return shot;
  }

  const GeneratedSkin m_skin;
  SignedInAccount m_account;
  FeedTestPeople m_people;
  FeedPageContext m_context;
  CExDialog m_target;
  int m_answer = 1;
  QStringList m_asked;
  std::vector<std::int32_t> m_deletes;
  std::vector<FeedPageRequest> m_pages;
};

TEST_F(FeedWindowsTest, TheDetailWindowShowsAnItemAndItsAnswersChangeThePageInPlace) {
  SaveFeed({Item(11, u"详细 内容 with blanks"_s, 1'781'860'000)});
  SaveFeedComments({Comment(31, 11, 0, u"第一条 评论"_s), Comment(32, 11, 0, u"第二条"_s),
                    Comment(33, 11, 1, QString()), Comment(34, 11, 1, QString())});
  auto window = Window(CColMainDlg::kDetailMode);
  EXPECT_EQ(window->windowTitle(), u"动态详情"_s);
  EXPECT_TRUE(window->RecentAt().empty());
  window->ShowFeedItem(u"11"_s, 0, 0);
  EXPECT_EQ(window->windowTitle(), u"动态正文"_s);
  EXPECT_EQ(window->ElementAt(CColMainDlg::kTitle).m_strText, u"动态正文"_s);
  EXPECT_EQ(window->View().CurrentItemSid(), 11);
  EXPECT_EQ(window->View().PageMode(), 1);  // mode 0 reads as 1
  ShowActive(window.get());
  ASSERT_TRUE(WaitForElement(*window, u"zan"_s, u"z_01.gif"_s));
  EXPECT_TRUE(Own(*window, u"document.body.innerText"_s)
                  .toString()
                  .replace(QChar(0xA0), u' ')
                  .contains(u"详细 内容 with blanks"_s));

  // A like confirmed with sid 35: three likes now, the link withdraws like 35.
  SaveFeedComments({Comment(31, 11, 0, u"第一条 评论"_s), Comment(32, 11, 0, u"第二条"_s),
                    Comment(33, 11, 1, QString()), Comment(34, 11, 1, QString()),
                    Comment(35, 11, 1, QString())});
  PostedPayload like(std::make_unique<FeedLikeLink>(FeedLikeLink{35, 11}));
  Deliver(*window, kMsgFeedDetailChanged, 30019, reinterpret_cast<LPARAM>(&like));
  ASSERT_TRUE(WaitForElement(*window, u"zan_hui"_s, u"name=\"35\""_s));
  EXPECT_TRUE(Element(*window, u"zan_hui"_s).contains(u"z_01-hui.gif"_s));
  EXPECT_TRUE(Element(*window, u"zan_hui"_s).endsWith(u"\"16\">3</a>"_s));
  EXPECT_TRUE(Element(*window, u"zan"_s).isEmpty());
  const QImage detail = ShotWithPage(*window);
  SaveScreenshot(detail, u"feed_detail_window"_s);
  // The skin's frame: its title band is not the page's white.
  EXPECT_NE(detail.pixelColor(300, 10), QColor(Qt::white));

  // Every like withdrawn: the plain link without a number.
  SaveFeedComments({Comment(31, 11, 0, u"第一条 评论"_s), Comment(32, 11, 0, u"第二条"_s)});
  Deliver(*window, kMsgFeedDetailChanged, 30020, 11);
  ASSERT_TRUE(WaitForElement(*window, u"zan"_s, u"z_01.gif"_s));
  EXPECT_TRUE(Element(*window, u"zan"_s).endsWith(u"\"16\"></a>"_s))
      << qPrintable(Element(*window, u"zan"_s));

  // A deleted comment leaves the page and the comment count follows the store, where the
  // deleted one stays with state 1.
  FeedComment deleted = Comment(32, 11, 0, u"第二条"_s);
  deleted.state = 1;
  SaveFeedComments({Comment(31, 11, 0, u"第一条 评论"_s), deleted});
  ASSERT_FALSE(Element(*window, u"comment_32"_s).isEmpty());
  Deliver(*window, kMsgFeedDetailChanged, 30033, 32);
  ASSERT_TRUE(WaitUntil([&] { return Element(*window, u"comment_32"_s).isEmpty(); }, kPageWaitMs));
  EXPECT_FALSE(Element(*window, u"comment_31"_s).isEmpty());
  ASSERT_TRUE(WaitForElement(*window, u"discuss"_s, u"pl_01.gif"_s));
  EXPECT_TRUE(Element(*window, u"discuss"_s).endsWith(u"\"16\">1</a>"_s))
      << qPrintable(Element(*window, u"discuss"_s));

  // A forward published: the forward count of the store, one.
  FeedItem forward = Item(12, u"转发"_s, 1'781'860'500);
  forward.source_sid = 11;
  forward.source_contactid = kColleague;
  SaveFeed({forward});
  Deliver(*window, kMsgFeedDetailChanged, 30034, 11);
  ASSERT_TRUE(WaitForElement(*window, u"transmit"_s, u"zf_01.gif"_s));
  EXPECT_TRUE(WaitUntil([&] { return Element(*window, u"transmit"_s).endsWith(u"\"16\">1</a>"_s); },
                        kPageWaitMs))
      << qPrintable(Element(*window, u"transmit"_s));

  // An answer for an element the page lacks changes nothing, and its record is freed.
  PostedPayload stray(std::make_unique<FeedLikeLink>(FeedLikeLink{36, 11}));
  Deliver(*window, kMsgFeedDetailChanged, 30019, reinterpret_cast<LPARAM>(&stray));
  EXPECT_FALSE(stray.Take<FeedLikeLink>());

  // Escape and the close button hide the window; it stays for the next item.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &escape);
  EXPECT_TRUE(window->isHidden());
  window->Present();
  EXPECT_TRUE(window->isVisible());
  window->OnControlClick(CColMainDlg::kClose);
  EXPECT_TRUE(window->isHidden());
}

// The detail page is rendered a moment after it is asked for, so that the window shows first
// with its notice; the requests that come within that moment are rendered once, the last of
// them. The page of a comment answer is rendered at once and takes the place of a request.
TEST_F(FeedWindowsTest, DetailRequestsWithinTheDelayAreRenderedOnceTheLastOfThem) {
  SaveFeed({Item(11, u"第一条 内容"_s, 1'781'860'000), Item(12, u"第二条 内容"_s, 1'781'861'000)});
  auto window = Window(CColMainDlg::kDetailMode);
  CDongTaiShowDlg& view = window->View();
  window->ShowFeedItem(u"11"_s, 0, 0);
  window->ShowFeedItem(u"12"_s, 2, 0);
  window->ShowFeedItem(u"11"_s, 3, 0);
  ShowActive(window.get());
  EXPECT_TRUE(view.PagePending());
  EXPECT_TRUE(view.PageHost().isHidden());
  EXPECT_EQ(view.Notice(), u"页面加载中..."_s);
  EXPECT_EQ(view.PageRenders(), 0);
  ASSERT_TRUE(WaitUntil([&] { return !view.PagePending(); }));
  EXPECT_EQ(view.PageRenders(), 1);
  EXPECT_EQ(view.CurrentItemSid(), 11);
  EXPECT_EQ(view.PageMode(), 3);
  EXPECT_FALSE(view.PageHost().isHidden());
  ASSERT_TRUE(WaitForElement(*window, u"zan"_s, u"z_01.gif"_s));
  QString text = Own(*window, u"document.body.innerText"_s).toString();
  EXPECT_TRUE(text.contains(u"第一条"_s));
  EXPECT_FALSE(text.contains(u"第二条"_s));

  window->ShowFeedItem(u"12"_s, 0, 0);
  EXPECT_TRUE(view.PagePending());
  EXPECT_TRUE(view.ShowFeedPage(12, 0, 1));
  EXPECT_FALSE(view.PagePending());
  EXPECT_EQ(view.PageRenders(), 2);
  ASSERT_TRUE(WaitUntil(
      [&] {
        return view.PageHost().HasDocument() &&
               Own(*window, u"document.body.innerText"_s).toString().contains(u"第二条"_s);
      },
      kPageWaitMs));
}

TEST_F(FeedWindowsTest, AnItemThatIsNotStoredLeavesTheDetailNotice) {
  auto window = Window(CColMainDlg::kDetailMode);
  window->ShowFeedItem(u"404"_s, 1, 0);
  ASSERT_TRUE(WaitUntil([&] { return !window->View().PagePending(); }));
  EXPECT_TRUE(window->View().PageHost().isHidden());
  EXPECT_EQ(window->View().Notice(), u"暂无动态"_s);
}

TEST_F(FeedWindowsTest, ThePersonalPageListsAColleagueAsksBeforeDeletingAndSearches) {
  SaveFeed({Item(21, u"个人 第一条"_s, 1'781'860'000), Item(22, u"个人 第二条"_s, 1'781'861'000)});
  auto window = Window(CColMainDlg::kPersonalMode);
  window->ShowPersonalPage(kColleague);
  EXPECT_EQ(window->windowTitle(), u"个人页面"_s);
  ShowActive(window.get());
  ASSERT_TRUE(WaitUntil(
      [&] {
        return window->View().PageHost().HasDocument() &&
               Own(*window, u"document.querySelectorAll('table.biankuan').length"_s).toInt() == 3;
      },
      kPageWaitMs));
  // The colleague's head, then the items newest first.
  EXPECT_EQ(FeedPages().personalShown, 2);
  EXPECT_EQ(
      Own(*window, u"[...document.querySelectorAll('table.biankuan')].map(e => e.id).join()"_s)
          .toString(),
      u"2002,22,21"_s);
  const QImage shot = ShotWithPage(*window);
  SaveScreenshot(shot, u"feed_personal_window"_s);
  EXPECT_NE(shot.pixelColor(300, 10), QColor(Qt::white));

  // Deleting asks over the window; only "确定" queues it.
  m_answer = 2;
  Deliver(*window, kMsgFeedDelete, 0, 21);
  m_answer = 1;
  Deliver(*window, kMsgFeedDelete, 0, 22);
  EXPECT_EQ(m_asked, QStringList({u"您确定要删除该条动态吗？"_s, u"您确定要删除该条动态吗？"_s}));
  EXPECT_EQ(m_deletes, std::vector<std::int32_t>{22});

  // The search box's hint clears the search without a query; a text with %20 is searched with
  // its blank, from the first item.
  const struct {
    QString typed;
    QString stored;
    std::size_t queries;
  } searches[] = {
      {u"查找动态..."_s, QString(), 0},
      {u"第一%20条"_s, u"第一 条"_s, 1},
  };
  for (const auto& search : searches) {
    FeedPages().personalShown = 7;
    m_pages.clear();
    PostedPayload text(std::make_unique<QString>(search.typed));
    Deliver(*window, kMsgFeedPersonalSearch.id, 1, reinterpret_cast<LPARAM>(&text));
    EXPECT_EQ(FeedPages().personalSearch, search.stored) << qPrintable(search.typed);
    ASSERT_EQ(m_pages.size(), search.queries);
    if (search.queries == 1) {
      EXPECT_EQ(FeedPages().personalShown, 0);
      EXPECT_EQ(m_pages[0].kind, 4);
      EXPECT_EQ(m_pages[0].start, 0);
      EXPECT_EQ(m_pages[0].count, 20);
    }
  }
}

TEST_F(FeedWindowsTest, AReceivedPictureTakesItsPlaceInTheHomeList) {
  SaveFeed({Item(41, u"两张图"_s, 1'781'860'000)});
  SaveFeedAttachments({{0, 41, 501, 10, 80, 120}, {0, 41, 502, 10, 80, 120}});
  std::vector<std::pair<std::uint32_t, std::uint32_t>> queued;
  m_context.queueDownload = [&](std::uint32_t owner, std::uint32_t file) {
    queued.emplace_back(owner, file);
  };
  CDongTaiShowDlg home(nullptr, CDongTaiShowDlg::kHome, m_target.GetSafeHwnd(), m_context,
                       [] { return 0; });
  home.resize(300, 420);
  ShowActive(&home);
  home.ShowHomeFeed();
  const auto shown = [&] {
    std::optional<QVariant> result;
    home.PageHost().Browser()->RunOwnScript(
        u"[...document.querySelectorAll('img')].filter(i => i.src.includes('/recvpic/') && "
        "i.complete && i.naturalWidth > 0).length"_s,
        [&](const QVariant& value) { result = value; });
    return WaitUntil([&] { return result.has_value(); }, kPageWaitMs) ? result->toInt() : -1;
  };
  ASSERT_TRUE(
      WaitUntil([&] { return home.PageHost().HasDocument() && queued.size() == 2; }, kPageWaitMs));
  EXPECT_EQ(shown(), 0);
  // Both downloads end: the transfer tells every feed window.
  for (const auto& [owner, file] : queued) {
    const QString path = ReceivedPicturePath(owner, file);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path, "PNG"));
    NotifyFeedPictureWindows(path);
  }
  EXPECT_TRUE(WaitUntil([&] { return shown() == 2; }, kPageWaitMs)) << shown();
}

}  // namespace
