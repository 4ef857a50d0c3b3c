/*
 * Keeps votes in memory and tells their participants about each change. A request is decoded,
 * overdue votes are closed, and then a chain of checks sets errcode, which the sender gets in an
 * answer. Only a request with errcode 0 changes m_votes, and its news goes to all participants
 * after the answer. Deleted votes stay in the map with a flag, so users who sign in later still
 * learn of the deletion.
 */
#include "VoteService.h"

#include <QStringList>

#include <algorithm>

#include "ChannelRequest.h"
#include "CommandNumbers.h"
#include "NumberText.h"
#include "PersonQueries.h"
#include "PersonSettings.h"
#include "ServiceLog.h"

namespace {

// Empty parts, non-numbers, zeros and duplicates are dropped without an error: "12, 12,x,0,7"
// gives 7 and 12.
std::set<std::uint32_t> ParseIds(const QString& text) {
  std::set<std::uint32_t> ids;
  for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const std::uint32_t id = part.trimmed().toUInt(&ok);
    if (ok && id != 0) ids.insert(id);
  }
  return ids;
}

}  // namespace

void VoteService::NewVote(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  std::uint32_t transid = 0, kind = 0, closetime = 0, type = 0, count = 0;
  Vote vote;
  // Without a transaction id there is nothing an answer could refer to, so none is sent.
  if (!reader.U32(transid)) return;
  reader.Text(vote.partner);
  reader.Text(vote.subject);
  reader.U32(kind);
  reader.U32(closetime);
  reader.U32(type);
  reader.U32(count);
  std::uint32_t errcode = 0;
  // Checked before the loop, so an oversized count never makes it read or store options.
  if (!reader.Ok() || count > kMaxOptions) errcode = kFailed;
  std::set<std::uint32_t> optionIds;
  for (std::uint32_t i = 0; errcode == 0 && i < count; ++i) {
    std::pair<std::uint32_t, QString> option;
    if (!reader.U32(option.first) || !reader.Text(option.second)) {
      errcode = kFailed;
    } else if (!optionIds.insert(option.first).second) {
      // Option ids must be unique because votes are recorded under them.
      errcode = kDuplicateOption;
    }
    vote.options.push_back(std::move(option));
  }
  CloseDue(hub);
  const std::uint32_t now = Now();
  // Kind 1 gives the time left in minutes (hours x 60), kind 2 the closing time itself.
  if (kind == 1) closetime = now + closetime * 60;
  vote.participants = ParseIds(vote.partner);
  // The creator takes part even when the list leaves them out, and counts towards kMaxPartners.
  vote.participants.insert(sender);
  if (errcode == 0 && PersonSettings(hub.GetDirectory()).Load(sender).vote != 1) errcode = kNoRight;
  if (errcode == 0 && count < 2) errcode = kTooFewOptions;
  // A deadline equal to now is refused as well, since CloseDue would close such a vote at once.
  if (errcode == 0 && ((kind != 1 && kind != 2) || closetime <= now)) errcode = kBadDeadline;
  if (errcode == 0 && vote.participants.size() > kMaxPartners) errcode = kTooManyPartners;
  AppBody answer;
  answer.U32(transid).U32(errcode).U32(0).U32(0).U32(0).U32(now);
  hub.Answer(CMDG_VOTE_CREATE_ANSWER, answer.Bytes());
  if (errcode != 0) return;
  // Ids are handed out only after all checks, so a refused request uses none up.
  vote.sid = m_nextSid++;
  vote.initiator = sender;
  vote.type = type;
  vote.closetime = closetime;
  vote.starttime = now;
  const Vote& stored = m_votes.emplace(vote.sid, std::move(vote)).first->second;
  // The answer carries no sid; the creator, being a participant, learns it from this entry.
  PushList(hub, stored);
}

void VoteService::Cast(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  const auto head = ReadRequestHead(reader);
  if (!head) return;
  const auto [transid, sid] = *head;
  std::uint32_t count = 0;
  reader.U32(count);
  std::vector<std::uint32_t> chosen;
  // Reads at most kMaxOptions + 1 ids. A larger count leaves chosen shorter than count, which
  // fails below, so a huge number cannot keep the loop running.
  for (std::uint32_t i = 0; reader.Ok() && i < count && i <= kMaxOptions; ++i) {
    std::uint32_t id = 0;
    if (reader.U32(id)) chosen.push_back(id);
  }
  CloseDue(hub);
  const std::uint32_t now = Now();
  std::uint32_t errcode = 0;
  auto found = m_votes.find(sid);
  if (!reader.Ok() || chosen.size() != count) {
    errcode = kFailed;
  } else if (found == m_votes.end() || found->second.deleted) {
    errcode = kMissing;
  } else {
    const Vote& vote = found->second;
    for (const std::uint32_t id : chosen) {
      const bool known = std::any_of(vote.options.begin(), vote.options.end(),
                                     [&](const auto& option) { return option.first == id; });
      if (!known) errcode = kNoOption;
    }
    // From here on each check runs only while errcode is 0, so the sender gets the first reason
    // that applies.
    if (chosen.empty()) errcode = kNoOption;
    if (errcode == 0 && vote.participants.count(sender) == 0) errcode = kNotPartner;
    if (errcode == 0 && (vote.closed || vote.closetime <= now)) errcode = kClosed;
    if (errcode == 0 && chosen.size() > 1 && vote.type != kMultipleChoice) errcode = kSingleChoice;
    // Looks through the voters of every option: a user casts once per vote and cannot change or
    // add to it later.
    const bool voted = std::any_of(vote.voters.begin(), vote.voters.end(),
                                   [&](const auto& option) { return option.second.count(sender); });
    const std::set<std::uint32_t> distinct(chosen.begin(), chosen.end());
    // Naming one option twice in a request is refused too.
    if (errcode == 0 && (voted || distinct.size() != chosen.size())) errcode = kFailed;
  }
  hub.Answer(CMDG_VOTE_CAST_ANSWER, AppBody::Numbers({transid, errcode, now}));
  if (errcode != 0) return;
  Vote& vote = found->second;
  AppBody notice;
  notice.U32(sender).U32(sid).U32(static_cast<std::uint32_t>(chosen.size())).U32(now);
  for (const std::uint32_t id : chosen) {
    // voters maps an option id to the users who chose it; options nobody chose have no entry.
    vote.voters[id].insert(sender);
    notice.U32(id);
  }
  SendToParticipants(hub, vote, CMDG_VOTE_NOTICE, notice.Bytes());
}

void VoteService::Delete(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  const auto head = ReadRequestHead(reader);
  if (!head) return;
  const auto [transid, sid] = *head;
  CloseDue(hub);
  const std::uint32_t now = Now();
  auto found = m_votes.find(sid);
  std::uint32_t errcode = 0;
  if (!reader.Ok()) {
    errcode = kFailed;
  } else if (found == m_votes.end() || found->second.deleted) {
    errcode = kMissing;
  } else if (found->second.initiator != sender) {
    errcode = kNotInitiator;
    ServiceLog("user %u may not delete vote %u of user %u", sender, sid, found->second.initiator);
  } else if (PersonSettings(hub.GetDirectory()).Load(sender).vote != 1) {
    errcode = kDeleteNoRight;
  }
  hub.Answer(CMDG_VOTE_DELETE_ANSWER, AppBody::Numbers({transid, errcode, now}));
  if (errcode != 0) return;
  // Set before PushList, so the entry sent is the short form for deleted votes. CloseDue skips the
  // vote from now on.
  found->second.deleted = true;
  SendToParticipants(hub, found->second, CMDG_VOTE_DELETED, AppBody::Numbers({sid, now}));
  PushList(hub, found->second);
}

void VoteService::AddComment(ServiceHub& hub, std::uint32_t sender, AppReader& reader) {
  const auto head = ReadRequestHead(reader);
  if (!head) return;
  const auto [transid, sid] = *head;
  QString text;
  reader.Text(text, false);
  reader.Skip(1);
  CloseDue(hub);
  const std::uint32_t now = Now();
  auto found = m_votes.find(sid);
  std::uint32_t errcode = 0;
  if (!reader.Ok()) {
    errcode = kFailed;
  } else if (found == m_votes.end() || found->second.deleted) {
    errcode = kMissing;
  } else if (found->second.closed || found->second.closetime <= now) {
    errcode = kCommentClosed;
  } else if (found->second.participants.count(sender) == 0) {
    errcode = kCommentNotPartner;
  }
  hub.Answer(CMDG_VOTE_COMMENT_ANSWER, AppBody::Numbers({transid, sid, errcode, now}));
  if (errcode != 0) return;
  Vote& vote = found->second;
  // Comment ids run on across all votes and do not restart for each one.
  vote.comments.push_back(Comment{m_nextComment++, sender, now, text});
  AppBody comments;
  // The number of votes in the message, as in OnSignedIn. Participants get the vote's whole
  // comment list again, not just the new comment.
  comments.U32(1);
  AppendComments(comments, vote);
  SendToParticipants(hub, vote, CMDG_VOTE_COMMENTS, comments.Bytes());
}

void VoteService::OnSignedIn(ServiceHub& hub, std::uint32_t userId) {
  CloseDue(hub);
  // The pointers lead into m_votes and stay good because nothing is added or erased before they
  // are used.
  std::vector<const Vote*> mine;
  for (const auto& [sid, vote] : m_votes) {
    if (vote.participants.count(userId) != 0) mine.push_back(&vote);
  }
  if (mine.empty()) return;
  const std::uint32_t now = Now();
  AppBody list, results, comments;
  list.U32(now).U32(static_cast<std::uint32_t>(mine.size()));
  results.U32(now).U32(static_cast<std::uint32_t>(mine.size()));
  comments.U32(static_cast<std::uint32_t>(mine.size()));
  // One pass fills all three messages, so they list the same votes in the same order, deleted and
  // closed ones included.
  for (const Vote* vote : mine) {
    AppendListEntry(list, *vote);
    AppendResults(results, *vote);
    AppendComments(comments, *vote);
  }
  hub.Answer(CMDG_VOTE_LIST, list.Bytes());
  hub.Answer(CMDG_VOTE_RESULT, results.Bytes());
  hub.Answer(CMDG_VOTE_COMMENTS, comments.Bytes());
}

std::optional<std::string> VoteService::OnHook(ServiceHub& hub,
                                               const std::vector<std::string>& words) {
  // words must not be empty. A command that is not handled here returns nothing, as opposed to an
  // error text.
  if (words[0] == "vote-clock") {
    const auto time = words.size() == 2 ? ParseNumber<std::uint32_t>(words[1]) : std::nullopt;
    if (!time) return "error usage: vote-clock <seconds>";
    // Zero goes back to the real clock, see Now. Votes due at the new time close at once, but
    // setting the clock back does not reopen them.
    m_fixedTime = *time;
    CloseDue(hub);
    return "ok";
  }
  if (words[0] != "vote-right") return std::nullopt;
  const auto right = words.size() == 3 ? ParseNumber<std::uint32_t>(words[2]) : std::nullopt;
  if (!right || *right > 1) return "error usage: vote-right <account> <0|1>";
  const auto userId = PersonIdOf(hub.GetDirectory(), words[1]);
  if (!userId) return "error no such account";
  PersonSettings settings(hub.GetDirectory());
  // Loads the whole record and changes one field, so the user's other settings are saved
  // unchanged.
  PersonSetting setting = settings.Load(*userId);
  setting.vote = *right;
  settings.Save(*userId, setting);
  return "ok";
}

std::uint32_t VoteService::Now() const {
  return m_fixedTime != 0 ? m_fixedTime : ChannelTime();
}

void VoteService::CloseDue(ServiceHub& hub) {
  const std::uint32_t now = Now();
  for (auto& [sid, vote] : m_votes) {
    // A vote closes as soon as now reaches closetime. The closed flag makes sure its participants
    // are told only once.
    if (vote.deleted || vote.closed || vote.closetime > now) continue;
    vote.closed = true;
    PushList(hub, vote);
  }
}

void VoteService::PushList(ServiceHub& hub, const Vote& vote) {
  AppBody list;
  list.U32(Now()).U32(1);
  AppendListEntry(list, vote);
  SendToParticipants(hub, vote, CMDG_VOTE_LIST, list.Bytes());
}

void VoteService::SendToParticipants(ServiceHub& hub, const Vote& vote, std::uint16_t command,
                                     const std::vector<std::uint8_t>& body) {
  for (const std::uint32_t user : vote.participants)
    hub.SendTo(user, command, body);
}

void VoteService::AppendListEntry(AppBody& body, const Vote& vote) {
  // State 1 is deleted, 2 closed and 0 open; deletion wins when both flags are set. A deleted
  // entry ends after these two numbers, so a reader has to look at the state before it reads on.
  body.U32(vote.sid).U32(vote.deleted ? 1 : vote.closed ? 2 : 0);
  if (vote.deleted) return;
  body.U32(vote.initiator)
      .U32(vote.starttime)
      .Text(vote.partner)
      .Text(vote.subject)
      .U32(vote.closetime)
      .U32(vote.type)
      .U32(static_cast<std::uint32_t>(vote.options.size()));
  for (const auto& [id, name] : vote.options)
    body.U32(id).Text(name);
}

void VoteService::AppendResults(AppBody& body, const Vote& vote) {
  body.U32(vote.sid).U32(static_cast<std::uint32_t>(vote.options.size()));
  for (const auto& option : vote.options) {
    // Each option is listed, with a count of 0 and no user ids after it when nobody chose it.
    const auto voters = vote.voters.find(option.first);
    const std::size_t count = voters == vote.voters.end() ? 0 : voters->second.size();
    body.U32(option.first).U32(static_cast<std::uint32_t>(count));
    if (count == 0) continue;
    for (const std::uint32_t voter : voters->second)
      body.U32(voter);
  }
}

void VoteService::AppendComments(AppBody& body, const Vote& vote) {
  body.U32(vote.sid).U32(static_cast<std::uint32_t>(vote.comments.size()));
  for (const Comment& comment : vote.comments)
    body.U32(comment.id).U32(comment.author).U32(comment.time).Text(comment.text).U32(0);
}
