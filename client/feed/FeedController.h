#pragma once
// The user's own changes to the activity feed: posts and forwards, deleting an item,
// comments and replies, deleting a comment, likes and unlikes. Each change is stored in the
// feed store at once as an own row whose sid is -1, its request is queued, and the request's
// transaction id is kept in a pending table; the answer (through FeedAnswerCalls, which the
// controller implements) gives exactly that row its sid or removes it, and tells the feed's
// windows through the notifier. Other own rows still waiting for their answers are left alone.
//
// The store's connection is held across each change; a change that reads and then writes runs
// in one transaction that takes the write lock at its start and is rolled back on any failure.
// UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "FeedAnswerCalls.h"
#include "FeedNotifier.h"
#include "FeedRequestQueue.h"
#include "MentionText.h"

class FeedController final : public FeedAnswerCalls {
 public:
  // The own contact and mail domain come from the main window's own record; now gives the
  // current time in seconds since 1970.
  FeedController(FeedRequestQueue& queue, FeedNotifier& notifier, std::int32_t ownId,
                 QString ownDomain, std::function<std::int64_t()> now);

  // Stores an own post or forward (sid -1, state 1) and queues it; false (nothing queued)
  // when it could not be stored.
  bool StoreOwnFeed(const FeedPost& post);
  // A forward typed on a page: the mentions are cut out of its text with the candidates; no
  // location and everybody as the audience.
  bool ForwardFromPage(FeedPost post, const std::vector<MentionCandidate>& candidates);
  void RequestFeedDelete(std::int32_t itemSid);
  // A comment (mode 1) or reply (mode 2) typed on a page: refused with "评论内容不能为空！"
  // when empty, else the mentions are cut out of the text and it is stored and queued.
  bool CommentFromPage(FeedCommentRequest request, int mode,
                       const std::vector<MentionCandidate>& candidates);
  // Stores and queues a comment whose mentions are cut out already.
  bool StoreOwnComment(const FeedCommentRequest& request);
  // Queues the removal of a comment; nothing is stored until the answer.
  void RequestCommentDelete(std::int32_t commentSid);
  // Likes the item: the own like row (made with sid -1 and state 1 when there is none) waits
  // for the answer.
  void StoreOwnLike(std::int32_t itemSid);
  // Withdraws the own like of that sid.
  void RequestUnlike(std::int32_t likeSid);

  // FeedAnswerCalls.
  void OnFeedPublished(std::uint32_t transid, std::uint32_t errcode, std::int32_t sid) override;
  void MarkFeedDeleted(std::int32_t sid) override;
  std::int32_t OnCommentAnswer(std::uint32_t errcode, std::int32_t commentSid,
                               std::uint32_t transid, std::int32_t commentTime) override;
  void OnLikeAnswer(std::uint32_t errcode, std::uint16_t command, std::uint32_t transid,
                    std::int32_t sid, std::int32_t time) override;
  void ShowMessageBox(const QString& title, const QString& text) override;

  // What a pending request's answer settles.
  struct PendingFeed {
    std::int64_t rowId = 0;   // dongtai.id of a post, dongtai_comment.id of a comment
    std::int32_t second = 0;  // a forward's source sid or -1 for a post; a comment's item
  };
  // The own like's dongtai_comment.id, or kUnlike for an unlike.
  static constexpr std::int64_t kUnlike = -2;
  const std::map<std::uint32_t, PendingFeed>& PendingFeedAnswers() const { return m_pendingFeed; }
  const std::map<std::uint32_t, std::int64_t>& PendingLikeAnswers() const { return m_pendingLike; }

 private:
  FeedRequestQueue& m_queue;
  FeedNotifier& m_notifier;
  std::int32_t m_ownId;
  QString m_ownDomain;
  std::function<std::int64_t()> m_now;
  std::map<std::uint32_t, PendingFeed> m_pendingFeed;
  std::map<std::uint32_t, std::int64_t> m_pendingLike;
};
