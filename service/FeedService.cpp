/*
 * Answers the feed requests of the application channel from maps held in memory. A handler reads
 * its numbers and texts from the reader in wire order, returns without an answer when the leading
 * numbers are missing, and otherwise sends its result through the hub. Posts are looked up with
 * FindPost or CanSee, so visibility is decided in one place. Comments and likes share one type,
 * one number sequence and the path through AddToPost, which stores, answers and then notifies.
 * Deleting and removing only set flags, because the list and the update check still have to report
 * those entries to clients that hold them.
 */
#include "FeedService.h"

#include <algorithm>
#include <set>

#include "ChannelRequest.h"
#include "CommandNumbers.h"
#include "PersonQueries.h"
#include "ServiceLog.h"

namespace {

// 30034: a 16-bit kind at 12, two bytes not used, a number at 16.
std::vector<std::uint8_t> ActivityNotice(std::uint16_t kind, std::uint32_t value) {
  // The kind goes into the upper half of the first number, so kind 5 is written as 0x00050000 and
  // the lower half stays zero.
  AppBody body;
  body.U32(static_cast<std::uint32_t>(kind) << 16).U32(value);
  return body.Bytes();
}

template <typename Mentions>
bool ReadMentions(AppReader& reader, Mentions& mentions) {
  std::uint32_t count = 0;
  // A mention takes 8 bytes, so a count the remaining bytes cannot hold is refused before the
  // loop: with 20 bytes left, at most 2 are accepted.
  if (!reader.U32(count) || count > reader.Remaining() / 8) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t position = 0, contact = 0;
    reader.U32(position);
    reader.U32(contact);
    mentions.emplace_back(position, contact);
  }
  return reader.Ok();
}

// Writes the layout ReadMentions reads: the count, then position and contact for each.
template <typename Mentions>
void AppendMentions(AppBody& body, const Mentions& mentions) {
  body.U32(static_cast<std::uint32_t>(mentions.size()));
  for (const auto& [position, contact] : mentions)
    body.U32(position).U32(contact);
}

}  // namespace

// Works as the version of a post's comments for UpdateCheck. Removed comments count too, since
// RemoveComment moves their time to the removal; a post without comments gives 0.
std::uint32_t FeedService::Post::CommentTime() const {
  std::uint32_t newest = 0;
  for (const Comment& comment : comments)
    newest = std::max(newest, comment.time);
  return newest;
}

bool FeedService::CanSee(ServiceHub& hub, const Post& post, std::uint32_t user) {
  // The cheap tests come first, so the directory is queried only for a restricted post and a user
  // other than its author.
  if (post.recvType != 1 || post.author == user) return true;
  const std::vector<std::uint32_t> departments = DepartmentsOf(hub.GetDirectory(), user);
  return std::any_of(departments.begin(), departments.end(), [&](std::uint32_t department) {
    return std::find(post.receivers.begin(), post.receivers.end(), department) !=
           post.receivers.end();
  });
}

// Unknown, deleted and invisible posts all give null, so a caller cannot tell the sender which it
// was. The pointer stays valid while other posts are added, because a map does not move its
// elements.
FeedService::Post* FeedService::FindPost(ServiceHub& hub, std::uint32_t sid, std::uint32_t user) {
  auto found = m_posts.find(sid);
  if (found == m_posts.end() || found->second.deleted || !CanSee(hub, found->second, user))
    return nullptr;
  return &found->second;
}

void FeedService::Publish(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  Post post;
  std::uint32_t transid = 0, count = 0;
  if (!reader.U32(transid)) return;
  reader.U32(post.sourceType);
  reader.Text(post.content);
  reader.U32(post.sourceContact);
  reader.U32(post.sourceSid);
  reader.U32(post.noPosition);
  // The three position texts are on the wire only when this flag is 0; reading them otherwise
  // would shift all fields after them.
  if (post.noPosition == 0) {
    reader.Text(post.longitude);
    reader.Text(post.latitude);
    reader.Text(post.positionText);
  }
  ReadMentions(reader, post.mentions);
  reader.U32(post.recvType);
  // The count is compared with the bytes left before resize, so a huge number in the request
  // cannot cause a huge allocation. The same holds for the pictures below, at 16 bytes each.
  if (post.recvType == 1 && reader.U32(count) && count <= reader.Remaining() / 4) {
    post.receivers.resize(count);
    for (auto& id : post.receivers)
      reader.U32(id);
  }
  if (reader.U32(count) && count <= reader.Remaining() / 16) {
    post.pictures.resize(count);
    for (auto& picture : post.pictures)
      for (auto& value : picture)
        reader.U32(value);
  }
  // One check after all the reads is enough for truncated input, as the reader's state covers the
  // reads before it.
  std::uint32_t errcode = reader.Ok() ? 0 : kFailed;
  // A forward needs its source.
  if (errcode == 0 && post.sourceSid != 0 && FindPost(hub, post.sourceSid, sender) == nullptr)
    errcode = 4;
  if (errcode != 0) {
    hub.Answer(CMDG_FEED_PUBLISH_ANSWER, AppBody::Numbers({transid, 0, errcode}));
    return;
  }
  // Numbers are taken only after the checks, so a refused post uses none. They start at 1, which
  // leaves 0 free to mean "no source" in sourceSid.
  post.sid = m_nextPost++;
  post.author = sender;
  post.issueTime = ChannelTime();
  // The local post is moved from here on; the code below uses the stored one.
  const Post& stored = m_posts.emplace(post.sid, std::move(post)).first->second;
  hub.Answer(CMDG_FEED_PUBLISH_ANSWER, AppBody::Numbers({transid, stored.sid, 0}));
  const std::vector<std::uint8_t> notice = ActivityNotice(kNewPost, stored.sid);
  for (const std::uint32_t user : hub.OnlineUsers()) {
    if (user != sender && CanSee(hub, stored, user))
      hub.SendTo(user, CMDG_FEED_ACTIVITY_NOTICE, notice);
  }
  // The users the post mentions, each once, and the author of a forwarded post are told.
  std::set<std::uint32_t> mentioned;
  for (const auto& [position, contact] : stored.mentions) {
    // A contact who cannot see the post is skipped, and insert reports true only the first time:
    // mentions (0, 7) and (12, 7) give user 7 one notice.
    if (CanSee(hub, stored, contact) && mentioned.insert(contact).second)
      Notify(hub, contact, Notice{0, stored.sid, 0, sender, kMentionedMe, stored.issueTime, 0});
  }
  if (stored.sourceSid != 0) {
    // The lookup cannot fail: FindPost found the source above, and posts are never erased from the
    // map.
    const Post& source = m_posts.at(stored.sourceSid);
    Notify(hub, source.author,
           Notice{0, source.sid, 0, sender, kForwardedMyPost, stored.issueTime, 0});
  }
}

void FeedService::DeletePost(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  const auto head = ReadRequestHead(reader);
  if (!head) return;
  const auto [transid, sid] = *head;
  Post* post = FindPost(hub, sid, sender);
  std::uint32_t errcode = 0;
  if (!reader.Ok()) {
    errcode = kFailed;
  } else if (post == nullptr) {
    // A second delete of the same post also ends here, since FindPost no longer returns it.
    errcode = kMissing;
  } else if (post->author != sender) {
    errcode = kNotOwner;
    ServiceLog("user %u may not delete post %u of user %u", sender, sid, post->author);
  }
  // The entry stays in the map with its flag, so List can send it as deleted and UpdateCheck can
  // name it as changed.
  if (errcode == 0) post->deleted = true;
  hub.Answer(CMDG_FEED_DELETE_ANSWER, AppBody::Numbers({transid, sid, errcode}));
}

void FeedService::List(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  std::uint32_t since = 0;
  if (!reader.U32(since)) return;
  std::vector<const Post*> listed;
  for (const auto& [sid, post] : m_posts) {
    // The bound is inclusive, so a post issued in the very second of since is listed again.
    // Deleted posts are not filtered out; their last number is 1.
    if (post.issueTime >= since && CanSee(hub, post, sender)) listed.push_back(&post);
  }
  AppBody body;
  body.U32(static_cast<std::uint32_t>(listed.size()));
  for (const Post* post : listed)
    body.U32(post->sid).U32(post->author).U32(post->issueTime).U32(post->deleted ? 1 : 0);
  hub.Answer(CMDG_FEED_LIST, body.Bytes());
}

void FeedService::AppendDetails(AppBody& body, const Post& post) {
  // The two zeros stand where Details writes two ones for a post that is gone.
  body.U32(post.sid).U32(0).U32(0);
  body.U32(post.author)
      .U32(post.issueTime)
      .U32(post.sourceType)
      .Text(post.content)
      .U32(post.sourceContact)
      .U32(post.sourceSid)
      .U32(post.noPosition);
  // The position texts follow only when the flag just written is 0, as in the publish request.
  if (post.noPosition == 0) body.Text(post.longitude).Text(post.latitude).Text(post.positionText);
  AppendMentions(body, post.mentions);
  body.U32(post.recvType == 1 ? 1 : 0);
  if (post.recvType == 1) {
    body.U32(static_cast<std::uint32_t>(post.receivers.size()));
    for (const std::uint32_t id : post.receivers)
      body.U32(id);
  }
  body.U32(static_cast<std::uint32_t>(post.pictures.size()));
  for (const auto& picture : post.pictures)
    for (const std::uint32_t value : picture)
      body.U32(value);
  body.U32(static_cast<std::uint32_t>(post.comments.size()));
  for (const Comment& comment : post.comments) {
    body.U32(comment.type).U32(comment.sid).U32(comment.time).U32(comment.author);
    body.U32(comment.removed ? 1 : 0);
    // A removed entry and a like end after the removed flag; only a live comment carries reply
    // numbers, text and mentions.
    if (comment.removed || comment.type != 0) continue;
    body.U32(comment.replyId).U32(comment.replyCommentId).Text(comment.content);
    AppendMentions(body, comment.mentions);
  }
}

void FeedService::Details(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  std::uint32_t transid = 0, count = 0;
  // An entry has at least 8 bytes, a post number and a kind, which bounds the count; kind 2 adds a
  // third number.
  if (!reader.U32(transid) || !reader.U32(count) || count > reader.Remaining() / 8) return;
  AppBody body;
  body.U32(transid).U32(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t sid = 0, kind = 0, value = 0;
    reader.U32(sid);
    reader.U32(kind);
    // The value is not used, but it has to be read so that the next entry starts at the right
    // place.
    if (kind == 2) reader.U32(value);
    if (!reader.Ok()) return;
    const Post* post = FindPost(hub, sid, sender);
    if (post == nullptr) {
      body.U32(sid).U32(1).U32(1);  // gone: nothing more follows
    } else {
      AppendDetails(body, *post);
    }
  }
  hub.Answer(CMDG_FEED_DETAILS, body.Bytes());
}

void FeedService::Notify(ServiceHub& hub, std::uint32_t user, const Notice& notice) {
  // Acting on one's own post, or mentioning oneself, leaves no notice.
  if (user == notice.from) return;
  Notice kept = notice;
  // The caller's notice has id 0; the copy kept for the user gets the real one. The push carries
  // only the post number, and the client fetches the rest with NoticeList and NoticeDetails.
  kept.id = m_nextNotice++;
  m_notices[user].push_back(kept);
  hub.SendTo(user, CMDG_FEED_ACTIVITY_NOTICE, ActivityNotice(kNewNotice, notice.postSid));
}

void FeedService::AddToPost(ServiceHub& hub, Post& post, Comment comment, std::uint32_t sender,
                            std::uint32_t now, std::uint32_t transid, std::uint16_t answer,
                            std::uint32_t noticeType) {
  // The caller passes now, so the stored time and the time in the answer are the same number, and
  // UpdateCheck finds no difference for a client that keeps it.
  comment.sid = m_nextComment++;
  comment.author = sender;
  comment.time = now;
  post.comments.push_back(comment);
  hub.Answer(answer, AppBody::Numbers({transid, comment.sid, 0, now}));
  Notify(hub, post.author,
         Notice{0, post.sid, comment.sid, comment.author, noticeType, comment.time, 0});
}

void FeedService::AddComment(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  const auto head = ReadRequestHead(reader);
  if (!head) return;
  const auto [transid, sid] = *head;
  Comment comment;
  reader.U32(comment.replyId);
  reader.U32(comment.replyCommentId);
  reader.Text(comment.content);
  ReadMentions(reader, comment.mentions);
  const std::uint32_t now = ChannelTime();
  Post* post = FindPost(hub, sid, sender);
  // The answer carries 0 in place of a comment number when nothing was added.
  if (!reader.Ok() || post == nullptr) {
    hub.Answer(CMDG_FEED_COMMENT_ANSWER,
               AppBody::Numbers({transid, 0, reader.Ok() ? kMissing : kFailed, now}));
    return;
  }
  AddToPost(hub, *post, std::move(comment), sender, now, transid, CMDG_FEED_COMMENT_ANSWER,
            kCommentedMyPost);
}

void FeedService::Like(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  const auto head = ReadRequestHead(reader);
  if (!head) return;
  const auto [transid, sid] = *head;
  const std::uint32_t now = ChannelTime();
  Post* post = FindPost(hub, sid, sender);
  std::uint32_t errcode = 0;
  if (!reader.Ok()) {
    errcode = kFailed;
  } else if (post == nullptr) {
    errcode = kMissing;
  } else if (std::any_of(post->comments.begin(), post->comments.end(), [&](const Comment& c) {
               return c.type == 1 && !c.removed && c.author == sender;
             })) {
    errcode = kFailed;  // liked already
  }
  if (errcode != 0) {
    // A refusal returns the post's number, while success, answered in AddToPost, returns the
    // number of the new like.
    hub.Answer(CMDG_FEED_LIKE_ANSWER, AppBody::Numbers({transid, sid, errcode, now}));
    return;
  }
  Comment like;
  like.type = 1;
  AddToPost(hub, *post, std::move(like), sender, now, transid, CMDG_FEED_LIKE_ANSWER, kLikedMyPost);
}

void FeedService::RemoveComment(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  const auto head = ReadRequestHead(reader);
  if (!head) return;
  const auto [transid, sid] = *head;
  const std::uint32_t now = ChannelTime();
  // The code also steers the search: kMissing means "keep looking", and any other value makes the
  // loop pass over the remaining posts. A truncated request starts with kFailed and so searches
  // nothing.
  std::uint32_t errcode = reader.Ok() ? kMissing : kFailed;
  for (auto& [postSid, post] : m_posts) {
    if (errcode != kMissing || post.deleted) continue;
    for (Comment& comment : post.comments) {
      // Here sid is the number of a comment or like, unique over all posts, so the request need
      // not name the post.
      if (comment.sid != sid || comment.removed) continue;
      if (comment.author != sender && post.author != sender) {
        errcode = kNotOwner;
        ServiceLog("user %u may not remove comment %u of user %u", sender, sid, comment.author);
        break;
      }
      comment.removed = true;
      // The new time changes the post's CommentTime, which lets UpdateCheck report the removal.
      comment.time = now;
      errcode = 0;
      // The post author's notice about this comment is kept and marked with state 1. Mention and
      // forward notices hold comment number 0, which no comment has.
      for (Notice& notice : m_notices[post.author]) {
        if (notice.commentSid == sid) notice.state = 1;
      }
      break;
    }
  }
  hub.Answer(CMDG_FEED_REMOVE_COMMENT_ANSWER, AppBody::Numbers({transid, sid, errcode, now}));
}

void FeedService::NoticeList(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  std::uint32_t since = 0;
  if (!reader.U32(since)) return;
  const std::vector<Notice>& notices = m_notices[sender];
  std::vector<std::uint32_t> ids;
  for (const Notice& notice : notices) {
    // Strictly newer, unlike the inclusive bound in List: a notice from the second of since is
    // left out.
    if (notice.time > since) ids.push_back(notice.id);
  }
  AppBody body;
  // The time the client already had: what is older counts as read.
  body.U32(0).U32(since).U32(static_cast<std::uint32_t>(ids.size()));
  for (const std::uint32_t id : ids)
    body.U32(id).U32(0);
  hub.Answer(CMDG_FEED_NOTICE_LIST, body.Bytes());
}

void FeedService::NoticeDetails(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  std::uint32_t transid = 0, count = 0;
  if (!reader.U32(transid) || !reader.U32(count) || count > reader.Remaining() / 4) return;
  std::vector<const Notice*> found;
  // Only the sender's own notices are searched, so an id belonging to another user is dropped and
  // the count in the answer can be lower than the one asked for.
  const std::vector<Notice>& notices = m_notices[sender];
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t id = 0;
    reader.U32(id);
    const auto notice =
        std::find_if(notices.begin(), notices.end(), [&](const Notice& n) { return n.id == id; });
    if (notice != notices.end()) found.push_back(&*notice);
  }
  AppBody body;
  body.U32(transid).U32(static_cast<std::uint32_t>(found.size()));
  for (const Notice* notice : found) {
    body.U32(notice->id).U32(notice->state).U32(notice->type).U32(notice->time);
    body.U32(notice->from).U32(notice->postSid).U32(notice->commentSid);
  }
  hub.Answer(CMDG_FEED_NOTICE_DETAILS, body.Bytes());
}

void FeedService::UpdateCheck(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  std::uint32_t transid = 0, count = 0;
  if (!reader.U32(transid) || !reader.U32(count) || count > reader.Remaining() / 8) return;
  std::vector<std::uint32_t> changed;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t sid = 0, commentTime = 0;
    reader.U32(sid);
    reader.U32(commentTime);
    // FindPost would hide deleted posts, which must be reported here, so the map is searched
    // directly.
    const auto post = m_posts.find(sid);
    if (post == m_posts.end() || !CanSee(hub, post->second, sender)) continue;
    // Any difference counts, not just a newer time. A client holding 0 for a post without comments
    // hears nothing until the first one arrives.
    if (post->second.deleted || post->second.CommentTime() != commentTime) changed.push_back(sid);
  }
  AppBody body;
  body.U32(transid).U32(static_cast<std::uint32_t>(changed.size()));
  for (const std::uint32_t sid : changed)
    body.U32(sid).U32(0);
  hub.Answer(CMDG_FEED_UPDATE_LIST, body.Bytes());
}
