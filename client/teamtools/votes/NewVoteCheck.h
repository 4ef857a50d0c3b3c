#pragma once
// The checks of the start-vote form before a new vote is queued, in their order: participants
// chosen, at most 999 of them (1000 with the initiator) unless the own organisation or preset
// participants were taken, a subject that is not blank, no two option rows of the same text,
// at least two options that are not blank, and a deadline after now (an absolute time) or of 1
// to 72 hours. The first failing check gives the message the form shows; the duplicate and the
// too-few checks both run, the latter's message winning.

#include <QString>

#include <cstdint>
#include <vector>

#include "VoteOptionRecord.h"

struct NewVoteInput {
  QString subject;
  int participants = 0;
  bool unlimited = false;              // the own organisation or participants preset by the opener
  std::vector<VoteOptionRecord> rows;  // every option row, its number and its text as typed
  bool atTime = false;                 // the deadline is a date and time, else hours
  QString hours{};
  std::int64_t deadline = 0;  // seconds since 1970 (atTime)
  std::int64_t now = 0;
};

struct NewVoteCheck {
  QString message;  // empty when the vote may be queued
  // Once the checks passed: the rows that are not blank, untrimmed, in order.
  std::vector<VoteOptionRecord> options;
  std::uint32_t deadlineKind = 0;  // VoteDeadlineKind
  std::int32_t closetime = 0;      // minutes (hours x 60) or the absolute time
};

NewVoteCheck CheckNewVote(const NewVoteInput& input);
