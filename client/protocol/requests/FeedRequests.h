#pragma once
// The activity-feed requests of the application channel, built by the feed windows. Every
// request but the two time queries begins with the next process-wide transaction number,
// which the builders return where the caller matches the answer with it.

#include <QString>

#include <cstdint>
#include <vector>

#include "CommandNumbers.h"

// A mention: the character position in the stored text and the contact.
struct FeedMentionRef {
  std::int32_t position = 0;
  std::int32_t contactid = 0;
};

// A picture of a post on the attachment server.
struct FeedPicture {
  std::uint32_t fileid = 0;
  std::int32_t filesize = 0;
  std::int32_t pic_length = 0;
  std::int32_t pic_width = 0;
};

// The post to publish, as the publish window fills it.
struct FeedPost {
  std::int32_t source_type = 1;
  QString content;
  std::int32_t source_contactid = 0;
  std::int32_t source_sid = 0;
  std::uint32_t noPosition = 1;  // 0: longitude, latitude and the position text are known
  QString longitude;
  QString latitude;
  QString positionText;
  std::vector<FeedMentionRef> mentions;
  std::int32_t recv_type = 0;  // 1: only the receivers below
  std::vector<std::int32_t> receivers;
  std::vector<FeedPicture> pictures;
};

// A comment on a post (reply_id and reply_comment_id 0 for a plain comment).
struct FeedCommentRequest {
  std::int32_t feedSid = 0;
  std::int32_t reply_id = 0;
  std::int32_t reply_comment_id = 0;
  QString content;
  std::vector<FeedMentionRef> mentions;
};

// A refresh entry: the post's sid, a kind and, for kind 2, a value.
struct FeedInfoKey {
  std::int32_t sid = 0;
  std::int32_t kind = 1;
  std::int32_t value = 0;
  bool operator==(const FeedInfoKey&) const = default;
};

// A post of the update check: its sid and the time of its newest comment.
struct FeedCheckPair {
  std::int32_t sid = 0;
  std::int32_t comment_time = 0;
};

// Feed commands.

std::uint32_t QueueFeedPublish(const FeedPost& post);                    // 30008
std::uint32_t QueueFeedDelete(std::int32_t sid);                         // 30010
std::uint32_t QueueFeedListQuery(std::int32_t newestIssueTime);          // 30012, returns 0
std::uint32_t QueueFeedInfoQuery(const std::vector<FeedInfoKey>& keys);  // 30014
std::uint32_t QueueFeedComment(const FeedCommentRequest& comment);       // 30016
// 30018 (like a post) or 30032 (remove a comment or an own like).
std::uint32_t QueueFeedCommentOp(std::uint16_t command, std::int32_t sid);
void QueueFeedUpdateList(std::int32_t newestNoticeTime);  // 30020
void QueueFeed30024(const std::vector<std::int32_t>& noticeIds);
std::uint32_t QueueFeedQuery30030(const std::vector<FeedCheckPair>& posts);

// The change check (30030) of the store's n newest live posts: each with the time of its
// newest comment, so that the server answers with the posts that changed. Returns the
// transaction number, which the answer carries back.
std::uint32_t RequestFeedCheck(int n);
// The same for n posts of the contact whose personal page was opened (PersonalContactId);
// nothing while no personal page was opened.
void RequestContactFeedCheck(int n);
