/*
 * Builds the record that the item fragments are rendered from, joining the stored item with its
 * details and its author's contact.
 */
#include "FeedItemView.h"

#include "FeedLinks.h"
#include "FeedStore.h"
#include "MentionText.h"

namespace {

constexpr qsizetype kLongestWholeText = 130;
constexpr qsizetype kCutAt = 120;

}  // namespace

bool CutFeedText(QString& text) {
  if (text.size() <= kLongestWholeText) return false;
  qsizetype end = kCutAt;
  // The length check above keeps these indexes inside the text. With a "]" at index 124 the first
  // 125 characters stay; without one in the range, 120 stay.
  for (qsizetype i = kCutAt; i < kLongestWholeText; ++i) {
    if (text[i] == u']') {
      end = i + 1;
      break;
    }
  }
  text.truncate(end);
  return true;
}

FeedListState BuildFeedItemView(const FeedItem& item, const FeedPageContext& context) {
  FeedListState view;
  std::vector<FeedComment> comments;
  std::vector<FeedAttachment> pictures;
  GetFeedDetail(comments, item.sid, pictures, view.forwardCount, view.likeCount);
  const ContactInfo author = LookUpContact(item.contactid, true);
  view.sid = item.sid;
  view.contactid = item.contactid;
  view.displayName = author.m_strName;
  view.avatarPath = GetAvatarPath(author, item.contactid);
  view.issue_time = item.issue_time;
  view.commentCount = static_cast<std::int32_t>(comments.size());
  // Judged by the source's contact and not by its sid, so the item counts as a forward whether or
  // not the source is still stored.
  view.forward = item.source_contactid != 0;
  view.source_sid = item.source_sid;

  QString text = item.content;
  // The cut works on the raw text, before HTML is made from it; afterwards it could split a tag or
  // an entity.
  const bool cut = CutFeedText(text);
  view.content =
      ReplaceEmoticons(FeedTextHtml(text, item.at_id, MentionLinks::PersonalPage), context);
  if (cut)
    view.content += QStringLiteral(
        "...<a href=\"\" onclick=\"donothing();return false\" id=\"readmore\">详细&gt;&gt;</a>");
  for (const FeedAttachment& picture : pictures) {
    FeedListPicture shown;
    shown.fileid = picture.fileid;
    shown.filesize = picture.filesize;
    shown.pic_length = picture.pic_length;
    shown.pic_width = picture.pic_width;
    shown.localPath =
        ReceivedPicturePath(static_cast<std::uint32_t>(item.contactid), picture.fileid);
    view.pictures.push_back(shown);
  }
  return view;
}
