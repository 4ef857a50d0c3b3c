#include "FeedQueries.h"

#include <algorithm>

#include "FeedAnswers.h"
#include "FeedPageState.h"
#include "FeedStore.h"
#include "FeedValues.h"
#include "Log.h"
#include "MainWindowMessages.h"

namespace {

constexpr int kPersonalPage = 4;
constexpr int kHomePage = 1;
constexpr std::uint32_t kNotQueued = static_cast<std::uint32_t>(-1);

}  // namespace

FeedQueries::Requests FeedQueries::DefaultRequests() {
  Requests requests;
  requests.list = [] {
    std::int32_t newest = 0;
    GetFeedMaxIssueTime(newest);
    QueueFeedListQuery(newest);
  };
  requests.updateList = [] {
    std::int32_t newest = 0;
    GetFeedMessageMaxTime(newest);
    QueueFeedUpdateList(newest);
  };
  return requests;
}

FeedQueries::FeedQueries(Views views, Requests requests, MessageRoutes& routes)
    : m_views(std::move(views)), m_requests(std::move(requests)), m_routes(routes) {
  m_routes.On(kMsgFeedUpdateKeys, [this](WPARAM, std::unique_ptr<std::vector<FeedInfoKey>> keys) {
    m_pendingKeys.insert(m_pendingKeys.end(), keys->begin(), keys->end());
  });
  m_routes.OnFamily({kMsgFeedInfoKeys.id}, [this](UINT, WPARAM, LPARAM lParam) {
    const std::unique_ptr<std::vector<FeedInfoKey>> keys = kMsgFeedInfoKeys.Take(lParam);
    OnInfoKeys(keys.get());
  });
  m_routes.On(kMsgFeedQueryDone, [this](WPARAM, LPARAM) { OnQueryDone(); });
  m_routes.On(kMsgFeedQueryStart, [this](WPARAM, LPARAM) {
    FeedPages().homeShown = 0;
    RequestPage({kHomePage, 0, 50, 0});
  });
  m_routes.On(kMsgFeedOwnPage, [this](WPARAM, LPARAM) {
    FeedPages().personalSearch.clear();
    FeedPages().personalShown = 0;
    m_views.openPersonal(PersonalContactId.load());
  });
}

void FeedQueries::RequestPage(const FeedPageRequest& request) {
  LogInfo(u"feed query of page kind %d\r\n", request.kind);
  if (request.kind == kPersonalPage) m_requests.contactCheck(request.count);
  m_requests.check(request.count);
  m_requests.list();
  m_requests.updateList();
  bool found = false;
  for (FeedPageRequest& pending : m_pending) {
    if (pending.kind != request.kind) continue;
    pending.start = std::min(pending.start, request.start);
    pending.count = std::max(pending.count, request.count);
    found = pending.reserved == request.reserved;
  }
  if (!found) m_pending.push_back(request);
}

void FeedQueries::OnInfoKeys(std::vector<FeedInfoKey>* keys) {
  if (!keys) {
    m_pendingKeys.clear();
    OnQueryDone();
    return;
  }
  m_pendingKeys.insert(m_pendingKeys.end(), keys->begin(), keys->end());
  std::vector<FeedInfoKey> asked = std::move(m_pendingKeys);
  m_pendingKeys.clear();
  if (asked.empty()) {
    OnQueryDone();
    return;
  }
  if (m_requests.details(asked) == kNotQueued) {
    LogInfo(u"feed details query not queued\r\n");
    m_pending.clear();
  }
}

void FeedQueries::OnQueryDone() {
  const std::vector<FeedPageRequest> done = std::move(m_pending);
  m_pending.clear();
  for (const FeedPageRequest& request : done) {
    if (request.kind == kHomePage)
      m_views.showHome(request);
    else if (request.kind == kPersonalPage)
      m_views.showPersonal(request);
  }
  LogInfo(u"feed query done\r\n");
}
