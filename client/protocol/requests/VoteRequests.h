#pragma once
// The vote requests of the application channel, built by the vote windows. Each request
// begins with the next process-wide transaction number; the builders queue what they built
// and return.

#include <cstdint>
#include <vector>

#include "VoteCommentRecord.h"
#include "VoteOptionRecord.h"
#include "VoteRecord.h"

// How the deadline of a new vote is given.
enum VoteDeadlineKind : std::uint32_t { kDeadlineInHours = 1, kDeadlineAtTime = 2 };

// 31001: partner, subject, deadline kind, closetime, type and the options (id, text).
void QueueNewVote(const std::vector<VoteOptionRecord>& options, const VoteRecord& vote,
                  std::uint32_t deadlineKind);
// 31003: the chosen option ids of the vote.
void QueueCastVote(const std::vector<std::int32_t>& optionIds, std::int32_t sid);
// 31006.
void QueueDeleteVote(std::int32_t sid);
// 31013: the comment's sid and text.
void QueueVoteComment(const VoteCommentRecord& comment);
