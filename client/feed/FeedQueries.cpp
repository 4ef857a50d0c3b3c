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
  m_routes.On(kMsgFeedUpdateKeys,
              [this](WPARAM transid, std::unique_ptr<std::vector<FeedInfoKey>> keys) {
                m_pendingKeys.insert(m_pendingKeys.end(), keys->begin(), keys->end());
                OnCheckAnswer(static_cast<std::uint32_t>(transid));
              });
  m_routes.OnFamily({kMsgFeedInfoKeys.id}, [this](UINT, WPARAM, LPARAM lParam) {
    const std::unique_ptr<std::vector<FeedInfoKey>> keys = kMsgFeedInfoKeys.Take(lParam);
    OnInfoKeys(keys.get());
  });
  m_routes.On(kMsgFeedQueryDone,
              [this](WPARAM transid, LPARAM) { OnQueryDone(static_cast<std::uint32_t>(transid)); });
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

std::vector<FeedPageRequest> FeedQueries::Pending() const {
  std::vector<FeedPageRequest> requests;
  for (const Waiting& waiting : m_pending)
    requests.push_back(waiting.request);
  return requests;
}

void FeedQueries::RequestPage(const FeedPageRequest& request) {
  LogInfo(u"feed query of page kind %d\r\n", request.kind);
  if (request.kind == kPersonalPage) m_requests.contactCheck(request.count);
  ++m_asked;
  m_checks.push_back({m_requests.check(request.count), m_asked});
  m_requests.list();
  m_requests.updateList();
  bool found = false;
  for (Waiting& pending : m_pending) {
    if (pending.request.kind != request.kind) continue;
    pending.request.start = std::min(pending.request.start, request.start);
    pending.request.count = std::max(pending.request.count, request.count);
    // Merged, it waits for the answers to these queries too.
    pending.round = m_asked;
    found = pending.request.reserved == request.reserved;
  }
  if (!found) m_pending.push_back({request, m_asked});
}

void FeedQueries::OnCheckAnswer(std::uint32_t transid) {
  // The checks sent before the answered one will not be answered any more.
  const auto answered = std::find_if(m_checks.begin(), m_checks.end(), [transid](const Sent& sent) {
    return sent.transid == transid;
  });
  if (answered == m_checks.end()) return;
  m_checked = std::max(m_checked, answered->round);
  m_checks.erase(m_checks.begin(), answered + 1);
}

void FeedQueries::OnInfoKeys(std::vector<FeedInfoKey>* keys) {
  // The list answer of the oldest round not yet listed (one more than were asked is none's),
  // or of the round whose check answer came last: the rounds before it lost their answers.
  m_listed = std::max(std::min(m_listed + 1, m_asked), m_checked);
  while (!m_checks.empty() && m_checks.front().round <= m_listed)
    m_checks.pop_front();
  if (!keys) {
    m_pendingKeys.clear();
    ListAnswered();
    return;
  }
  m_pendingKeys.insert(m_pendingKeys.end(), keys->begin(), keys->end());
  std::vector<FeedInfoKey> asked = std::move(m_pendingKeys);
  m_pendingKeys.clear();
  if (asked.empty()) {
    ListAnswered();
    return;
  }
  const std::uint32_t transid = m_requests.details(asked);
  if (transid == kNotQueued) {
    // The requests this round answers end without a listing; later ones wait for their own.
    LogInfo(u"feed details query not queued\r\n");
    std::erase_if(m_pending, [this](const Waiting& pending) { return pending.round <= m_listed; });
    return;
  }
  m_details.push_back({transid, m_listed});
}

void FeedQueries::OnQueryDone(std::uint32_t transid) {
  // The details queries sent before the answered one will not be answered any more; an answer
  // that could not be read (0) is the oldest one's.
  const auto answered =
      std::find_if(m_details.begin(), m_details.end(),
                   [transid](const Sent& sent) { return sent.transid == transid; });
  if (answered != m_details.end())
    m_details.erase(m_details.begin(), answered + 1);
  else if (transid == 0 && !m_details.empty())
    m_details.pop_front();
  ListAnswered();
  LogInfo(u"feed query done\r\n");
}

void FeedQueries::ListAnswered() {
  // Answered: the rounds whose list answer came, up to the first whose details are still out.
  const std::uint64_t answered =
      m_details.empty() ? m_listed : std::min(m_listed, m_details.front().round - 1);
  std::vector<FeedPageRequest> done;
  std::erase_if(m_pending, [&](const Waiting& pending) {
    if (pending.round > answered) return false;
    done.push_back(pending.request);
    return true;
  });
  for (const FeedPageRequest& request : done) {
    if (request.kind == kHomePage)
      m_views.showHome(request);
    else if (request.kind == kPersonalPage)
      m_views.showPersonal(request);
  }
}
