#pragma once
// Statements over the vote tables of the main database: votes, options, individual votes
// and comments.

#include <cstdint>
#include <vector>

#include "VoteCommentRecord.h"
#include "VoteOptionRecord.h"
#include "VoteRecord.h"
#include "VoteStatisticsRecord.h"

// Stores the vote with the zero ids left out of its participant list.
std::int32_t InsertVote(const VoteRecord& vote);
void GetVote(std::int32_t sid, VoteRecord& vote);
void GetVotesByState(std::int32_t state, std::vector<VoteRecord>& votes);
// Both false when the statement failed (it is logged).
bool SetVoteState(std::int32_t sid, std::uint32_t state, std::uint32_t updateTime);
bool SetVoteVotedState(std::int32_t sid);

std::int32_t InsertVoteOption(const VoteOptionRecord& option);
void GetVoteOptions(std::int32_t sid, std::vector<VoteOptionRecord>& options);
bool GetVoteOption(std::int32_t sid, std::int32_t optionId);

std::int32_t InsertVoteStatistics(const VoteStatisticsRecord& statistics);
void GetVoteStatistics(std::vector<VoteStatisticsRecord>& statistics, std::int32_t sid,
                       std::int32_t optionId);
// The contact's vote for the option, or a record of zeros.
VoteStatisticsRecord GetVoteStatisticsOfContact(std::int32_t sid, std::int32_t optionId,
                                                std::int32_t contactId);

std::int32_t InsertVoteComment(const VoteCommentRecord& comment);
void GetVoteComments(std::vector<VoteCommentRecord>& comments, std::int32_t sid);
bool GetVoteComment(std::int32_t sid, std::int32_t commentId);
