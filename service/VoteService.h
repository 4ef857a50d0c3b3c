#pragma once
// The server side of votes on the application channel: starting a vote (31001), casting
// (31003), deleting (31006) and commenting (31013). Votes live in memory for the life of the
// service. The vote list (31010), the results (31012) and the comments (31016) are pushed:
// all of a user's votes when the user signs in, and each change to the participants online:
// a new vote, a vote closed at its deadline (state 2), a deleted vote (state 1). Only a user
// with the vote right of the personal settings may start a vote; only the participants (the
// initiator and the partner ids) may vote, each once, and comment; only the initiator, while
// holding the vote right, may delete. Deadlines are checked against the service's vote clock, which
// a test hook may set.

#include <QString>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "AppBody.h"
#include "AppReader.h"
#include "RequestFamily.h"

class VoteService : public RequestFamily {
 public:
  // The requests, reached through the request table (RequestDispatch.cpp).
  void NewVote(ServiceHub& hub, std::uint32_t sender, AppReader& reader);
  void Cast(ServiceHub& hub, std::uint32_t sender, AppReader& reader);
  void Delete(ServiceHub& hub, std::uint32_t sender, AppReader& reader);
  void AddComment(ServiceHub& hub, std::uint32_t sender, AppReader& reader);

  void OnSignedIn(ServiceHub& hub, std::uint32_t userId) override;
  // "vote-right <account> <0|1>": stores the user's vote right. "vote-clock <seconds>": sets
  // the vote clock (0 gives it back to the wall clock) and closes the votes now due.
  std::optional<std::string> OnHook(ServiceHub& hub,
                                    const std::vector<std::string>& words) override;

  // Answer codes.
  static constexpr std::uint32_t kFailed = 1, kNoRight = 2, kDuplicateOption = 3,
                                 kTooFewOptions = 4, kBadDeadline = 5, kTooManyPartners = 6;
  static constexpr std::uint32_t kMissing = 2, kNoOption = 3, kNotPartner = 4, kClosed = 5,
                                 kSingleChoice = 6;
  static constexpr std::uint32_t kDeleteNoRight = 3, kNotInitiator = 4;
  static constexpr std::uint32_t kCommentClosed = 3, kCommentNotPartner = 4;

  static constexpr std::size_t kMaxOptions = 20;
  static constexpr std::size_t kMaxPartners = 500;
  // type value of a vote that allows several options.
  static constexpr std::uint32_t kMultipleChoice = 2;

 private:
  struct Comment {
    std::uint32_t id = 0, author = 0, time = 0;
    QString text;
  };
  struct Vote {
    std::uint32_t sid = 0, initiator = 0, type = 0, closetime = 0, starttime = 0;
    bool deleted = false;
    bool closed = false;  // its deadline passed and the participants were told
    QString partner, subject;
    std::vector<std::pair<std::uint32_t, QString>> options;
    std::map<std::uint32_t, std::set<std::uint32_t>> voters;  // option id -> voters
    std::vector<Comment> comments;
    std::set<std::uint32_t> participants;
  };

  // The vote clock: seconds since 1970.
  std::uint32_t Now() const;
  // Closes every open vote whose deadline has come and pushes it with state 2.
  void CloseDue(ServiceHub& hub);
  // Sends 31010 with these votes to every participant online.
  void PushList(ServiceHub& hub, const Vote& vote);
  // Sends cmd with the body to every participant of the vote.
  void SendToParticipants(ServiceHub& hub, const Vote& vote, std::uint16_t command,
                          const std::vector<std::uint8_t>& body);
  static void AppendListEntry(AppBody& body, const Vote& vote);
  static void AppendResults(AppBody& body, const Vote& vote);
  static void AppendComments(AppBody& body, const Vote& vote);

  std::map<std::uint32_t, Vote> m_votes;
  std::uint32_t m_nextSid = 1;
  std::uint32_t m_nextComment = 1;
  std::uint32_t m_fixedTime = 0;  // 0: the wall clock
};
