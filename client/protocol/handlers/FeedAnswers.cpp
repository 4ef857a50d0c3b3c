/*
 * Decodes the feed answers and turns each into calls on the feed store, calls on the feed windows
 * and messages to the main window. HandleFeedAnswer picks the handler by command; short
 * acknowledgements are read at fixed offsets through FieldAt, lists and details in sequence
 * through AppReader. Counts of lists are mostly checked against the bytes left before their
 * entries are read. The handlers share one value, the newest notice time, which 30021 sets and
 * 30025 hands on to mark messages read, so both must run on the same thread.
 */
#include "FeedAnswers.h"

#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>

#include "AppChannel.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "FeedAnswerCalls.h"
#include "FeedStore.h"
#include "FeedViewCalls.h"
#include "FeedWindowCalls.h"
#include "Log.h"
#include "PostQueue.h"
#include "WinFormat.h"

namespace {

// Written by 30021 and read by 30025, both on the main window's thread.
std::int32_t g_newestNoticeTime = 0;

const QString kNoticeTitle = QStringLiteral("提示");
const QString kDeletedByAuthor = QStringLiteral("该动态已被作者删除。");

// The offset counts from the start of the packet, not of the body. An answer of 24 bytes has a
// field at 20 but none at 24, and a reassembled answer has none at all, so the handlers that need
// one return without acting.
std::optional<std::uint32_t> FieldAt(const InboundPacket& answer, std::size_t offset) {
  if (answer.IsReassembled() || answer.Size() < offset + 4) return std::nullopt;
  return LoadU32BE(answer.Data() + offset);
}

// Shows a message box over the feed window, when it is open.
void ShowWhenOpen(const QString& text) {
  if (FeedWindowCalls::Current().IsOpen())
    FeedAnswerCalls::Current().ShowMessageBox(kNoticeTitle, text);
}

void PostKeys(const Msg<std::vector<FeedInfoKey>>& message, std::vector<FeedInfoKey> keys,
              WPARAM transid = 0) {
  PostToWindow(GetMainWindowHandle(), message, transid,
               std::make_unique<std::vector<FeedInfoKey>>(std::move(keys)));
}

// "position,contactid;" per mention.
QString MentionText(const std::vector<FeedMention>& mentions) {
  QString text;
  // A mention of contact 42 at position 3 adds "3,42;". No mentions leave the text empty.
  for (const FeedMention& mention : mentions)
    text += QString::number(mention.position) + u',' + QString::number(mention.contactid) + u';';
  return text;
}

bool ReadMentions(AppReader& reader, std::int32_t sid, std::int32_t type,
                  std::vector<FeedMention>& mentions) {
  std::uint32_t count = 0;
  // A mention takes 8 bytes, so with 20 bytes left a count of 3 is refused. Dividing the
  // remainder, rather than multiplying the count, cannot overflow.
  if (!reader.U32(count) || count > reader.Remaining() / 8) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    FeedMention mention;
    mention.sid = sid;
    mention.type = type;
    reader.I32(mention.position);
    reader.I32(mention.contactid);
    mentions.push_back(mention);
  }
  return reader.Ok();
}

// One post of 30015 with what belongs to it.
struct PostDetails {
  FeedItem item;
  std::vector<FeedMention> mentions;
  std::vector<FeedAttachment> pictures;
  std::vector<FeedComment> comments;
  bool unavailable = false;
};

// Appends one comment to the post that is being read. The post's sid must already be set, because
// the comment and its mentions are stored under it.
bool ReadComment(AppReader& reader, PostDetails& post) {
  FeedComment comment;
  comment.dongtai_sid = post.item.sid;
  std::int32_t removed = 0;
  reader.I32(comment.type);
  reader.I32(comment.sid);
  reader.I32(comment.comment_time);
  reader.I32(comment.contactid);
  if (!reader.I32(removed)) return false;
  comment.state = removed != 0 ? 1 : 0;
  // A removed comment, or one whose type is not 0, ends after the five values above. Reading a
  // text here would take bytes of the next comment.
  if (removed == 0 && comment.type == 0) {
    std::vector<FeedMention> mentions;
    reader.I32(comment.reply_id);
    reader.I32(comment.reply_comment_id);
    reader.Text(comment.content);
    // Type 1 marks mentions made in comments; ReadPost uses 0 for those in the post itself. Both
    // kinds end up in one list.
    if (!ReadMentions(reader, post.item.sid, 1, mentions)) return false;
    comment.at_id = MentionText(mentions);
    post.mentions.insert(post.mentions.end(), mentions.begin(), mentions.end());
  }
  // The post keeps the latest time among its comments, removed ones included.
  post.item.comment_time = std::max(post.item.comment_time, comment.comment_time);
  post.comments.push_back(std::move(comment));
  return true;
}

// Reads one post in the order sent, where flags decide which parts are present. False means the
// answer cannot be read further, since the start of the next post is then unknown.
bool ReadPost(AppReader& reader, PostDetails& post) {
  FeedItem& item = post.item;
  std::uint32_t unavailable = 0, noPosition = 0, receiverFlag = 0, count = 0;
  reader.I32(item.sid);
  reader.I32(item.state);
  if (!reader.U32(unavailable)) return false;
  // An unavailable post ends here. The result is still true, so the caller can skip it and go on
  // with the next one.
  if (unavailable != 0) {
    post.unavailable = true;
    return true;
  }
  reader.I32(item.contactid);
  reader.I32(item.issue_time);
  reader.I32(item.source_type);
  reader.Text(item.content);
  reader.I32(item.source_contactid);
  reader.I32(item.source_sid);
  if (!reader.U32(noPosition)) return false;
  if (noPosition == 0) {
    QString longitude, latitude;
    reader.Text(longitude);
    reader.Text(latitude);
    reader.Text(item.position_text);
    item.position = longitude + u',' + latitude;
  }
  if (!ReadMentions(reader, item.sid, 0, post.mentions)) return false;
  // Must come before the comments are read: they append their own mentions to the same list, which
  // would then show up in the post's text.
  item.at_id = MentionText(post.mentions);
  if (!reader.U32(receiverFlag)) return false;
  // A receiver list follows only when the flag is 1. Receivers 7 and 12 are kept as "7,12".
  if (receiverFlag == 1) {
    if (!reader.U32(count) || count > reader.Remaining() / 4) return false;
    QStringList receivers;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t id = 0;
      reader.U32(id);
      receivers << QString::number(id);
    }
    item.recv_type = 1;
    item.recv_department = receivers.join(u',');
  }
  if (!reader.U32(count) || count > reader.Remaining() / 16) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    FeedAttachment picture;
    picture.sid = item.sid;
    reader.U32(picture.fileid);
    reader.I32(picture.filesize);
    reader.I32(picture.pic_length);
    reader.I32(picture.pic_width);
    post.pictures.push_back(picture);
  }
  // 20 bytes is the shortest comment, the five values that a removed one has.
  if (!reader.U32(count) || count > reader.Remaining() / 20) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!ReadComment(reader, post)) return false;
  }
  return reader.Ok();
}

// The posts of 30013 (author 0: each post names its own) and 30023 (one author for all).
int StoreListedPosts(const InboundPacket& answer, bool oneAuthor) {
  AppReader reader(answer);
  std::int32_t author = 0;
  std::uint32_t count = 0;
  if (oneAuthor && !reader.I32(author)) return -1;
  // An entry takes 12 bytes with a common author and 16 without. With 47 bytes left, at most 3 or
  // 2 entries are accepted.
  if (!reader.U32(count) || count > reader.Remaining() / (oneAuthor ? 12 : 16)) return -1;
  std::vector<FeedItem> items;
  std::vector<FeedInfoKey> keys;
  for (std::uint32_t i = 0; i < count; ++i) {
    FeedItem item;
    if (oneAuthor) {
      reader.Skip(1);
      reader.I32(item.sid);
      reader.I32(item.state);
      item.contactid = author;
    } else {
      reader.I32(item.sid);
      reader.I32(item.contactid);
      reader.I32(item.issue_time);
      reader.I32(item.state);
    }
    if (!reader.Ok()) return -1;
    // Only posts in state 0 get a key, but the others are saved as well, with their state.
    if (item.state == 0) keys.push_back({item.sid, 1, 0});
    items.push_back(std::move(item));
  }
  if (!items.empty()) SaveFeed(items);
  // Posted even when there are no keys, so a readable list always leads to this message. A
  // malformed one returns earlier, with nothing saved or posted.
  PostKeys(kMsgFeedInfoKeys, std::move(keys));
  return 0;
}

}  // namespace

// Stays 0 until a 30021 has been read to its end.
std::int32_t NewestFeedNoticeTime() {
  return g_newestNoticeTime;
}

void OnFeedPublishAck(const InboundPacket& answer) {
  const auto transid = FieldAt(answer, 12);
  const auto sid = FieldAt(answer, 16);
  const auto errcode = FieldAt(answer, 20);
  if (!transid || !sid || !errcode) return;
  FeedAnswerCalls& mainWindow = FeedAnswerCalls::Current();
  // The main window learns of every outcome, success included, before a box is shown. Codes above
  // 4 bring no box.
  mainWindow.OnFeedPublished(*transid, *errcode, static_cast<std::int32_t>(*sid));
  if (*errcode >= 1 && *errcode <= 3) {
    mainWindow.ShowMessageBox(kNoticeTitle, WinFormat(u"动态发布失败。错误码：%d", *errcode));
  } else if (*errcode == 4) {
    mainWindow.ShowMessageBox(kNoticeTitle, kDeletedByAuthor);
  }
}

void OnFeedDeleteAck(const InboundPacket& answer) {
  const auto sid = FieldAt(answer, 16);
  const auto errcode = FieldAt(answer, 20);
  if (!sid || !errcode || *errcode != 0) return;
  FeedAnswerCalls::Current().MarkFeedDeleted(static_cast<std::int32_t>(*sid));
  FeedViewCalls::Current().PushFeedHtmlToViews(QString::number(*sid));
}

int OnFeedListDone(const InboundPacket& answer) {
  const int result = StoreListedPosts(answer, false);
  if (result == 0) LogInfo(u"动态列表查询完毕\r\n");
  return result;
}

void OnFeedAnswer30023(const InboundPacket& answer) {
  // The result is dropped, so HandleFeedAnswer returns 0 for this command even when the list is
  // malformed.
  StoreListedPosts(answer, true);
}

int OnFeedInfo(const InboundPacket& answer) {
  LogInfo(u"动态信息查询解析中...\r\n");
  AppReader reader(answer);
  std::uint32_t transid = 0, count = 0;
  if (!reader.U32(transid) || !reader.U32(count)) return -1;
  for (std::uint32_t i = 0; i < count; ++i) {
    PostDetails post;
    // Posts are stored one by one, so those before an unreadable post stay stored, while the
    // message that the query is done is not posted from here.
    if (!ReadPost(reader, post)) return -1;
    if (post.unavailable) continue;
    SaveFeedComments(post.comments);
    SaveFeedAttachments(post.pictures);
    SaveFeedMentions(post.mentions);
    UpdateFeed({post.item});
  }
  PostToWindow(GetMainWindowHandle(), kMsgFeedQueryDone, transid, 0);
  LogInfo(u"动态信息查询解析完毕\r\n");
  return 0;
}

void OnFeedCommentAck(const InboundPacket& answer) {
  const auto transid = FieldAt(answer, 12);
  const auto commentSid = FieldAt(answer, 16);
  const auto errcode = FieldAt(answer, 20);
  const auto time = FieldAt(answer, 24);
  if (!transid || !commentSid || !errcode || !time) return;
  // The answer carries the comment's sid but not the post's; this call returns the post's, which
  // the page shown below needs.
  const std::int32_t feedSid = FeedAnswerCalls::Current().OnCommentAnswer(
      *errcode, static_cast<std::int32_t>(*commentSid), *transid, static_cast<std::int32_t>(*time));
  if (*errcode == 0) {
    FeedWindowCalls& window = FeedWindowCalls::Current();
    if (window.IsOpen()) window.ShowFeedPage(feedSid);
  } else if (*errcode == 1) {
    ShowWhenOpen(QStringLiteral("评论失败。"));
  } else if (*errcode == 2) {
    ShowWhenOpen(kDeletedByAuthor);
  }
}

void OnFeedCommentOpAck(const InboundPacket& answer) {
  const auto transid = FieldAt(answer, 12);
  const auto sid = FieldAt(answer, 16);
  const auto errcode = FieldAt(answer, 20);
  const auto time = FieldAt(answer, 24);
  if (!transid || !sid || !errcode || !time) return;
  // Code 3 is dropped without a call or a box. Other codes go on together with the command, which
  // tells the two answers served here apart.
  if (*errcode != 3) {
    FeedAnswerCalls::Current().OnLikeAnswer(*errcode, answer.Command(), *transid,
                                            static_cast<std::int32_t>(*sid),
                                            static_cast<std::int32_t>(*time));
  }
  if (*errcode == 2) ShowWhenOpen(kDeletedByAuthor);
}

void OnFeedAnswer30021(const InboundPacket& answer) {
  AppReader reader(answer);
  std::int32_t newest = 0;
  std::uint32_t count = 0;
  if (!reader.Skip(1) || !reader.I32(newest) || !reader.U32(count)) return;
  std::vector<std::int32_t> ids;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t id = 0;
    std::uint32_t flag = 0;
    reader.I32(id);
    if (!reader.U32(flag)) return;
    // Only ids whose flag is 0 are asked for with 30024.
    if (flag == 0) ids.push_back(id);
  }
  // Set only after the whole list was read, so a truncated answer leaves the former time in place.
  g_newestNoticeTime = newest;
  if (!ids.empty()) QueueFeed30024(ids);
}

int OnFeedRelatedCount(const InboundPacket& answer) {
  AppReader reader(answer);
  std::uint32_t count = 0;
  // 28 bytes are the seven values of one message. A malformed answer returns 0, the same as one
  // that brings nothing new.
  if (!reader.Skip(1) || !reader.U32(count) || count > reader.Remaining() / 28) return 0;
  std::vector<FeedMessage> messages;
  for (std::uint32_t i = 0; i < count; ++i) {
    FeedMessage message;
    reader.I32(message.id);
    reader.I32(message.state);
    reader.I32(message.type);
    reader.I32(message.update_time);
    reader.I32(message.fromid);
    reader.I32(message.dongtai_sid);
    reader.I32(message.comment_sid);
    messages.push_back(message);
  }
  if (!reader.Ok()) return 0;
  int added = 0;
  if (!messages.empty())
    added = SaveFeedMessages(messages, static_cast<std::int32_t>(OwnUserId.load()));
  // Runs for an empty list too, and after the save, with the time of the last complete 30021.
  MarkFeedMessagesRead(g_newestNoticeTime);
  return added;
}

void OnFeedAnswer30027(const InboundPacket& answer) {
  const auto value = FieldAt(answer, 16);
  const auto errcode = FieldAt(answer, 20);
  if (value && errcode && *errcode == 0) MarkFeedMessagesRead(static_cast<std::int32_t>(*value));
}

void OnFeedAnswer30029(const InboundPacket& /*answer*/) {}

int OnFeedUpdateListDone(const InboundPacket& answer) {
  AppReader reader(answer);
  std::uint32_t transid = 0, count = 0;
  if (!reader.U32(transid) || !reader.U32(count) || count > reader.Remaining() / 8) return -1;
  std::vector<FeedInfoKey> keys;
  for (std::uint32_t i = 0; i < count; ++i) {
    FeedInfoKey key;
    reader.I32(key.sid);
    reader.Skip(1);
    keys.push_back(key);
  }
  if (!reader.Ok()) return -1;
  // Posted even without keys, so the check with this transaction number still gets its answer.
  PostKeys(kMsgFeedUpdateKeys, std::move(keys), transid);
  LogInfo(u"动态更新列表查询完毕\r\n");
  return 0;
}

void OnFeedAnswer30034(const InboundPacket& answer) {
  // 14 bytes are the least that hold the 16-bit kind at offset 12.
  if (answer.IsReassembled() || answer.Size() < 14) return;
  const std::uint16_t kind = LoadU16BE(answer.Data() + 12);
  if (kind == 5 || kind == 6) PostToWindow(GetMainWindowHandle(), kMsgFeedUnread, kind, 0);
}

// A result of 0 does not prove that an answer was understood: handlers without a result and
// unknown commands give it too. For 30025 the result is a count, not a status.
int HandleFeedAnswer(const InboundPacket& answer) {
  switch (answer.Command()) {
    case CMDG_FEED_PUBLISH_ANSWER:
      OnFeedPublishAck(answer);
      return 0;
    case CMDG_FEED_DELETE_ANSWER:
      OnFeedDeleteAck(answer);
      return 0;
    case CMDG_FEED_LIST:
      return OnFeedListDone(answer);
    case CMDG_FEED_DETAILS:
      return OnFeedInfo(answer);
    case CMDG_FEED_COMMENT_ANSWER:
      OnFeedCommentAck(answer);
      return 0;
    case CMDG_FEED_LIKE_ANSWER:
    case CMDG_FEED_REMOVE_COMMENT_ANSWER:
      OnFeedCommentOpAck(answer);
      return 0;
    case CMDG_FEED_NOTICE_LIST:
      OnFeedAnswer30021(answer);
      return 0;
    case CMDG_FEED_AUTHOR_POSTS:
      OnFeedAnswer30023(answer);
      return 0;
    case CMDG_FEED_NOTICE_DETAILS:
      return OnFeedRelatedCount(answer);
    case CMDG_FEED_NOTICE_ANSWER:
      OnFeedAnswer30027(answer);
      return 0;
    case CMDG_FEED_ANSWER_30029:
      OnFeedAnswer30029(answer);
      return 0;
    case CMDG_FEED_UPDATE_LIST:
      return OnFeedUpdateListDone(answer);
    case CMDG_FEED_ACTIVITY_NOTICE:
      OnFeedAnswer30034(answer);
      return 0;
    default:
      return 0;
  }
}
