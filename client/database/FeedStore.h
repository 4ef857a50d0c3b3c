#pragma once
// The user's copy of the activity feed in dongtai.db, over the process-wide feed connection
// that the sign-in schema upgrade opens. Every operation holds the connection's lock across
// its statement and the reading of its rows; every value is bound. A failed statement is
// logged; readers then return what they read so far, writers go on with the next record.

#include <QString>

#include <cstdint>
#include <vector>

#include "FeedRecords.h"

// Posts per page of the home list and of a personal page.
inline constexpr int kFeedPageSize = 20;

// Reading.
void GetFeedPage(std::vector<FeedItem>& items, int offset);
// Fills item with the live post of that sid; leaves it as it was when there is none.
void GetFeedBySid(FeedItem& item, std::int32_t sid);
// A page of the contact's live posts, newest first; a non-empty search text keeps the posts
// whose content contains it (taken literally: % and _ match only themselves).
void GetContactFeedPage(std::int32_t contactId, int offset, const QString& search,
                        std::vector<FeedItem>& items);
// The live confirmed comments, the pictures, and the counts of live forwards and likes
// (a count stays as it was when its query fails).
void GetFeedDetail(std::vector<FeedComment>& comments, std::int32_t sid,
                   std::vector<FeedAttachment>& attachments, std::int32_t& forwards,
                   std::int32_t& likes);
// The fileids of every picture of the post that owns the given picture.
void GetFeedSiblingFileIds(std::vector<std::uint32_t>& fileIds, std::uint32_t fileId);
void CountForwards(std::int32_t& count, std::int32_t sid);
void CountLikes(std::int32_t& count, std::int32_t sid);
void HasOwnLike(bool& liked, std::int32_t sid, std::int32_t ownId);
// The sid of the contact's live like of the post; 0 when none.
void GetOwnLikeSid(std::int32_t& likeSid, std::int32_t sid, std::int32_t contactId);
// The live comments of the post that the given comment belongs to.
void CountCommentsOfThread(std::int32_t& count, std::int32_t commentSid);
// The n newest live posts.
void GetLatestFeedSids(std::vector<FeedCheckEntry>& entries, int n);
// The contact's n newest live posts.
void GetContactFeedSids(std::vector<FeedCheckEntry>& entries, int n, std::int32_t contactId);
void GetFeedMessagePage(std::vector<FeedMessage>& messages, int n);
void GetFeedMessageMaxTime(std::int32_t& time);
void GetFeedMaxIssueTime(std::int32_t& time);

// Writing.
// Rewrites every column but id and contactid of the stored posts with these sids.
void UpdateFeed(const std::vector<FeedItem>& items);
// A stored sid only gets the item's state; an unknown one is inserted.
void SaveFeed(const std::vector<FeedItem>& items);
// Replaces the pictures of the first entry's post.
void SaveFeedAttachments(const std::vector<FeedAttachment>& attachments);
// Replaces every mention of each entry's post.
void SaveFeedMentions(const std::vector<FeedMention>& mentions);
// Replaces the confirmed comments and likes of the first entry's post; the user's own ones
// still waiting for their answer (sid -1) are kept.
void SaveFeedComments(const std::vector<FeedComment>& comments);
// Merges notifications by id: the user's own likes are skipped, a withdrawn one only sets the
// state of its row, a new id is inserted and an existing one rewritten. Returns the number of
// rows really inserted.
int SaveFeedMessages(const std::vector<FeedMessage>& messages, std::int32_t ownId);
// Marks read every notification up to the given time.
void MarkFeedMessagesRead(std::int32_t newestTime);
