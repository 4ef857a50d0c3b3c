/*
 * Turns votes, ballots, deletions and comments into request bodies and hands them to the
 * application channel. The chained calls append in the order written, so that order is the wire
 * layout. Bodies with free text are queued as fragments; casting and deleting use a single packet,
 * which QueueAppRequest drops with a log entry when it is too long.
 */
#include "VoteRequests.h"

#include "AppChannel.h"
#include "CommandNumbers.h"
#include "TransactionIds.h"

void QueueNewVote(const std::vector<VoteOptionRecord>& options, const VoteRecord& vote,
                  std::uint32_t deadlineKind) {
  AppBody body;
  body.U32(NextTransactionId())
      .Text(vote.partner)
      .Text(vote.subject)
      .U32(deadlineKind)
      .U32(static_cast<std::uint32_t>(vote.closetime))
      .U32(static_cast<std::uint32_t>(vote.type))
      .U32(static_cast<std::uint32_t>(options.size()));
  // The count written just before announces these pairs, so the loop must add exactly one id and
  // text per option.
  for (const VoteOptionRecord& option : options)
    body.U32(static_cast<std::uint32_t>(option.option_id)).Text(option.option_name);
  QueueAppRequest(CMDG_VOTE_CREATE, body.Bytes(), true);
}

void QueueCastVote(const std::vector<std::int32_t>& optionIds, std::int32_t sid) {
  AppBody body;
  body.U32(NextTransactionId())
      .U32(static_cast<std::uint32_t>(sid))
      .U32(static_cast<std::uint32_t>(optionIds.size()));
  // The cast keeps the bit pattern: an id of -1 would go out as 0xFFFFFFFF.
  for (const std::int32_t id : optionIds)
    body.U32(static_cast<std::uint32_t>(id));
  QueueAppRequest(CMDG_VOTE_CAST, body.Bytes(), false);
}

void QueueDeleteVote(std::int32_t sid) {
  AppBody body;
  body.U32(NextTransactionId()).U32(static_cast<std::uint32_t>(sid));
  QueueAppRequest(CMDG_VOTE_DELETE, body.Bytes(), false);
}

void QueueVoteComment(const VoteCommentRecord& comment) {
  AppBody body;
  body.U32(NextTransactionId())
      .U32(static_cast<std::uint32_t>(comment.sid))
      .Text(comment.comment)
      .U32(0);
  QueueAppRequest(CMDG_VOTE_COMMENT, body.Bytes(), true);
}
