#pragma once
// The request builders of quick replies and public files. Any thread.

#include <cstdint>
#include <vector>

struct QuickReplyPhraseRecord;

// Quick replies and public files (ReplyRequests.cpp).
void AddMyReply(const QuickReplyPhraseRecord& reply);
void ModifyMyReplies(const std::vector<QuickReplyPhraseRecord>& replies);
void RequestPrivateReplies(std::uint32_t since);
void RequestPublicReplies(std::uint32_t since);
void RequestPublicFiles(std::uint32_t since);
