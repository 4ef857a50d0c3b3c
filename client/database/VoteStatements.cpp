#include "VoteStatements.h"

#include <algorithm>

#include "StatementSupport.h"

namespace {

void ReadVote(const CSqlite& db, VoteRecord& vote) {
  vote.id = db.GetInt(u"id"_qs);
  vote.sid = db.GetInt(u"sid"_qs);
  vote.contactid = db.GetInt(u"contactid"_qs);
  vote.type = db.GetInt(u"type"_qs);
  vote.state = db.GetInt(u"state"_qs);
  vote.vote_state = db.GetInt(u"vote_state"_qs);
  vote.closetime = db.GetInt(u"closetime"_qs);
  vote.starttime = db.GetInt(u"starttime"_qs);
  vote.update_time = db.GetInt(u"update_time"_qs);
  vote.subject = db.GetText(u"subject"_qs);
  vote.partner = db.GetText(u"partner"_qs);
}

void ReadOption(const CSqlite& db, VoteOptionRecord& option) {
  option.id = db.GetInt(u"id"_qs);
  option.sid = db.GetInt(u"sid"_qs);
  option.option_id = db.GetInt(u"option_id"_qs);
  option.option_name = db.GetText(u"option_name"_qs);
}

void ReadStatistics(const CSqlite& db, VoteStatisticsRecord& statistics) {
  statistics.id = db.GetInt(u"id"_qs);
  statistics.sid = db.GetInt(u"sid"_qs);
  statistics.option_id = db.GetInt(u"option_id"_qs);
  statistics.contactid = db.GetInt(u"contactid"_qs);
  statistics.update_time = db.GetInt(u"update_time"_qs);
}

void ReadComment(const CSqlite& db, VoteCommentRecord& comment) {
  comment.id = db.GetInt(u"id"_qs);
  comment.sid = db.GetInt(u"sid"_qs);
  comment.commentid = db.GetInt(u"commentid"_qs);
  comment.contactid = db.GetInt(u"contactid"_qs);
  comment.update_time = db.GetInt(u"update_time"_qs);
  comment.comment = db.GetText(u"comment"_qs);
}

}  // namespace

std::int32_t InsertVote(const VoteRecord& vote) {
  std::vector<std::int64_t> partners = ParseIdList(vote.partner);
  partners.erase(std::remove(partners.begin(), partners.end(), 0), partners.end());
  return InsertOnPath(
      MainDatabasePath(),
      u"INSERT INTO vote(sid, contactid, partner,subject,type,state,vote_state,"
      u"closetime,starttime,update_time) VALUES(?,?,?,?,?,?,?,?,?,?);"_qs,
      {vote.sid, vote.contactid, JoinIds(partners), vote.subject, vote.type, vote.state,
       vote.vote_state, vote.closetime, vote.starttime, vote.update_time});
}

void GetVote(std::int32_t sid, VoteRecord& vote) {
  ForEachRow(MainDatabasePath(), u"select * from vote where sid=?;"_qs, {sid},
             [&](const CSqlite& db) { ReadVote(db, vote); });
}

void GetVotesByState(std::int32_t state, std::vector<VoteRecord>& votes) {
  AppendRows(MainDatabasePath(), u"select * from vote where state=? order by starttime desc"_qs,
             {state}, votes, ReadVote);
}

void SetVoteState(std::int32_t sid, std::uint32_t state, std::uint32_t updateTime) {
  ExecuteOnPath(MainDatabasePath(), u"update  vote set state=?,update_time=? where sid=?;"_qs,
                {state, updateTime, sid});
}

void SetVoteVotedState(std::int32_t sid) {
  ExecuteOnPath(MainDatabasePath(), u"update  vote set vote_state=? where sid=?;"_qs, {1, sid});
}

std::int32_t InsertVoteOption(const VoteOptionRecord& option) {
  return InsertOnPath(MainDatabasePath(),
                      u"INSERT INTO vote_option(sid, option_id, option_name) VALUES(?,?,?);"_qs,
                      {option.sid, option.option_id, option.option_name});
}

void GetVoteOptions(std::int32_t sid, std::vector<VoteOptionRecord>& options) {
  AppendRows(MainDatabasePath(), u"select * from vote_option where sid=? order by option_id asc"_qs,
             {sid}, options, ReadOption);
}

bool GetVoteOption(std::int32_t sid, std::int32_t optionId) {
  return RowExists(MainDatabasePath(), u"select * from vote_option where sid=? and option_id=?"_qs,
                   {sid, optionId});
}

std::int32_t InsertVoteStatistics(const VoteStatisticsRecord& statistics) {
  return InsertOnPath(
      MainDatabasePath(),
      u"INSERT INTO vote_statistics(sid, option_id, contactid,update_time) "
      u"VALUES(?,?,?,?);"_qs,
      {statistics.sid, statistics.option_id, statistics.contactid, statistics.update_time});
}

void GetVoteStatistics(std::vector<VoteStatisticsRecord>& statistics, std::int32_t sid,
                       std::int32_t optionId) {
  AppendRows(MainDatabasePath(),
             u"select * from vote_statistics where sid=? and option_id=? order by id asc"_qs,
             {sid, optionId}, statistics, ReadStatistics);
}

VoteStatisticsRecord GetVoteStatisticsOfContact(std::int32_t sid, std::int32_t optionId,
                                                std::int32_t contactId) {
  VoteStatisticsRecord statistics;
  ForEachRow(MainDatabasePath(),
             u"select * from vote_statistics where sid=? and option_id=? and contactid=? order "
             u"by id asc"_qs,
             {sid, optionId, contactId},
             [&](const CSqlite& db) { ReadStatistics(db, statistics); });
  return statistics;
}

std::int32_t InsertVoteComment(const VoteCommentRecord& comment) {
  return InsertOnPath(
      MainDatabasePath(),
      u"INSERT INTO vote_comment(sid, commentid, contactid,update_time,comment) "
      u"VALUES(?,?,?,?,?);"_qs,
      {comment.sid, comment.commentid, comment.contactid, comment.update_time, comment.comment});
}

void GetVoteComments(std::vector<VoteCommentRecord>& comments, std::int32_t sid) {
  AppendRows(MainDatabasePath(),
             u"select * from vote_comment where sid=? order by commentid asc"_qs, {sid}, comments,
             ReadComment);
}

bool GetVoteComment(std::int32_t sid, std::int32_t commentId) {
  return RowExists(MainDatabasePath(), u"select * from vote_comment where sid=? and commentid=?"_qs,
                   {sid, commentId});
}
