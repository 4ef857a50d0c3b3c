/*
 * Reads one item or comment from the feed database and turns its text into HTML for a notice. The
 * three functions write to the caller's strings only after a row was found, and both comment
 * functions go through ReadComment.
 */
#include "FeedSummaries.h"

#include "FeedConnection.h"
#include "MentionText.h"

namespace {

struct CommentRow {
  QString html;
  std::int32_t replyCommentId = 0;
};

// The comment of that sid (the last row read wins, as comments have unique sids).
std::optional<CommentRow> ReadComment(std::int32_t sid) {
  std::optional<CommentRow> row;
  FeedConnection feed;
  feed.ForEach(QStringLiteral("select content,at_id,type,reply_comment_id from dongtai_comment "
                              "where sid=?"),
               {sid}, [&](const CSqlite& db) {
                 const QString content = db.GetText(QStringLiteral("content"));
                 // Only type 0 has its mentions rendered with at_id; the text of other types is
                 // just escaped.
                 row = CommentRow{db.GetInt(QStringLiteral("type")) == 0
                                      ? FeedTextHtml(content, db.GetText(QStringLiteral("at_id")),
                                                     MentionLinks::Inert)
                                      : content.toHtmlEscaped(),
                                  db.GetInt(QStringLiteral("reply_comment_id"))};
               });
  return row;
}

}  // namespace

bool GetFeedSummary(std::int32_t sid, QString& text) {
  FeedConnection feed;
  // Empty until a row is read, which tells a missing item from one with empty text.
  std::optional<std::pair<QString, QString>> item;
  feed.ForEach(QStringLiteral("select content,at_id from dongtai where sid=? and state=0"), {sid},
               [&](const CSqlite& db) { item.emplace(db.GetTextAt(0), db.GetTextAt(1)); });
  if (!item) return false;
  QString content = item->first;
  // Added before the rendering, so the mark passes through the same conversion as the text.
  if (feed.First(QStringLiteral("select id from dongtai_attach where sid=?"), {sid}))
    content += QStringLiteral("[图片]");
  text = FeedTextHtml(content, item->second, MentionLinks::Inert);
  return true;
}

void GetCommentSummary(std::int32_t commentSid, QString& text) {
  if (const auto row = ReadComment(commentSid)) text = row->html;
}

void GetReplySummary(std::int32_t commentSid, QString& answer, QString& answered) {
  const auto row = ReadComment(commentSid);
  if (!row) return;
  answer = row->html;
  if (row->replyCommentId == 0) return;
  // Goes back one step only; if the earlier comment is gone, answered keeps the caller's value.
  if (const auto earlier = ReadComment(row->replyCommentId)) answered = earlier->html;
}
