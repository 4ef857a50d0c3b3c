// The route table of a window handle: the messages the window's own map does not take reach
// the handlers other code registered, on the UI thread; a message without a route is reported
// once and its record freed.

#include <gtest/gtest.h>

#include <QThread>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CountedRecord.h"
#include "MessageRoutes.h"
#include "TestSupport.h"
#include "Wnd.h"

namespace {

constexpr UINT kOwn = WM_USER + 11;
constexpr Msg<std::string> kRouted{WM_USER + 12};
constexpr UINT kPlain = WM_USER + 13;
constexpr UINT kFamilyFirst = WM_USER + 14;
constexpr UINT kFamilySecond = WM_USER + 15;
constexpr Msg<CountedRecord> kUnrouted{WM_USER + 16};
constexpr Msg<CountedRecord> kCountedRouted{WM_USER + 17};

// A window that takes one message itself and hands the others to its route table.
class CRoutedWnd : public CWnd {
 public:
  explicit CRoutedWnd(MessageRoutes& routes) { routes.ServeWindow(GetSafeHwnd()); }
  int ownTaken = 0;

 protected:
  LRESULT OnOwn(WPARAM, LPARAM) {
    ++ownTaken;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRoutedWnd, CWnd)
ON_MESSAGE(kOwn, OnOwn)
END_MESSAGE_MAP()

class MessageRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_routes.SetUnroutedReport([this](UINT message) { reported.push_back(message); });
  }

  MessageRoutes m_routes;
  CRoutedWnd m_window{m_routes};
  std::vector<UINT> reported;
};

TEST_F(MessageRoutesTest, RecordsPostedFromAWorkerReachTheirRouteOnTheUiThread) {
  MessageRouteSet routes(m_routes);
  std::vector<std::string> texts;
  std::vector<std::pair<WPARAM, LPARAM>> plain;
  std::vector<UINT> family;
  QThread* ranOn = nullptr;
  routes.On(kRouted, [&](WPARAM wParam, std::unique_ptr<std::string> text) {
    ranOn = QThread::currentThread();
    texts.push_back(*text + "/" + std::to_string(wParam));
  });
  routes.On(kPlain, [&](WPARAM wParam, LPARAM lParam) { plain.emplace_back(wParam, lParam); });
  routes.OnFamily({kFamilyFirst, kFamilySecond},
                  [&](UINT message, WPARAM, LPARAM) { family.push_back(message); });

  const HWND handle = m_window.GetSafeHwnd();
  std::thread worker([handle] {
    EXPECT_TRUE(PostMessage(handle, kRouted, 7, std::make_unique<std::string>("first")));
    EXPECT_TRUE(PostMessage(handle, kPlain, 3, 4));
    EXPECT_TRUE(PostMessage(handle, kFamilySecond));
    EXPECT_TRUE(PostMessage(handle, kFamilyFirst));
    EXPECT_TRUE(PostMessage(handle, kOwn));
    // Without its record the typed route does not run.
    EXPECT_TRUE(PostMessage(handle, kRouted.id, 8, 0));
  });
  worker.join();
  ASSERT_TRUE(DrainPostedMessages());

  EXPECT_EQ(texts, std::vector<std::string>{"first/7"});
  EXPECT_EQ(ranOn, QThread::currentThread());
  EXPECT_EQ(plain, (std::vector<std::pair<WPARAM, LPARAM>>{{3, 4}}));
  EXPECT_EQ(family, (std::vector<UINT>{kFamilySecond, kFamilyFirst}));
  EXPECT_EQ(m_window.ownTaken, 1);
  EXPECT_TRUE(reported.empty());
}

TEST_F(MessageRoutesTest, AMessageWithoutARouteIsReportedOnceAndItsRecordFreed) {
  const int liveBefore = CountedRecord::live;
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(m_window.PostMessage(kUnrouted, 0, std::make_unique<CountedRecord>(i)));
  EXPECT_TRUE(m_window.PostMessage(kPlain, 1, 2));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(CountedRecord::live, liveBefore);
  EXPECT_EQ(reported, (std::vector<UINT>{kUnrouted.id, kPlain}));
}

TEST_F(MessageRoutesTest, ARouteSetTakesBackOnlyTheRoutesStillItsOwn) {
  std::vector<int> taken;
  auto first = std::make_unique<MessageRouteSet>(m_routes);
  first->On(kCountedRouted,
            [&](WPARAM, std::unique_ptr<CountedRecord> record) { taken.push_back(record->value); });
  first->On(kPlain, [&](WPARAM, LPARAM) { taken.push_back(-1); });
  {
    // A later route of the same number replaces the first set's.
    MessageRouteSet second(m_routes);
    second.On(kCountedRouted, [&](WPARAM, std::unique_ptr<CountedRecord> record) {
      taken.push_back(100 + record->value);
    });
    // Each set tells which routes are still its own.
    EXPECT_TRUE(second.Holds(kCountedRouted.id));
    EXPECT_FALSE(first->Holds(kCountedRouted.id));
    EXPECT_TRUE(first->Holds(kPlain));
    EXPECT_FALSE(second.Holds(kPlain));
    m_window.SendMessage(kPlain);
    EXPECT_TRUE(m_window.PostMessage(kCountedRouted, 0, std::make_unique<CountedRecord>(1)));
    ASSERT_TRUE(DrainPostedMessages());
    EXPECT_EQ(taken, (std::vector<int>{-1, 101}));
    // The first set goes: the second's route stays, the first's own route goes.
    first.reset();
    EXPECT_TRUE(m_routes.HasRoute(kCountedRouted));
    EXPECT_FALSE(m_routes.HasRoute(kPlain));
    EXPECT_EQ(m_routes.RouteOwner(kCountedRouted), &second);
    EXPECT_EQ(m_routes.RouteOwner(kPlain), nullptr);
  }
  // Both sets gone: nothing is routed and the record is freed.
  EXPECT_FALSE(m_routes.HasRoute(kCountedRouted));
  const int liveBefore = CountedRecord::live;
  EXPECT_TRUE(m_window.PostMessage(kCountedRouted, 0, std::make_unique<CountedRecord>(2)));
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(taken, (std::vector<int>{-1, 101}));
  EXPECT_EQ(CountedRecord::live, liveBefore);
  EXPECT_EQ(reported, std::vector<UINT>{kCountedRouted.id});
}

// A route may take itself back while it runs (a window closing on the message).
TEST_F(MessageRoutesTest, ARouteMayRemoveItselfWhileItRuns) {
  auto routes = std::make_unique<MessageRouteSet>(m_routes);
  int runs = 0;
  routes->On(kPlain, [&](WPARAM, LPARAM) {
    ++runs;
    routes.reset();
  });
  m_window.SendMessage(kPlain);
  m_window.SendMessage(kPlain);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(reported, std::vector<UINT>{kPlain});
}

}  // namespace
