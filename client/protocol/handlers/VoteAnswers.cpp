#include "VoteAnswers.h"

#include <optional>
#include <vector>

#include "AppChannel.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "Log.h"
#include "SharedTransactions.h"
#include "StatementSupport.h"
#include "VoteStatements.h"

namespace {

void Notify(WPARAM code, LPARAM value) {
  PostToAppCenter(kMsgVoteNotice, code, value);
}

// The u32 at offset of a single-packet answer; nothing when the answer is too short.
std::optional<std::uint32_t> FieldAt(const InboundPacket& answer, std::size_t offset) {
  if (answer.IsReassembled() || answer.Size() < offset + 4) return std::nullopt;
  return LoadU32BE(answer.Data() + offset);
}

// The failure texts of one acknowledgement: its prefix, the text after it per errcode
// (from 1) and the line end.
struct AckTexts {
  const char16_t* prefix;
  std::vector<const char16_t*> reasons;
  const char16_t* end;
};

const AckTexts kNewVoteTexts{
    u"失败：服务器发起新投票",
    {u"", u",无发起投票权限", u",选项标记重复", u",选项数量过少", u",截止时间不对", u",参与人过多"},
    u"\r\n"};
const AckTexts kCastTexts{u"失败：服务器投票",
                          {u"", u",该投票不存在或已删除", u",选项ID不存在", u",您非投票参与人员",
                           u",已过投票期限", u",不支持多选"},
                          u"\r"};
const AckTexts kDeleteTexts{u"失败：服务器删除投票",
                            {u"", u",该投票不存在或已删除", u",权限不足", u",您非投票发起人"},
                            u"\r"};
const AckTexts kCommentTexts{
    u"失败：服务器评论",
    {u"", u",该投票不存在或已删除", u",该投票已经截止", u",您非投票发起人"},
    u"\r"};

// Logs a non-zero errcode with its text (an empty text outside the table); true when the
// errcode has a text.
bool LogAckFailure(const AckTexts& texts, std::uint32_t errcode, std::uint32_t transid,
                   std::uint32_t updateTime) {
  if (errcode == 0) return false;
  if (errcode > texts.reasons.size()) {
    LogError(__FILE__, __LINE__, u"");
    return false;
  }
  const QString format =
      QString::fromUtf16(texts.prefix) + QString::fromUtf16(texts.reasons[errcode - 1]) +
      u"errcode:%lu,transid=%lu,update_time=%lu"_qs + QString::fromUtf16(texts.end);
  LogError(__FILE__, __LINE__, format, errcode, transid, updateTime);
  return true;
}

// The three fields of an acknowledgement; nothing when the answer is too short.
struct Ack {
  std::uint32_t transid, errcode, updateTime;
};
std::optional<Ack> ReadAck(const InboundPacket& answer, std::size_t errcodeAt, std::size_t timeAt) {
  const auto transid = FieldAt(answer, 12);
  const auto errcode = FieldAt(answer, errcodeAt);
  const auto time = FieldAt(answer, timeAt);
  if (!transid || !errcode || !time) return std::nullopt;
  return Ack{*transid, *errcode, *time};
}

bool IsOwnId(std::int32_t contactId) {
  return static_cast<std::uint32_t>(contactId) == OwnUserId.load();
}

// Stores the voter's choice of the option unless it is stored already, and marks the vote
// voted when the voter is the signed-in user; false when a write failed (it is logged).
bool StoreStatistic(std::int32_t sid, std::int32_t optionId, std::int32_t voter,
                    std::int32_t updateTime) {
  if (IsOwnId(voter) && !SetVoteVotedState(sid)) return false;
  if (GetVoteStatisticsOfContact(sid, optionId, voter).id != 0) return true;
  VoteStatisticsRecord statistic;
  statistic.sid = sid;
  statistic.option_id = optionId;
  statistic.contactid = voter;
  statistic.update_time = updateTime;
  return InsertVoteStatistics(statistic) > 0;
}

}  // namespace

void OnNewVoteAck(const InboundPacket& answer) {
  const auto ack = ReadAck(answer, 16, 32);
  if (!ack) return;
  if (ack->errcode == 0) {
    Notify(kVoteAnswerCode, 6);
  } else if (LogAckFailure(kNewVoteTexts, ack->errcode, ack->transid, ack->updateTime)) {
    Notify(kVoteAnswerCode, static_cast<LPARAM>(7 + ack->errcode));
  }
}

void OnVoteAck(const InboundPacket& answer) {
  const auto ack = ReadAck(answer, 16, 20);
  if (ack && LogAckFailure(kCastTexts, ack->errcode, ack->transid, ack->updateTime))
    Notify(kVoteAnswerCode, static_cast<LPARAM>(13 + ack->errcode));
}

void OnDeleteVoteAck(const InboundPacket& answer) {
  const auto ack = ReadAck(answer, 16, 20);
  if (!ack) return;
  if (ack->errcode == 0) {
    Notify(kVoteAnswerCode, 4);
  } else {
    LogAckFailure(kDeleteTexts, ack->errcode, ack->transid, ack->updateTime);
  }
}

void OnVoteCommentAck(const InboundPacket& answer) {
  if (const auto ack = ReadAck(answer, 20, 24))
    LogAckFailure(kCommentTexts, ack->errcode, ack->transid, ack->updateTime);
}

void OnVoteNotice(const InboundPacket& answer) {
  if (answer.IsReassembled() || answer.Size() < 28) return;
  AppReader reader(answer);
  std::int32_t voter = 0, sid = 0, updateTime = 0;
  std::uint32_t count = 0;
  reader.I32(voter);
  reader.I32(sid);
  reader.U32(count);
  reader.I32(updateTime);
  if (count > reader.Remaining() / 4) return;  // the ids run out before the count
  std::vector<std::int32_t> optionIds(count);
  for (auto& id : optionIds)
    reader.I32(id);
  bool stored = true;
  for (const std::int32_t optionId : optionIds)
    stored = StoreStatistic(sid, optionId, voter, updateTime) && stored;
  if (stored) Notify(kVoteCountsChanged, 0);
}

void OnVoteDeleted(const InboundPacket& answer) {
  const auto sid = FieldAt(answer, 12);
  const auto time = FieldAt(answer, 16);
  if (!sid || !time) return;
  if (SetVoteState(static_cast<std::int32_t>(*sid), 1, *time))
    Notify(kVoteDeleted, static_cast<LPARAM>(*sid));
}

void OnVoteList(const InboundPacket& answer) {
  AppReader reader(answer);
  std::int32_t updateTime = 0;
  std::uint32_t count = 0;
  if (!reader.I32(updateTime) || !reader.U32(count)) return;
  // The list is stored in one commit (what came before a cut included), not one for every
  // vote and option: the panel reads it once the notices posted meanwhile reach it.
  SharedTransactions transaction{MainDatabasePath()};
  for (std::uint32_t i = 0; i < count; ++i) {
    VoteRecord vote;
    std::uint32_t optionCount = 0;
    if (!reader.I32(vote.sid) || !reader.I32(vote.state)) return;
    if (vote.state == 1) continue;
    reader.I32(vote.contactid);
    reader.I32(vote.starttime);
    reader.Text(vote.partner);
    reader.Text(vote.subject);
    vote.subject = vote.subject.trimmed();
    reader.I32(vote.closetime);
    reader.I32(vote.type);
    if (!reader.U32(optionCount)) return;
    // A vote with more options than the client keeps still has its entries read, so that
    // the votes after it are read from where they begin; none of them is stored.
    for (std::uint32_t k = 0; k < optionCount; ++k) {
      VoteOptionRecord option;
      option.sid = vote.sid;
      if (!reader.I32(option.option_id) || !reader.Text(option.option_name)) return;
      if (optionCount <= kMaxVoteOptions && !GetVoteOption(vote.sid, option.option_id))
        InsertVoteOption(option);
    }
    VoteRecord stored;
    GetVote(vote.sid, stored);
    if (stored.id != 0) {
      if (stored.state != vote.state &&
          SetVoteState(vote.sid, static_cast<std::uint32_t>(vote.state),
                       static_cast<std::uint32_t>(updateTime)))
        Notify(kVoteListChanged, 3);
      continue;
    }
    vote.update_time = updateTime;
    vote.vote_state = 0;
    if (InsertVote(vote) > 0) Notify(kVoteListChanged, IsOwnId(vote.contactid) ? 3 : 6);
  }
}

void OnVoteResult(const InboundPacket& answer) {
  AppReader reader(answer);
  std::int32_t updateTime = 0;
  std::uint32_t count = 0;
  if (!reader.I32(updateTime) || !reader.U32(count)) return;
  // One commit for the whole result, as for a list.
  SharedTransactions transaction{MainDatabasePath()};
  bool stored = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t sid = 0;
    std::uint32_t optionCount = 0;
    if (!reader.I32(sid) || !reader.U32(optionCount)) return;
    for (std::uint32_t k = 0; k < optionCount; ++k) {
      std::int32_t optionId = 0;
      std::uint32_t voters = 0;
      if (!reader.I32(optionId) || !reader.U32(voters)) return;
      for (std::uint32_t v = 0; v < voters; ++v) {
        std::int32_t voter = 0;
        if (!reader.I32(voter)) return;
        if (optionCount > kMaxVoteOptions) continue;
        stored = StoreStatistic(sid, optionId, voter, updateTime) && stored;
      }
    }
  }
  if (stored) Notify(kVoteCountsChanged, 0);
}

void OnVoteComments(const InboundPacket& answer) {
  AppReader reader(answer);
  std::uint32_t count = 0;
  if (!reader.U32(count)) return;
  bool stored = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t sid = 0;
    std::uint32_t comments = 0;
    if (!reader.I32(sid) || !reader.U32(comments)) return;
    for (std::uint32_t k = 0; k < comments; ++k) {
      VoteCommentRecord comment;
      comment.sid = sid;
      reader.I32(comment.commentid);
      reader.I32(comment.contactid);
      reader.I32(comment.update_time);
      reader.Text(comment.comment, false);
      if (!reader.Skip(1)) return;
      if (!GetVoteComment(sid, comment.commentid))
        stored = InsertVoteComment(comment) > 0 && stored;
    }
  }
  if (stored) Notify(kVoteCommentsChanged, 0);
}

void HandleVoteAnswer(const InboundPacket& answer) {
  switch (answer.Command()) {
    case CMDG_VOTE_CREATE_ANSWER:
      OnNewVoteAck(answer);
      break;
    case CMDG_VOTE_CAST_ANSWER:
      OnVoteAck(answer);
      break;
    case CMDG_VOTE_NOTICE:
      OnVoteNotice(answer);
      break;
    case CMDG_VOTE_DELETE_ANSWER:
      OnDeleteVoteAck(answer);
      break;
    case CMDG_VOTE_DELETED:
      OnVoteDeleted(answer);
      break;
    case CMDG_VOTE_LIST:
      OnVoteList(answer);
      break;
    case CMDG_VOTE_RESULT:
      OnVoteResult(answer);
      break;
    case CMDG_VOTE_COMMENT_ANSWER:
      OnVoteCommentAck(answer);
      break;
    case CMDG_VOTE_COMMENTS:
      OnVoteComments(answer);
      break;
    default:
      break;
  }
}
