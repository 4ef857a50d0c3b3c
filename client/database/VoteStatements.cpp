/*
 * Stores and reads votes, their options, the individual votes cast and the comments, with one
 * statement per function on the main database. The functions keep no state of their own: they ask
 * for the database path at the call and hand statement and values to the shared helpers. Rows are
 * tied together by sid, the vote's number, and not by the id column. Inserts bind a record's
 * fields by column name, and reads fill them the same way.
 */
#include "VoteStatements.h"

#include <algorithm>

#include "StatementSupport.h"

std::int32_t InsertVote(const VoteRecord& vote) {
  // A participant list of "12,0,7" is stored as "12,7". The work is done on a copy, so the
  // caller's record keeps its list.
  std::vector<std::int64_t> partners = ParseIdList(vote.partner);
  partners.erase(std::remove(partners.begin(), partners.end(), 0), partners.end());
  VoteRecord stored = vote;
  stored.partner = JoinIds(partners);
  // The statement names no id column, so the id in the record is not stored.
  return InsertRecordOnPath(
      MainDatabasePath(),
      u"INSERT INTO vote(sid, contactid, partner,subject,type,state,vote_state,"
      u"closetime,starttime,update_time) VALUES(?,?,?,?,?,?,?,?,?,?);"_qs,
      stored, kVoteRecordColumns);
}

void GetVote(std::int32_t sid, VoteRecord& vote) {
  // Without a matching row the caller's record keeps what it held, so preset it to recognise a
  // vote that is not there.
  ForEachRow(MainDatabasePath(), u"select * from vote where sid=?;"_qs, {sid},
             [&](const CSqlite& db) { ReadColumns(db, vote, kVoteRecordColumns); });
}

void GetVotesByState(std::int32_t state, std::vector<VoteRecord>& votes) {
  AppendRows(MainDatabasePath(), u"select * from vote where state=? order by starttime desc"_qs,
             {state}, votes, kVoteRecordColumns);
}

bool SetVoteState(std::int32_t sid, std::uint32_t state, std::uint32_t updateTime) {
  return ExecuteOnPath(MainDatabasePath(),
                       u"update  vote set state=?,update_time=? where sid=?;"_qs,
                       {state, updateTime, sid});
}

// Leaves update_time as it was, unlike SetVoteState.
bool SetVoteVotedState(std::int32_t sid) {
  return ExecuteOnPath(MainDatabasePath(), u"update  vote set vote_state=? where sid=?;"_qs,
                       {1, sid});
}

std::int32_t InsertVoteOption(const VoteOptionRecord& option) {
  return InsertRecordOnPath(
      MainDatabasePath(), u"INSERT INTO vote_option(sid, option_id, option_name) VALUES(?,?,?);"_qs,
      option, kVoteOptionRecordColumns);
}

void GetVoteOptions(std::int32_t sid, std::vector<VoteOptionRecord>& options) {
  AppendRows(MainDatabasePath(), u"select * from vote_option where sid=? order by option_id asc"_qs,
             {sid}, options, kVoteOptionRecordColumns);
}

// Tells only whether the option is stored; GetVoteOptions delivers the contents. The insert itself
// makes no such check.
bool GetVoteOption(std::int32_t sid, std::int32_t optionId) {
  return RowExists(MainDatabasePath(), u"select * from vote_option where sid=? and option_id=?"_qs,
                   {sid, optionId});
}

std::int32_t InsertVoteStatistics(const VoteStatisticsRecord& statistics) {
  return InsertRecordOnPath(MainDatabasePath(),
                            u"INSERT INTO vote_statistics(sid, option_id, contactid,update_time) "
                            u"VALUES(?,?,?,?);"_qs,
                            statistics, kVoteStatisticsRecordColumns);
}

void GetVoteStatistics(std::vector<VoteStatisticsRecord>& statistics, std::int32_t sid,
                       std::int32_t optionId) {
  AppendRows(MainDatabasePath(),
             u"select * from vote_statistics where sid=? and option_id=? order by id asc"_qs,
             {sid, optionId}, statistics, kVoteStatisticsRecordColumns);
}

VoteStatisticsRecord GetVoteStatisticsOfContact(std::int32_t sid, std::int32_t optionId,
                                                std::int32_t contactId) {
  VoteStatisticsRecord statistics;
  // Each row read overwrites the one before, so with several matches the highest id wins: of rows
  // 4 and 9, row 9 is returned. With no match contactid stays 0, which tells a caller asking for a
  // nonzero contact that there is no vote.
  ForEachRow(MainDatabasePath(),
             u"select * from vote_statistics where sid=? and option_id=? and contactid=? order "
             u"by id asc"_qs,
             {sid, optionId, contactId},
             [&](const CSqlite& db) { ReadColumns(db, statistics, kVoteStatisticsRecordColumns); });
  return statistics;
}

std::int32_t InsertVoteComment(const VoteCommentRecord& comment) {
  return InsertRecordOnPath(MainDatabasePath(),
                            u"INSERT INTO vote_comment(sid, commentid, contactid,update_time,"
                            u"comment) VALUES(?,?,?,?,?);"_qs,
                            comment, kVoteCommentRecordColumns);
}

void GetVoteComments(std::vector<VoteCommentRecord>& comments, std::int32_t sid) {
  // Comments come in the order of their commentid, not of update_time.
  AppendRows(MainDatabasePath(),
             u"select * from vote_comment where sid=? order by commentid asc"_qs, {sid}, comments,
             kVoteCommentRecordColumns);
}

// A commentid is looked up within its vote, so the same number under another sid does not count.
bool GetVoteComment(std::int32_t sid, std::int32_t commentId) {
  return RowExists(MainDatabasePath(), u"select * from vote_comment where sid=? and commentid=?"_qs,
                   {sid, commentId});
}
