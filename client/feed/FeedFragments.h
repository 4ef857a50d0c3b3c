#pragma once
// The HTML fragments that the feed views insert into their list pages one by one: an item of
// the home list or of a personal page, the head of a personal page, a notice of the related
// list, and the picture grid of an item. Each builder returns its fragment; the element ids,
// names and anchors are the vocabulary the page host reports back as clicks.

#include <QString>

#include <cstdint>
#include <vector>

#include "FeedHtml.h"

// One picture of an item as the lists show it.
struct FeedListPicture {
  std::uint32_t fileid = 0;
  std::int32_t filesize = 0;
  std::int32_t pic_length = 0;
  std::int32_t pic_width = 0;
  QString localPath;  // ReceivedPicturePath of the owner and the fileid
};

// The view record of one feed item.
struct FeedListState {
  std::int32_t sid = 0;  // 0: none (a forward's source that is not stored)
  QString avatarPath;
  QString displayName;
  std::int32_t contactid = 0;
  std::int32_t issue_time = 0;
  QString content;  // HTML, with mentions and emoticons rendered
  std::int32_t forwardCount = 0;
  std::int32_t commentCount = 0;
  std::int32_t likeCount = 0;
  bool forward = false;
  std::int32_t source_sid = 0;
  std::vector<FeedListPicture> pictures;
};

// One notice of the related list: type 0 mentioned me in an item, 1 commented on my item,
// 2 mentioned me in a comment, 3 liked my item, 4 forwarded my item, 5 replied to my comment.
// summary: the item's text (type 5: my answered comment); extra: the comment (type 5: the
// answer). Both are HTML.
struct FeedNotice {
  std::int32_t type = 0;
  std::int32_t dongtai_sid = 0;
  std::int32_t comment_sid = 0;
  std::int32_t fromid = 0;
  std::int32_t update_time = 0;
  QString summary;
  QString extra;
};

// Where an item fragment goes: the home list (with the poster's avatar and name) or a personal
// page (with the date only).
enum class FeedListKind { Home, Personal };

// "<div class="tup_0N">" with the fragment of each picture; empty without pictures.
QString RenderPictureGrid(const std::vector<FeedListPicture>& pictures,
                          const FeedPageContext& context);
// One picture's anchor: the local file, the empty-file placeholder, or, for a file not yet
// there, the missing-picture placeholder with a new waiting element id (FeedPageState) and a
// download asked for.
QString RenderFeedPictures(const FeedListPicture& picture, const FeedPageContext& context);
// One item; source is the forwarded item (sid 0 when the item is no forward or its source is
// not stored).
QString RenderFeedItem(const FeedListState& entry, const FeedListState& source, FeedListKind kind,
                       const FeedPageContext& context);
// The head of the contact's personal page, with its search box.
QString RenderFriendFeedHeader(std::int32_t contactId);
// One notice; index counts the notices of the page from 1.
QString RenderFeedMessageItem(const FeedNotice& notice, int index, const FeedPageContext& context);
