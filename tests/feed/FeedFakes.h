/*
 * Gives the feed controller in-memory ends for its two interfaces, so a test can start an action
 * and compare plain lists afterwards. The queue sorts requests into one list per kind but numbers
 * them all from one counter; the notifier turns each call into a text and keeps the order of the
 * calls.
 */
#pragma once
// The feed tests' request queue and notifier: they record what the controller asks.

#include <QStringList>

#include <utility>
#include <vector>

#include "FeedNotifier.h"
#include "FeedRequestQueue.h"

using namespace Qt::StringLiterals;

// Queues nothing: records each request and hands out transaction ids 100, 101, ...
class FakeQueue final : public FeedRequestQueue {
 public:
  std::uint32_t QueuePublish(const FeedPost& post) override {
    posts.push_back(post);
    return Next();
  }
  std::uint32_t QueueDelete(std::int32_t sid) override {
    deletes.push_back(sid);
    return Next();
  }
  std::uint32_t QueueComment(const FeedCommentRequest& comment) override {
    comments.push_back(comment);
    return Next();
  }
  std::uint32_t QueueCommentOp(std::uint16_t command, std::int32_t sid) override {
    ops.emplace_back(command, sid);
    return Next();
  }
  // The id handed out last. Next() adds one before it returns, so a publish followed by a delete
  // gets 100 and 101.
  std::uint32_t last = 99;
  std::vector<FeedPost> posts;
  std::vector<std::int32_t> deletes;
  std::vector<FeedCommentRequest> comments;
  std::vector<std::pair<std::uint16_t, std::int32_t>> ops;

 private:
  std::uint32_t Next() { return ++last; }
};

// Notices from ShowMessage go into the same list as the events, as their bare text, so one
// comparison covers both.
class RecordingNotifier final : public FeedNotifier {
 public:
  void PostPublished() override { calls << u"published"_s; }
  void ForwardPublished(std::int32_t source) override { calls << u"forwarded %1"_s.arg(source); }
  void FeedListChanged() override { calls << u"list changed"_s; }
  void LikeConfirmed(std::int32_t like, std::int32_t item) override {
    calls << u"liked %1 of %2"_s.arg(like).arg(item);
  }
  void UnlikeConfirmed(std::int32_t item) override { calls << u"unliked %1"_s.arg(item); }
  void CommentRemoved(std::int32_t comment) override { calls << u"removed %1"_s.arg(comment); }
  void ShowMessage(const QString& text) override { calls << text; }
  QStringList calls;
};
