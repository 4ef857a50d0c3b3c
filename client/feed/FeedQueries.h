#pragma once
// The loading of feed pages: a page request goes to the server first (the change checks of the
// shown items, the list from the newest stored item, the notice list from the newest stored
// notice), and the views list from the store only once the answers came in. Requests of one
// kind waiting together merge into one (the smaller first item, the larger count). The list
// answers bring the keys of the items whose details are wanted (kMsgFeedInfoKeys, with those of
// the changed items, kMsgFeedUpdateKeys, kept until then); one details query asks for all, and
// its end (kMsgFeedQueryDone) lets the home view (kind 1) or the personal page (kind 4) list
// their next page. A page whose body became empty (kMsgFeedQueryStart) loads the home page
// again from the start; a cleared personal search (kMsgFeedOwnPage) opens the personal page
// again. UI thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "FeedCalls.h"
#include "FeedRequests.h"
#include "MessageRoutes.h"

class FeedQueries {
 public:
  // What the queries send; the program's requests by default.
  struct Requests {
    std::function<void(int n)> contactCheck = RequestContactFeedCheck;
    std::function<void(int n)> check = RequestFeedCheck;
    std::function<void()> list;
    std::function<void()> updateList;
    // The details of the keys; -1 when the query could not be queued.
    std::function<std::uint32_t(const std::vector<FeedInfoKey>&)> details = QueueFeedInfoQuery;
  };
  // What the finished queries let list.
  struct Views {
    // Each with the finished request.
    std::function<void(const FeedPageRequest&)> showHome;
    std::function<void(const FeedPageRequest&)> showPersonal;
    std::function<void(std::int32_t contactId)> openPersonal;
  };

  explicit FeedQueries(Views views, Requests requests = DefaultRequests(),
                       MessageRoutes& routes = MainWindowRoutes());
  static Requests DefaultRequests();

  void RequestPage(const FeedPageRequest& request);
  const std::vector<FeedPageRequest>& Pending() const { return m_pending; }

 private:
  void OnInfoKeys(std::vector<FeedInfoKey>* keys);
  void OnQueryDone();

  Views m_views;
  Requests m_requests;
  std::vector<FeedPageRequest> m_pending;
  std::vector<FeedInfoKey> m_pendingKeys;
  MessageRouteSet m_routes;
};
