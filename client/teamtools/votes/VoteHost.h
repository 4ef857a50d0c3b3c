#pragma once
// What the vote windows ask of the program: the clock, the message boxes they tell or ask the
// user through, the contact picker for a new vote's participants, and the four vote requests
// of the application channel. The program answers with the system's clock, the skinned message
// box, the contact views' picker and the request queue (VotesForAppCenter); tests answer with a
// clock they set, scripted answers and recorded requests. UI thread.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "VoteCommentRecord.h"
#include "VoteOptionRecord.h"
#include "VoteRecord.h"

class QWidget;

class VoteHost {
 public:
  virtual ~VoteHost() = default;

  // Seconds since 1970 (UTC).
  virtual std::int64_t Now() = 0;
  // A message box titled "提示" over the window with one button (its text) and the icon.
  virtual void Tell(QWidget* over, const QString& text, int icon, const QString& button) = 0;
  // A question titled "提示" with "确定" and "取消": true for "确定".
  virtual bool Confirm(QWidget* over, const QString& text) = 0;
  // The contact picker with the ids chosen already; the ids chosen, or nothing when cancelled.
  virtual std::optional<std::vector<std::int32_t>> PickParticipants(
      const std::vector<std::int32_t>& chosen) = 0;

  virtual void QueueNewVote(const std::vector<VoteOptionRecord>& options, const VoteRecord& vote,
                            std::uint32_t deadlineKind) = 0;
  virtual void QueueCastVote(const std::vector<std::int32_t>& optionIds, std::int32_t sid) = 0;
  virtual void QueueDeleteVote(std::int32_t sid) = 0;
  virtual void QueueVoteComment(const VoteCommentRecord& comment) = 0;
};
