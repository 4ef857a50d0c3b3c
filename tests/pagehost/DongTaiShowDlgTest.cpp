// The feed tab's views over the real browser module and the shipped pages: the home list is
// filled from the store item by item, an empty store paints "暂无动态", a deleted item leaves the
// page and an emptied page asks for the home page again; the related list writes one element
// per notice.

#include <gtest/gtest.h>

#include <QImage>

#include <optional>

#include "AppPaths.h"
#include "BrowserControl.h"
#include "DongTaiShowDlg.h"
#include "ExDialog.h"
#include "FeedPageState.h"
#include "FeedStore.h"
#include "FeedTestPeople.h"
#include "HtmlDialogEx.h"
#include "ProgramModule.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageWaitMs = 30000;
constexpr std::int32_t kOwnId = 1001;
constexpr std::int32_t kColleague = 2002;

// The window the views post to: counts the page-empty messages.
class EmptyPageTarget : public CExDialog {
 public:
  int emptied = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgFeedQueryStart) {
      ++emptied;
      return 0;
    }
    return CExDialog::WindowProc(message, wParam, lParam);
  }
};

FeedItem Item(std::int32_t sid, const QString& content, std::int32_t time) {
  FeedItem item;
  item.sid = sid;
  item.contactid = kColleague;
  item.content = content;
  item.issue_time = time;
  return item;
}

class DongTaiShowDlgTest : public ::testing::Test {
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
  std::unique_ptr<CDongTaiShowDlg> View(int kind) {
    auto view = std::make_unique<CDongTaiShowDlg>(nullptr, kind, m_target.GetSafeHwnd(), m_context,
                                                  [this] { return m_homeUnread; });
    view->resize(300, 420);
    return view;
  }
  static QVariant Own(CDongTaiShowDlg& view, const QString& script) {
    std::optional<QVariant> result;
    view.PageHost().Browser()->RunOwnScript(script, [&](const QVariant& value) { result = value; });
    EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, kPageWaitMs)) << qPrintable(script);
    return result.value_or(QVariant());
  }
  static int Items(CDongTaiShowDlg& view) {
    return Own(view, u"document.querySelectorAll('table.biankuan').length"_s).toInt();
  }
  static bool WaitForItems(CDongTaiShowDlg& view, int n) {
    return WaitUntil([&] { return view.PageHost().HasDocument() && Items(view) == n; },
                     kPageWaitMs);
  }
  // Dark pixels (the notice's text) on the middle line of the view.
  static int DarkPixelsOnTheMiddleLine(const QImage& shot) {
    int dark = 0;
    for (int y = shot.height() / 2 - 8; y < shot.height() / 2 + 8; ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (qGray(shot.pixel(x, y)) < 100) ++dark;
    return dark;
  }

  static int DarkPixelsOnTheTopRows(const QImage& shot) {
    int dark = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (qGray(shot.pixel(x, y)) < 160) ++dark;
    return dark;
  }

  SignedInAccount m_account;
  FeedTestPeople m_people;
  FeedPageContext m_context;
  EmptyPageTarget m_target;
  int m_homeUnread = 0;
};

TEST_F(DongTaiShowDlgTest, AnEmptyStorePaintsTheNoticeAndKeepsThePageHidden) {
  auto view = View(CDongTaiShowDlg::kHome);
  ShowActive(view.get());
  EXPECT_EQ(view->Notice(), u"页面加载中..."_s);
  view->ShowHomeFeed();
  EXPECT_EQ(view->Notice(), u"暂无动态"_s);
  EXPECT_TRUE(view->PageHost().isHidden());
  const QImage shot = view->grab().toImage();
  SaveScreenshot(shot, u"feed_home_empty"_s);
  EXPECT_GT(DarkPixelsOnTheMiddleLine(shot), 20);
  // Another page that finds nothing changes nothing.
  view->ShowHomeFeed();
  EXPECT_EQ(FeedPages().homeShown, 0);
  EXPECT_EQ(view->Notice(), u"暂无动态"_s);
}

TEST_F(DongTaiShowDlgTest, TheHomeListShowsTheStoredItemsAndDeletedOnesLeaveIt) {
  SaveFeed({Item(11, u"第一条 动态 with blanks"_s, 1'781'860'000),
            Item(12, u"第二条 @李 明 [微笑]"_s, 1'781'861'000)});
  auto view = View(CDongTaiShowDlg::kHome);
  ShowActive(view.get());
  view->ShowHomeFeed();
  ASSERT_TRUE(WaitForItems(*view, 2));
  EXPECT_EQ(FeedPages().homeShown, 2);
  EXPECT_FALSE(view->PageHost().isHidden());
  EXPECT_TRUE(view->Notice().isEmpty());
  // Newest first, the text with its blanks, the poster's name.
  EXPECT_EQ(Own(*view, u"document.querySelector('table.biankuan').id"_s).toString(), u"12"_s);
  // Blanks are kept as non-breaking spaces.
  const QString text =
      Own(*view, u"document.body.innerText"_s).toString().replace(QChar(0xa0), u' ');
  EXPECT_TRUE(text.contains(u"第一条 动态 with blanks"_s)) << qPrintable(text);
  EXPECT_TRUE(text.contains(u"李 明"_s)) << qPrintable(text);
  ASSERT_TRUE(WaitUntil([&] { return view->PageHost().isVisible(); }, kPageWaitMs));
  // The posters' avatars are the skin's built-in pictures, loaded and drawn left of the name.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return Own(*view,
                   u"Array.from(document.querySelectorAll('img[id^=syavatar_]')).filter("
                   "function(i) { return i.complete && i.naturalWidth > 0; }).length"_s)
                   .toInt() == 2;
      },
      kPageWaitMs));
  // The browser draws the decoded pictures in a later frame.
  const auto avatarPixels = [](const QImage& shot) {
    int drawn = 0;
    for (int y = 8; y < 44; ++y)
      for (int x = 4; x < 44; ++x)
        if (shot.pixelColor(x, y) != QColor(Qt::white)) ++drawn;
    return drawn;
  };
  QImage list;
  EXPECT_TRUE(WaitUntil(
      [&] {
        list = view->grab().toImage();
        return avatarPixels(list) > 200;
      },
      kPageWaitMs));
  SaveScreenshot(list, u"feed_home_list"_s);
  // A further page finds no more items: nothing changes.
  view->ShowHomeFeed();
  EXPECT_EQ(Items(*view), 2);

  view->RemoveFeedElement(u"12"_s);
  ASSERT_TRUE(WaitForItems(*view, 1));
  EXPECT_EQ(m_target.emptied, 0);
  view->RemoveFeedElement(u"11"_s);
  ASSERT_TRUE(WaitForItems(*view, 0));
  EXPECT_TRUE(WaitUntil([&] { return m_target.emptied == 1; }, kPageWaitMs));
}

TEST_F(DongTaiShowDlgTest, TheRelatedListWritesOneElementPerNoticeAndDropsTheRest) {
  SaveFeed({Item(21, u"提到你的动态"_s, 1'781'860'000)});
  std::vector<FeedMessage> notices;
  for (int i = 1; i <= 3; ++i) {
    FeedMessage notice;
    notice.id = 500 + i;
    notice.dongtai_sid = 21;
    notice.fromid = kColleague;
    notice.type = 0;
    notice.update_time = 1'781'860'000 + i;
    notices.push_back(notice);
  }
  SaveFeedMessages(notices, kOwnId);
  auto view = View(CDongTaiShowDlg::kRelated);
  EXPECT_EQ(view->Notice(), u"页面加载中..."_s);
  // The notices are listed when the view is first shown.
  ShowActive(view.get());
  const auto count = [&] {
    return Own(*view, u"document.querySelectorAll('[id^=releate_]').length"_s).toInt();
  };
  ASSERT_TRUE(
      WaitUntil([&] { return view->PageHost().HasDocument() && count() == 3; }, kPageWaitMs));
  EXPECT_TRUE(Own(*view, u"document.body.innerText"_s).toString().contains(u"提到你的动态"_s));
  QImage shot;
  EXPECT_TRUE(WaitUntil(
      [&] {
        shot = view->grab().toImage();
        return DarkPixelsOnTheTopRows(shot) > 50;
      },
      kPageWaitMs));
  SaveScreenshot(shot, u"feed_related_list"_s);
  // Fewer notices: the elements past the last one go.
  FeedPages().relatedSize = 2;
  view->ShowRelatedMessages();
  ASSERT_TRUE(WaitUntil([&] { return count() == 2; }, kPageWaitMs));
}

}  // namespace
