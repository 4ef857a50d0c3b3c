#pragma once
// The detail page of one feed item: the poster, the text with its mentions and emoticons, a
// forwarded item inside it, the pictures, the forward, like and comment buttons with their
// counts, the delete button of the user's own item, and every comment with its reply and
// delete links. Filled from the template tsq.html of the program's template folder and written
// to the page path the caller gives (FeedDetailPagePath: the user's own folder).

#include <QString>

#include <cstdint>
#include <vector>

#include "FeedHtml.h"
#include "FeedRecords.h"

struct FeedPageComment {
  std::int32_t sid = 0;
  std::int32_t dongtai_sid = 0;
  std::int32_t contactid = 0;
  std::int32_t reply_id = 0;  // the contact it answers; 0 for none
  std::int32_t reply_comment_id = 0;
  std::int32_t comment_time = 0;
  QString content;  // HTML
};

struct FeedPageRecord {
  std::int32_t sid = 0;
  std::int32_t issue_time = 0;
  std::int32_t contactid = 0;
  std::int32_t source_contactid = 0;
  std::int32_t source_sid = 0;
  std::int32_t sourceAuthor = 0;  // a forward's source item: its poster and state (0 and 0
  std::int32_t sourceState = 0;   // when it is not stored)
  QString content;                // HTML
  QString sourceContent;          // HTML
  std::int32_t forwardCount = 0;
  std::int32_t commentCount = 0;
  std::int32_t likeCount = 0;
  bool liked = false;                     // the user has a live, confirmed like
  std::int32_t ownLikeSid = -1;           // the sid of the user's like row; -1 without one
  std::vector<FeedAttachment> pictures;   // of the item, or of the source of a forward
  std::vector<FeedPageComment> comments;  // newest first
};

// Fills the record from the store for the item of that sid, whatever its state.
void RenderFeedItemDetail(std::int32_t sid, std::int32_t ownId, FeedPageRecord& record);
// Fills the template with the record and writes the page. pageType 1 to 4 (the feed view's
// page mode) becomes MANAGEID; barePage writes the page without the item. False (logged, no
// page written) when the template cannot be loaded or the page cannot be written.
bool RenderFeedPage(const FeedPageRecord& record, const QString& pagePath, int pageType,
                    bool barePage, const FeedPageContext& context);
// The template of the detail page: <program folder>/kivtpl/tsq.html.
QString FeedDetailTemplatePath();
