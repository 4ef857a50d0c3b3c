#pragma once
// Where the feed controller queues its requests: the application channel in the program
// (ChannelFeedQueue), a recording fake in the tests. Each call returns the request's
// transaction id, with which its answer comes back. UI thread.

#include <cstdint>

#include "FeedRequests.h"

class FeedRequestQueue {
 public:
  virtual ~FeedRequestQueue() = default;
  virtual std::uint32_t QueuePublish(const FeedPost& post) = 0;               // 30008
  virtual std::uint32_t QueueDelete(std::int32_t itemSid) = 0;                // 30010
  virtual std::uint32_t QueueComment(const FeedCommentRequest& comment) = 0;  // 30016
  // 30018 (like the item) or 30032 (remove a comment or an own like).
  virtual std::uint32_t QueueCommentOp(std::uint16_t command, std::int32_t sid) = 0;
};

// The requests of the application channel (FeedRequests.h).
class ChannelFeedQueue final : public FeedRequestQueue {
 public:
  std::uint32_t QueuePublish(const FeedPost& post) override { return QueueFeedPublish(post); }
  std::uint32_t QueueDelete(std::int32_t itemSid) override { return QueueFeedDelete(itemSid); }
  std::uint32_t QueueComment(const FeedCommentRequest& comment) override {
    return QueueFeedComment(comment);
  }
  std::uint32_t QueueCommentOp(std::uint16_t command, std::int32_t sid) override {
    return QueueFeedCommentOp(command, sid);
  }
};
