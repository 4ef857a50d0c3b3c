/*
 * Builds the activity-feed requests as AppBody values and hands them to QueueAppRequest. Most
 * bodies open with a fresh transaction number, which is returned so that the caller can recognise
 * the answer; the two time queries carry just a time. Lists are written as a count followed by
 * their entries, and optional parts follow a flag or kind that tells the reader whether they are
 * present, so the field order must not change. The last argument of QueueAppRequest is false for
 * the short fixed bodies and true for those that grow with text or lists.
 */
#include "FeedRequests.h"

#include "AppChannel.h"
#include "CommandNumbers.h"
#include "FeedStore.h"
#include "FeedValues.h"
#include "Log.h"
#include "TransactionIds.h"

namespace {

// The count is written even when it is 0, because the fields after the mentions could not be
// located without it.
void AppendMentions(AppBody& body, const std::vector<FeedMentionRef>& mentions) {
  body.U32(static_cast<std::uint32_t>(mentions.size()));
  for (const FeedMentionRef& mention : mentions)
    body.U32(static_cast<std::uint32_t>(mention.position))
        .U32(static_cast<std::uint32_t>(mention.contactid));
}

// A single-packet request of a transaction number and one value.
std::uint32_t QueueNumbered(std::uint16_t command, std::int32_t value) {
  const std::uint32_t transid = NextTransactionId();
  AppBody body;
  // The cast keeps the bit pattern of a negative value: -1 travels as 4294967295.
  body.U32(transid).U32(static_cast<std::uint32_t>(value));
  QueueAppRequest(command, body.Bytes(), false);
  return transid;
}

// A single-packet request of one time value.
void QueueTimeQuery(std::uint16_t command, std::int32_t time) {
  AppBody body;
  body.U32(static_cast<std::uint32_t>(time));
  QueueAppRequest(command, body.Bytes(), false);
}

// The 30030 request of stored posts.
std::uint32_t QueueFeedCheck(const std::vector<FeedCheckEntry>& entries) {
  std::vector<FeedCheckPair> posts;
  posts.reserve(entries.size());
  // Keeps the two fields the request needs, in the order the store delivered the entries.
  for (const FeedCheckEntry& entry : entries)
    posts.push_back({entry.sid, entry.comment_time});
  return QueueFeedQuery30030(posts);
}

}  // namespace

std::uint32_t QueueFeedPublish(const FeedPost& post) {
  const std::uint32_t transid = NextTransactionId();
  AppBody body;
  body.U32(transid)
      .U32(static_cast<std::uint32_t>(post.source_type))
      .Text(post.content)
      .U32(static_cast<std::uint32_t>(post.source_contactid))
      .U32(static_cast<std::uint32_t>(post.source_sid))
      .U32(post.noPosition);
  // The three position texts exist in the body just when the flag before them is 0. Writing them
  // with flag 1 would shift the fields that follow.
  if (post.noPosition == 0) body.Text(post.longitude).Text(post.latitude).Text(post.positionText);
  AppendMentions(body, post.mentions);
  body.U32(static_cast<std::uint32_t>(post.recv_type));
  // For other values of recv_type not even a receiver count is written, so the picture count comes
  // directly after the type. With type 1 and no receivers, a 0 count stands between them.
  if (post.recv_type == 1) {
    body.U32(static_cast<std::uint32_t>(post.receivers.size()));
    for (const std::int32_t id : post.receivers)
      body.U32(static_cast<std::uint32_t>(id));
  }
  // Always present, so a post without pictures ends with a 0 count.
  body.U32(static_cast<std::uint32_t>(post.pictures.size()));
  for (const FeedPicture& picture : post.pictures) {
    body.U32(picture.fileid)
        .U32(static_cast<std::uint32_t>(picture.filesize))
        .U32(static_cast<std::uint32_t>(picture.pic_length))
        .U32(static_cast<std::uint32_t>(picture.pic_width));
  }
  QueueAppRequest(CMDG_FEED_PUBLISH, body.Bytes(), true);
  return transid;
}

std::uint32_t QueueFeedDelete(std::int32_t sid) {
  return QueueNumbered(CMDG_FEED_DELETE, sid);
}

std::uint32_t QueueFeedListQuery(std::int32_t newestIssueTime) {
  QueueTimeQuery(CMDG_FEED_LIST_REQUEST, newestIssueTime);
  // The body has no transaction number, hence the constant 0 for callers that expect one.
  return 0;
}

std::uint32_t QueueFeedInfoQuery(const std::vector<FeedInfoKey>& keys) {
  LogInfo(u"动态信息查询中...\r\n");
  const std::uint32_t transid = NextTransactionId();
  AppBody body;
  body.U32(transid).U32(static_cast<std::uint32_t>(keys.size()));
  for (const FeedInfoKey& key : keys) {
    body.U32(static_cast<std::uint32_t>(key.sid)).U32(static_cast<std::uint32_t>(key.kind));
    // Entries differ in length: 8 bytes, or 12 for kind 2. Keys of kinds 1 and 2 together give 8 +
    // 8 + 12 = 28 bytes with the transaction number and count.
    if (key.kind == 2) body.U32(static_cast<std::uint32_t>(key.value));
  }
  QueueAppRequest(CMDG_FEED_DETAILS_REQUEST, body.Bytes(), true);
  return transid;
}

std::uint32_t QueueFeedComment(const FeedCommentRequest& comment) {
  const std::uint32_t transid = NextTransactionId();
  AppBody body;
  body.U32(transid)
      .U32(static_cast<std::uint32_t>(comment.feedSid))
      .U32(static_cast<std::uint32_t>(comment.reply_id))
      .U32(static_cast<std::uint32_t>(comment.reply_comment_id))
      .Text(comment.content);
  AppendMentions(body, comment.mentions);
  QueueAppRequest(CMDG_FEED_COMMENT, body.Bytes(), true);
  return transid;
}

std::uint32_t QueueFeedCommentOp(std::uint16_t command, std::int32_t sid) {
  return QueueNumbered(command, sid);
}

void QueueFeedUpdateList(std::int32_t newestNoticeTime) {
  QueueTimeQuery(CMDG_FEED_NOTICE_LIST_REQUEST, newestNoticeTime);
}

void QueueFeed30024(const std::vector<std::int32_t>& noticeIds) {
  AppBody body;
  // The number is written because the body begins with one, but it is not returned, so the caller
  // cannot match the answer by it.
  body.U32(NextTransactionId()).U32(static_cast<std::uint32_t>(noticeIds.size()));
  for (const std::int32_t id : noticeIds)
    body.U32(static_cast<std::uint32_t>(id));
  QueueAppRequest(CMDG_FEED_NOTICE_DETAILS_REQUEST, body.Bytes(), true);
}

std::uint32_t QueueFeedQuery30030(const std::vector<FeedCheckPair>& posts) {
  // An empty list is not filtered out here; it is sent with a count of 0.
  const std::uint32_t transid = NextTransactionId();
  AppBody body;
  body.U32(transid).U32(static_cast<std::uint32_t>(posts.size()));
  for (const FeedCheckPair& post : posts)
    body.U32(static_cast<std::uint32_t>(post.sid))
        .U32(static_cast<std::uint32_t>(post.comment_time));
  QueueAppRequest(CMDG_FEED_UPDATE_QUERY, body.Bytes(), true);
  return transid;
}

std::uint32_t RequestFeedCheck(int n) {
  std::vector<FeedCheckEntry> entries;
  GetLatestFeedSids(entries, n);
  return QueueFeedCheck(entries);
}

void RequestContactFeedCheck(int n) {
  // Read once into a local, so the check for 0 and the store query use the same contact.
  const std::int32_t contactId = PersonalContactId;
  if (contactId == 0) return;
  std::vector<FeedCheckEntry> entries;
  GetContactFeedSids(entries, n, contactId);
  // The transaction number is dropped here, unlike in RequestFeedCheck.
  QueueFeedCheck(entries);
}
