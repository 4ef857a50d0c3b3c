/*
 * Owns the votes window and supplies the host through which it reaches the clock, message boxes,
 * participant picker and request queue. CreateVotes makes and shows the window; results and
 * notices are forwarded while it is visible and dropped otherwise.
 */
#include "VotesForAppCenter.h"

#include <ctime>

#include "ConnectionValues.h"
#include "ContactViewWindowCalls.h"
#include "ShowMsgBox.h"
#include "VoteAnswers.h"
#include "VoteDlg.h"
#include "VoteHost.h"
#include "VoteRequests.h"

namespace {

class ProgramVoteHost final : public VoteHost {
 public:
  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  void Tell(QWidget* over, const QString& text, int icon, const QString& button) override {
    // The one-button set 7 is "完成", 0 "确定".
    ShowMsgBox(over, text, icon, QStringLiteral("提示"), 1,
               button == QStringLiteral("完成") ? 7 : 0);
  }
  bool Confirm(QWidget* over, const QString& text) override {
    // Only a return value of 1 counts as consent.
    return ShowMsgBox(over, text, 1, QStringLiteral("提示"), 1, 1) == 1;
  }
  std::optional<std::vector<std::int32_t>> PickParticipants(
      const std::vector<std::int32_t>& chosen) override {
    return ContactViewWindowCalls::Current().PickParticipants(chosen);
  }
  // The leading :: selects the global function; without it the name would resolve to this member
  // and call itself.
  void QueueNewVote(const std::vector<VoteOptionRecord>& options, const VoteRecord& vote,
                    std::uint32_t deadlineKind) override {
    ::QueueNewVote(options, vote, deadlineKind);
  }
  void QueueCastVote(const std::vector<std::int32_t>& optionIds, std::int32_t sid) override {
    ::QueueCastVote(optionIds, sid);
  }
  void QueueDeleteVote(std::int32_t sid) override { ::QueueDeleteVote(sid); }
  void QueueVoteComment(const VoteCommentRecord& comment) override { ::QueueVoteComment(comment); }
};

}  // namespace

VotesForAppCenter::VotesForAppCenter() : m_host(std::make_unique<ProgramVoteHost>()) {}

// Defined here, where CVoteDlg and VoteHost are complete types, as unique_ptr needs to delete
// them. m_window is declared last and so destroyed first, before the host it was given.
VotesForAppCenter::~VotesForAppCenter() = default;

// A minimised window still counts as visible to Qt, hence the restore in RaiseVotes.
bool VotesForAppCenter::IsVotesOpen() {
  return m_window && m_window->isVisible();
}

void VotesForAppCenter::RaiseVotes() {
  if (!m_window) return;
  if (m_window->isMinimized()) m_window->showNormal();
  m_window->raise();
  m_window->activateWindow();
}

// The user id is read at this moment and passed to the new window.
void VotesForAppCenter::CreateVotes() {
  // A closed window is only hidden: a new one takes its place.
  m_window = std::make_unique<CVoteDlg>(*m_host, static_cast<std::int32_t>(OwnUserId.load()));
  m_window->Create();
  m_window->show();
}

void VotesForAppCenter::OnStartVoteResult(LPARAM value) {
  if (IsVotesOpen()) m_window->OnStartVoteResult(value);
}

void VotesForAppCenter::ReloadVotes() {
  if (IsVotesOpen()) m_window->OnNotice(kVoteListChanged, 3);
}

void VotesForAppCenter::OnVoteEvent(WPARAM code, LPARAM value) {
  if (IsVotesOpen()) m_window->OnNotice(code, value);
}
