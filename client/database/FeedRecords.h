#pragma once
// The rows of the feed tables of dongtai.db as the store reads and writes them.

#include <QString>

#include <cstdint>

// One dongtai row: a post, a forward or an own post waiting for its sid (-1).
struct FeedItem {
  std::int32_t id = 0;
  std::int32_t sid = 0;
  QString domain;
  std::int32_t source_type = 0;
  std::int32_t source_contactid = 0;
  std::int32_t source_sid = 0;
  std::int32_t contactid = 0;
  QString content;
  QString at_id;  // "position,contactid;" per mention
  std::int32_t recv_type = 0;
  QString recv_department;  // receiver ids joined by ","
  QString position;         // longitude and latitude joined by ","
  QString position_text;
  std::int32_t state = 0;  // 0 live, 1 deleted or not yet confirmed
  std::int32_t issue_time = 0;
  std::int32_t comment_time = 0;
};

// One dongtai_comment row: a comment (type 0) or a like (type 1).
struct FeedComment {
  std::int32_t id = 0;
  std::int32_t sid = 0;  // -1 until the server answered
  std::int32_t dongtai_sid = 0;
  std::int32_t contactid = 0;
  std::int32_t type = 0;
  QString content;
  QString at_id;
  std::int32_t reply_id = 0;
  std::int32_t reply_comment_id = 0;
  std::int32_t comment_time = 0;
  std::int32_t state = 0;
};

// One dongtai_attach row: a picture of a post.
struct FeedAttachment {
  std::int32_t id = 0;
  std::int32_t sid = 0;
  std::uint32_t fileid = 0;
  std::int32_t filesize = 0;
  std::int32_t pic_length = 0;
  std::int32_t pic_width = 0;
};

// One dongtai_at row: type 0 a mention in the post, 1 in one of its comments.
struct FeedMention {
  std::int32_t id = 0;
  std::int32_t sid = 0;
  std::int32_t type = 0;
  std::int32_t position = 0;
  std::int32_t contactid = 0;
};

// One dongtai_message row: a notification about the user's posts and comments.
struct FeedMessage {
  std::int32_t id = 0;
  std::int32_t dongtai_sid = 0;
  std::int32_t comment_sid = 0;
  std::int32_t fromid = 0;
  std::int32_t type = 0;  // 3 a like
  std::int32_t update_time = 0;
  std::int32_t state = 0;
  std::int32_t read_state = 0;
};

// The sid and comment_time of one stored post, for the update check.
struct FeedCheckEntry {
  std::int32_t sid = 0;
  std::int32_t comment_time = 0;
};
