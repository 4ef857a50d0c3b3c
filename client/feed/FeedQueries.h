#pragma once
// The loading of feed pages: a page request goes to the server first (the change checks of the
// shown items, the list from the newest stored item, the notice list from the newest stored
// notice), and the views list from the store only once the answers came in. Requests of one
// kind waiting together merge into one (the smaller first item, the larger count). The list
// answers bring the keys of the items whose details are wanted (kMsgFeedInfoKeys, with those of
// the changed items, kMsgFeedUpdateKeys, kept until then); one details query asks for all, and
// its end (kMsgFeedQueryDone) lets the home view (kind 1) or the personal page (kind 4) list
// their next page. Each request's queries make a round; the server answers them in the order
// asked, so the n-th list answer is the n-th round's, and the details ends come in the order
// their queries went. A waiting request lists once the rounds up to the last one it asked (a
// request merged into it asks one more) are answered: whoever asked is shown the store after
// the answers to the own queries, not those of an earlier round. The answers to the change
// check and to the details query carry their transaction numbers back, so that answers lost
// with a connection hold back no round after them. A page whose body became empty
// (kMsgFeedQueryStart) loads the home page again from the start; a cleared personal search
// (kMsgFeedOwnPage) opens the personal page again. UI thread.

#include <cstdint>
#include <deque>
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
    // The check's transaction number.
    std::function<std::uint32_t(int n)> check = RequestFeedCheck;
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
  // The requests waiting for their answers, in the order they came.
  std::vector<FeedPageRequest> Pending() const;

 private:
  struct Waiting {
    FeedPageRequest request;
    std::uint64_t round = 0;  // the last round the request waits for
  };
  // A query of a round whose answer has not come.
  struct Sent {
    std::uint32_t transid = 0;
    std::uint64_t round = 0;
  };
  void OnCheckAnswer(std::uint32_t transid);
  void OnInfoKeys(std::vector<FeedInfoKey>* keys);
  void OnQueryDone(std::uint32_t transid);
  // Lets the views list the requests whose rounds are all answered.
  void ListAnswered();

  Views m_views;
  Requests m_requests;
  std::vector<Waiting> m_pending;
  std::vector<FeedInfoKey> m_pendingKeys;
  std::uint64_t m_asked = 0;    // the rounds sent
  std::uint64_t m_checked = 0;  // the last round whose check answer came
  std::uint64_t m_listed = 0;   // the rounds whose list answer came
  std::deque<Sent> m_checks;    // in the order sent
  std::deque<Sent> m_details;
  MessageRouteSet m_routes;
};
