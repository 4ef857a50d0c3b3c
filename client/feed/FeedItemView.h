#pragma once
// The view record of a stored feed item as the list pages show it: the poster's avatar and
// name from the contact directory, the counts and pictures from the store, and the text as
// HTML with its mentions and emoticons; a long text is cut and gets a "详细>>" link.

#include <QString>

#include "FeedFragments.h"
#include "FeedRecords.h"

// A text longer than 130 characters is cut at 120, or just after the first "]" among the
// characters 120 to 129, so that no emoticon code is cut in half; false when it stays whole.
bool CutFeedText(QString& text);

// Fills the record of the item.
FeedListState BuildFeedItemView(const FeedItem& item, const FeedPageContext& context);
