#pragma once
// What the feed controller tells the feed's windows once an answer settled an own change: the
// program's implementation posts the feed's window messages (FeedMessages.h) to the windows
// that exist and shows the message boxes; the tests record the calls. Every call does nothing
// by default. UI thread.

#include <QString>

#include <cstdint>

class FeedNotifier {
 public:
  virtual ~FeedNotifier() = default;
  // The own post was published ("发布成功。" over the publish window, which then closes).
  virtual void PostPublished() {}
  // The forward of the source item was published ("转发成功。" over the detail window).
  virtual void ForwardPublished(std::int32_t /*sourceSid*/) {}
  // The stored list changed (an own post got its sid): the home list is asked for again.
  virtual void FeedListChanged() {}
  // The own like of the item was confirmed with its sid.
  virtual void LikeConfirmed(std::int32_t /*likeSid*/, std::int32_t /*itemSid*/) {}
  // The own like of the item was withdrawn.
  virtual void UnlikeConfirmed(std::int32_t /*itemSid*/) {}
  // The comment was deleted on the server.
  virtual void CommentRemoved(std::int32_t /*commentSid*/) {}
  // A message box titled "提示".
  virtual void ShowMessage(const QString& /*text*/) {}
};
