/*
 * Writes the user's own posts, comments and likes to the local database first, then queues the
 * request, and settles the row when the answer comes. A new row has sid -1 until it is confirmed;
 * the transid from the queue leads from the answer back to the row, through m_pendingFeed for
 * posts and comments and m_pendingLike for likes and unlikes. Success writes the real sid, and
 * failure deletes the row only while its sid is still -1. Database work sits in inner blocks where
 * a queue or notifier call follows, so the feed lock is released first.
 */
#include "FeedController.h"

#include <QStringList>

#include <optional>

#include "CommandNumbers.h"
#include "FeedConnection.h"
#include "SqlTransaction.h"

namespace {

// Mentions of contact 12 at position 0 and contact 7 at position 5 become "0,12;5,7;".
QString MentionText(const std::vector<FeedMentionRef>& mentions) {
  QString text;
  for (const FeedMentionRef& mention : mentions)
    text += QStringLiteral("%1,%2;").arg(mention.position).arg(mention.contactid);
  return text;
}

std::vector<FeedMentionRef> WireMentions(const std::vector<MentionRef>& mentions) {
  std::vector<FeedMentionRef> wire;
  for (const MentionRef& mention : mentions)
    wire.push_back({mention.position, mention.contactid});
  return wire;
}

}  // namespace

FeedController::FeedController(FeedRequestQueue& queue, FeedNotifier& notifier, std::int32_t ownId,
                               QString ownDomain, std::function<std::int64_t()> now)
    : m_queue(queue),
      m_notifier(notifier),
      m_ownId(ownId),
      m_ownDomain(std::move(ownDomain)),
      m_now(std::move(now)) {}

// The row starts with state 1 and turns to 0 in OnFeedPublished. Receivers are saved only for
// recv_type 1, as unsigned numbers, so an id of -1 is written as 4294967295. If the insert fails,
// nothing is queued.
bool FeedController::StoreOwnFeed(const FeedPost& post) {
  QStringList departments;
  if (post.recv_type == 1) {
    for (const std::int32_t id : post.receivers)
      departments << QString::number(static_cast<std::uint32_t>(id));
  }
  const bool located = post.noPosition == 0;
  std::int64_t rowId = 0;
  {
    FeedConnection feed;
    if (!feed.Run(QStringLiteral(
                      "INSERT INTO dongtai(sid,domain,source_type,source_contactid,source_sid,"
                      "contactid,content,at_id,recv_type,recv_department,position,position_text,"
                      "state,issue_time,comment_time) VALUES(-1,?,?,?,?,?,?,?,?,?,?,?,1,0,0)"),
                  {m_ownDomain, post.source_type, post.source_contactid, post.source_sid, m_ownId,
                   post.content, MentionText(post.mentions), post.recv_type, departments.join(u','),
                   located ? post.longitude + u',' + post.latitude : QString(),
                   located ? post.positionText : QString()}))
      return false;
    rowId = feed.Db().GetLastInsertId();
  }
  const std::uint32_t transid = m_queue.QueuePublish(post);
  // The second value tells OnFeedPublished what was sent: the source's sid for a forward, -1 for a
  // plain post.
  m_pendingFeed[transid] = {rowId, post.source_sid != 0 ? post.source_sid : -1};
  return true;
}

// Whatever position or receivers the page's record carries are wiped, so a forward is stored
// without a place and with recv_type 0.
bool FeedController::ForwardFromPage(FeedPost post,
                                     const std::vector<MentionCandidate>& candidates) {
  std::vector<MentionRef> mentions;
  post.content = ExtractMentions(post.content, candidates, mentions);
  post.mentions = WireMentions(mentions);
  post.noPosition = 1;
  post.longitude.clear();
  post.latitude.clear();
  post.positionText.clear();
  post.recv_type = 0;
  post.receivers.clear();
  return StoreOwnFeed(post);
}

void FeedController::RequestFeedDelete(std::int32_t itemSid) {
  m_queue.QueueDelete(itemSid);
}

// An unknown transid is ignored, and erasing the entry makes a repeated answer harmless to the
// row. Listeners are told only if the update really changed a row.
void FeedController::OnFeedPublished(std::uint32_t transid, std::uint32_t errcode,
                                     std::int32_t sid) {
  const auto pending = m_pendingFeed.find(transid);
  if (pending == m_pendingFeed.end()) return;
  // Copied because erasing the entry invalidates the iterator.
  const PendingFeed own = pending->second;
  m_pendingFeed.erase(pending);
  {
    FeedConnection feed;
    if (errcode != 0) {
      feed.Run(QStringLiteral("DELETE FROM dongtai WHERE id=? AND sid=-1"), {own.rowId});
      return;
    }
    // The post is live from now on, at the time it was confirmed, so that the home list
    // shows it before the server's copy of it arrives.
    if (!feed.Run(
            QStringLiteral("UPDATE dongtai SET sid=?,state=0,issue_time=? WHERE id=? AND sid=-1"),
            {sid, static_cast<std::int32_t>(m_now()), own.rowId}) ||
        feed.Db().ChangedRows() == 0)
      return;
  }
  if (own.second == -1) {
    m_notifier.PostPublished();
  } else {
    m_notifier.ForwardPublished(own.second);
  }
  m_notifier.FeedListChanged();
}

// The row is kept and only marked with state 1.
void FeedController::MarkFeedDeleted(std::int32_t sid) {
  FeedConnection feed;
  feed.Run(QStringLiteral("UPDATE dongtai SET state=1 WHERE sid=?"), {sid});
}

// The empty check looks at the text as typed, before mentions are extracted.
bool FeedController::CommentFromPage(FeedCommentRequest request, int mode,
                                     const std::vector<MentionCandidate>& candidates) {
  if (request.content.isEmpty()) {
    m_notifier.ShowMessage(QStringLiteral("评论内容不能为空！"));
    return false;
  }
  // Only mode 2 is a reply; for other modes leftover reply ids would tie the comment to someone
  // else's.
  if (mode != 2) {
    request.reply_id = 0;
    request.reply_comment_id = 0;
  }
  std::vector<MentionRef> mentions;
  request.content = ExtractMentions(request.content, candidates, mentions);
  request.mentions = WireMentions(mentions);
  return StoreOwnComment(request);
}

// Comments are type 0 in the table they share with likes, which are type 1. Unlike a post, the row
// has state 0 from the start.
bool FeedController::StoreOwnComment(const FeedCommentRequest& request) {
  std::int64_t rowId = 0;
  {
    FeedConnection feed;
    if (!feed.Run(QStringLiteral(
                      "INSERT INTO dongtai_comment(sid,dongtai_sid,contactid,type,content,at_id,"
                      "reply_id,reply_comment_id,comment_time,state) VALUES(-1,?,?,0,?,?,?,?,0,0)"),
                  {request.feedSid, m_ownId, request.content, MentionText(request.mentions),
                   request.reply_id, request.reply_comment_id}))
      return false;
    rowId = feed.Db().GetLastInsertId();
  }
  const std::uint32_t transid = m_queue.QueueComment(request);
  m_pendingFeed[transid] = {rowId, request.feedSid};
  return true;
}

// Returns the sid of the commented item on success and failure alike, so the caller can tell which
// item changed; 0 means the transid was not pending.
std::int32_t FeedController::OnCommentAnswer(std::uint32_t errcode, std::int32_t commentSid,
                                             std::uint32_t transid, std::int32_t commentTime) {
  const auto pending = m_pendingFeed.find(transid);
  if (pending == m_pendingFeed.end()) return 0;
  const PendingFeed own = pending->second;
  m_pendingFeed.erase(pending);
  FeedConnection feed;
  if (errcode == 0) {
    feed.Run(
        QStringLiteral("UPDATE dongtai_comment SET sid=?,comment_time=? WHERE id=? AND sid=-1"),
        {commentSid, commentTime, own.rowId});
  } else {
    feed.Run(QStringLiteral("DELETE FROM dongtai_comment WHERE id=? AND sid=-1"), {own.rowId});
  }
  return own.second;
}

// No pending entry is made and the row is not touched yet. OnLikeAnswer marks it, and takes the
// lack of an entry as the sign of a comment rather than a like.
void FeedController::RequestCommentDelete(std::int32_t commentSid) {
  m_queue.QueueCommentOp(CMDG_FEED_REMOVE_COMMENT, commentSid);
}

// The search and the insert share one transaction, which keeps a second like of the same item from
// adding another row.
void FeedController::StoreOwnLike(std::int32_t itemSid) {
  std::int64_t rowId = 0;
  {
    FeedConnection feed;
    SqlTransaction transaction(feed.Db());
    if (!transaction.IsOpen()) return feed.Fail();
    const auto existing = feed.First(
        QStringLiteral(
            "SELECT id FROM dongtai_comment WHERE dongtai_sid=? AND contactid=? AND type=1"),
        {itemSid, m_ownId});
    // An existing row is reused unchanged, for example one left with state 1 by an earlier unlike;
    // the answer then gives it a new sid and state 0.
    if (existing) {
      rowId = *existing;
    } else {
      if (!feed.Run(
              QStringLiteral("INSERT INTO dongtai_comment(sid,dongtai_sid,contactid,type,content,"
                             "at_id,reply_id,reply_comment_id,comment_time,state) "
                             "VALUES(-1,?,?,1,'','',0,-1,0,1)"),
              {itemSid, m_ownId}))
        return;
      rowId = feed.Db().GetLastInsertId();
    }
    if (!transaction.Commit()) return feed.Fail();
  }
  m_pendingLike[m_queue.QueueCommentOp(CMDG_FEED_LIKE, itemSid)] = rowId;
}

void FeedController::RequestUnlike(std::int32_t likeSid) {
  // kUnlike takes the place of a row id. It must stay negative, so that a failed unlike deletes no
  // row, and differ from -1, which stands for no entry.
  m_pendingLike[m_queue.QueueCommentOp(CMDG_FEED_REMOVE_COMMENT, likeSid)] = kUnlike;
}

// Handles answers to likes, unlikes and comment deletions. For a like, sid is the new sid of the
// like row and local finds the row; for a removal, sid itself names the row to mark.
void FeedController::OnLikeAnswer(std::uint32_t errcode, std::uint16_t command,
                                  std::uint32_t transid, std::int32_t sid, std::int32_t time) {
  std::int64_t local = -1;
  if (const auto pending = m_pendingLike.find(transid); pending != m_pendingLike.end()) {
    local = pending->second;
    m_pendingLike.erase(pending);
  }
  std::optional<std::int64_t> itemSid;
  {
    FeedConnection feed;
    if (errcode != 0) {
      // Only a like row made for this request goes; one confirmed earlier stays.
      if (local >= 0)
        feed.Run(QStringLiteral("DELETE FROM dongtai_comment WHERE id=? AND sid=-1"), {local});
      return;
    }
    // A like answer without a local row has nothing to update. A removal answer goes on without
    // one, since comment deletions register none.
    if (command == CMDG_FEED_LIKE_ANSWER && local < 0) return;
    if (command != CMDG_FEED_LIKE_ANSWER && command != CMDG_FEED_REMOVE_COMMENT_ANSWER) return;
    SqlTransaction transaction(feed.Db());
    if (!transaction.IsOpen()) return feed.Fail();
    if (command == CMDG_FEED_LIKE_ANSWER) {
      // The item's sid is fetched here because the answer carries only the like's sid, while the
      // notifier needs the item.
      itemSid = feed.First(
          QStringLiteral("SELECT dongtai_sid FROM dongtai_comment WHERE id=? AND type=1"), {local});
      if (!feed.Run(
              QStringLiteral("UPDATE dongtai_comment SET sid=?,comment_time=?,state=0 WHERE id=?"),
              {sid, time, local}))
        return;
    } else {
      itemSid =
          feed.First(QStringLiteral("SELECT dongtai_sid FROM dongtai_comment WHERE sid=?"), {sid});
      if (!feed.Run(QStringLiteral("UPDATE dongtai_comment SET state=1 WHERE sid=?"), {sid}))
        return;
    }
    if (!transaction.Commit()) return feed.Fail();
  }
  // From here the change is committed. A missing item sid suppresses the like and unlike notices,
  // but a comment's removal is reported by its own sid.
  if (command == CMDG_FEED_LIKE_ANSWER) {
    if (itemSid) m_notifier.LikeConfirmed(sid, static_cast<std::int32_t>(*itemSid));
  } else if (local == -1) {
    m_notifier.CommentRemoved(sid);
  } else if (local == kUnlike && itemSid) {
    m_notifier.UnlikeConfirmed(static_cast<std::int32_t>(*itemSid));
  }
}

// The title is dropped; only the text reaches the notifier.
void FeedController::ShowMessageBox(const QString& /*title*/, const QString& text) {
  m_notifier.ShowMessage(text);
}
