#pragma once
// The signed-in user's votes as the vote windows show them: the open and the closed votes
// read from the vote tables of the main database, the result of each option (its count, the
// filled width of its bar and its percentage of the participants), the right to start votes,
// the notices of the application-centre panel (kMsgVoteNotice) and the checks of a cast
// before it is queued. The model holds no vote data beyond what it last read.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "VoteRecord.h"
#include "WinTypes.h"

// One option with its result.
struct VoteOptionResult {
  std::int32_t option_id = 0;
  QString option_name;
  int count = 0;    // voters who chose it
  int fill = 0;     // filled width of the result bar, 0 to kVoteBarWidth
  QString percent;  // "(33%)"
};

// Width of a full result bar in pixels.
inline constexpr int kVoteBarWidth = 180;

// The filled width and the percentage text of count voters among total participants. A total
// of 0 (a vote without participants) gives an empty bar and "(0%)"; neither exceeds the full
// bar or 100%.
struct VoteShare {
  int fill = 0;
  QString percent;
};
VoteShare ShareOf(int count, int total);

// The message shown for a result value of notice 5 or of a refused cast: its text, the icon
// number of the message box (3 success, 0 otherwise) and the button. An empty text for the
// values that show nothing (4, a confirmed delete, and unknown values).
struct VoteResultMessage {
  QString text;
  int icon = 0;
  QString button;
};
VoteResultMessage ResultMessageOf(int resultValue);

// Result values of the vote requests, as notice 5 carries them.
enum VoteResultValue : int {
  kVoteDeleteDone = 4,
  kVoteStartDone = 6,
  kVoteCastFailed = 14,
  kVoteMissing = 15,
  kVoteNoOption = 16,
  kVoteNotPartner = 17,
  kVoteClosed = 18,
  kVoteSingleChoice = 19
};

// What a notice changed in the model.
enum class VoteChange { kNone, kLists, kCounts, kComments, kRemoved, kStartRight, kMessage };

class VoteModel {
 public:
  // Queues a cast request: the chosen option ids and the vote's sid.
  using CastSender = std::function<void(const std::vector<std::int32_t>&, std::int32_t)>;

  VoteModel(std::int32_t ownId, CastSender sender);

  // Reads the open (state 0) and closed (state 2) votes, newest start first, and the right to
  // start votes. Deleted votes are never read.
  void Reload();
  const std::vector<VoteRecord>& OpenVotes() const { return m_open; }
  const std::vector<VoteRecord>& ClosedVotes() const { return m_closed; }
  // The listed vote of that sid, or nothing.
  const VoteRecord* Find(std::int32_t sid) const;
  // True only when the stored rights grant it; a missing row grants nothing.
  bool MayStart() const { return m_mayStart; }
  // The result value of the last notice 5 (0 before any).
  int LastResult() const { return m_lastResult; }

  // Takes one notice of the panel (code, value) and says what it changed.
  VoteChange OnNotice(WPARAM code, LPARAM value);

  // The options of the vote in their order, at most kMaxVoteOptions, with their results over
  // the number of participants.
  std::vector<VoteOptionResult> Results(std::int32_t sid) const;

  // Checks a cast of the chosen options at the time now (seconds since 1970) and queues it:
  // 0 when queued, else the result value of the refusal (kVoteCastFailed when the user has
  // voted already, kVoteMissing, kVoteNoOption, kVoteNotPartner, kVoteClosed,
  // kVoteSingleChoice). An empty choice queues nothing and gives kVoteNoOption.
  int Cast(std::int32_t sid, const std::vector<std::int32_t>& chosen, std::uint32_t now) const;

 private:
  bool Remove(std::int32_t sid);

  std::int32_t m_ownId = 0;
  CastSender m_sender;
  std::vector<VoteRecord> m_open;
  std::vector<VoteRecord> m_closed;
  bool m_mayStart = false;
  int m_lastResult = 0;
};
