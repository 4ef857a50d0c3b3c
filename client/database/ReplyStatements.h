#pragma once
// Statements over the quick replies (private_reply, public_reply) and the organisation's
// public files (public_file) of the main database.

#include <cstdint>
#include <optional>
#include <vector>

#include "QuickReplyGroupRecord.h"
#include "QuickReplyPhraseRecord.h"

std::int32_t InsertPublicFile(const QuickReplyGroupRecord& file);
bool SetPublicFileState(const QuickReplyGroupRecord& file);
void UpdatePublicFile(const QuickReplyGroupRecord& file);
bool GetPublicFile(QuickReplyGroupRecord& file, std::uint32_t fileId);
void GetPublicFiles(std::vector<QuickReplyGroupRecord>& files);

// 0 without an insert when a reply with the record's non-zero sid is stored already.
std::int32_t InsertPrivateReply(const QuickReplyPhraseRecord& reply);
bool SetPrivateReplyState(const QuickReplyPhraseRecord& reply);
void UpdatePrivateReply(const QuickReplyPhraseRecord& reply);
// Removes the row of a reply the server refused; false when the statement failed (logged).
bool DeletePrivateReply(std::int32_t id);
void GetPrivateReplies(std::vector<QuickReplyPhraseRecord>& replies);
bool GetPrivateReplyById(QuickReplyPhraseRecord& reply, std::int32_t id);
bool GetPrivateReplyBySid(QuickReplyPhraseRecord& reply, std::int32_t sid);

// Where a public file is kept: "<user folder>/public/<fileid>_<name>" for a file of type 0,
// with the server's name confined to one component (nothing when it is none), and
// "<user folder>/public/<fileid>" for any other type.
std::optional<QString> PublicFileLocalPath(const QuickReplyGroupRecord& file);

std::int32_t InsertPublicReply(const QuickReplyPhraseRecord& reply);
bool SetPublicReplyState(const QuickReplyPhraseRecord& reply);
void UpdatePublicReply(const QuickReplyPhraseRecord& reply);
void GetPublicReplies(std::vector<QuickReplyPhraseRecord>& replies);
bool GetPublicReplyBySid(QuickReplyPhraseRecord& reply, std::uint32_t sid);
