#pragma once
// The texts of the related list's notices, read from the store and rendered as HTML (mentions
// as inert anchors, everything else escaped).

#include <QString>

#include <cstdint>

// The live item's text, followed by "[图片]" when it has pictures; false (text unchanged) when
// no live item has that sid.
bool GetFeedSummary(std::int32_t sid, QString& text);
// The comment's text; a like's stored text (empty). Unchanged when no row has that sid.
void GetCommentSummary(std::int32_t commentSid, QString& text);
// The answer of that sid and, when it answers a comment, the answered comment's text.
void GetReplySummary(std::int32_t commentSid, QString& answer, QString& answered);
