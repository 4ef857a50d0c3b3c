/*
 * Turns the input of the start-vote form into either a message or the options and deadline to
 * queue. The checks run from participants to subject, options and deadline, and a failure returns
 * at once with options, kind and time still at their defaults. Only a full pass fills those in, so
 * a caller has to test the message first.
 */
#include "NewVoteCheck.h"

#include "VoteRequests.h"

namespace {

constexpr int kMostChosen = 999;
constexpr int kFewestHours = 1;
constexpr int kMostHours = 72;

// The option rows' message: duplicates, then too few, the latter winning.
QString CheckOptions(const std::vector<VoteOptionRecord>& rows) {
  QString message;
  int blanks = 0;
  for (std::size_t d = 0; d < rows.size(); ++d) {
    const QString& text = rows[d].option_name;
    bool repeated = false;
    // Texts are compared as typed, so "A" and "A " differ, and empty rows do not count as repeats
    // of each other.
    for (std::size_t later = d + 1; later < rows.size() && !text.isEmpty() && !repeated; ++later)
      repeated = rows[later].option_name == text;
    if (text.trimmed().isEmpty()) ++blanks;
    if (repeated) {
      message = QStringLiteral("选项输入重复，请修改后提交。");
      break;
    }
  }
  // Rows "A", "B" and "" give 3 - 1 = 2 and pass; "A" and "" give 1 and fail.
  if (static_cast<int>(rows.size()) - blanks < 2)
    message = QStringLiteral("请至少输入两个投票选项。");
  return message;
}

}  // namespace

NewVoteCheck CheckNewVote(const NewVoteInput& input) {
  NewVoteCheck check;
  if (input.participants <= 0) {
    check.message = QStringLiteral("请选择投票参与人！");
    return check;
  }
  if (input.participants > kMostChosen && !input.unlimited) {
    check.message = QStringLiteral("参与人数不能超过1000。");
    return check;
  }
  if (input.subject.trimmed().isEmpty()) {
    check.message = QStringLiteral("请输入投票主题。");
    return check;
  }
  check.message = CheckOptions(input.rows);
  if (!check.message.isEmpty()) return check;
  std::vector<VoteOptionRecord> kept;
  for (const VoteOptionRecord& row : input.rows)
    if (!row.option_name.trimmed().isEmpty()) kept.push_back(row);
  if (input.atTime) {
    if (input.deadline <= input.now) {
      check.message = QStringLiteral("请将截止时间设置为当前时间之后。");
      return check;
    }
    check.deadlineKind = kDeadlineAtTime;
    check.closetime = static_cast<std::int32_t>(input.deadline);
    check.options = std::move(kept);
    return check;
  }
  bool number = false;
  // Empty or non-numeric text leaves number false and so gets the range message; 72 hours become
  // 4320 minutes below.
  const int hours = input.hours.toInt(&number);
  if (!number || hours < kFewestHours || hours > kMostHours) {
    check.message = QStringLiteral("请输入1-72之间的数值，或者点击详细设置具体截止时间。");
    return check;
  }
  check.deadlineKind = kDeadlineInHours;
  check.closetime = hours * 60;
  check.options = std::move(kept);
  return check;
}
