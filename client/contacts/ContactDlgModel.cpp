/*
 * Turns the buttons and commands of a contact dialog into friend requests, answers, moves and
 * deletions, and paces a popup by ticks. PressButton picks an action from the entry of the
 * dialog's type and Perform carries it out. The returned Outcome tells the window whether to close
 * or open a chat, so nothing here touches a window itself.
 */
#include "ContactDlgModel.h"

#include "ContactModelCalls.h"
#include "FriendPendingState.h"
#include "FriendRequests.h"
#include "VerificationReads.h"

namespace {
constexpr int kPopupRepaintTick = 2;
constexpr int kPopupMinimumTicks = 20;
// Every request carries the default friend group "我的联系人", id 0.
constexpr std::uint32_t kDefaultGroup = 0;
}  // namespace

CContactDlgModel::CContactDlgModel(std::int32_t friendId, int type, std::uint32_t requestId,
                                   int style)
    : m_friendId(friendId), m_type(type), m_requestId(requestId), m_style(style) {}

CContactDlgModel::Outcome CContactDlgModel::PressButton(int element,
                                                        const QString& verificationText,
                                                        bool removeMe) {
  const ContactDlgType& entry = Entry();
  // Any element other than kContactFirst counts as the second button.
  return Perform(element == kContactFirst ? entry.first : entry.second, verificationText,
                 removeMe);
}

CContactDlgModel::Outcome CContactDlgModel::Perform(ContactDlgAction action,
                                                    const QString& verificationText,
                                                    bool removeMe) {
  const auto friendId = static_cast<std::uint32_t>(m_friendId);
  Outcome outcome;
  switch (action) {
    case ContactDlgAction::Close:
      break;
    case ContactDlgAction::SendRequest:
      SendFriendRequest(friendId, kDefaultGroup, verificationText);
      outcome.close = Close::Done;
      break;
    case ContactDlgAction::SendEmptyRequest:
      SendFriendRequest(friendId, kDefaultGroup, QString());
      break;
    case ContactDlgAction::OpenChat:
      outcome.openChat = true;
      break;
    case ContactDlgAction::FileIntoGroup: {
      const std::uint32_t sequence = MoveFriendsToGroup(kDefaultGroup, {friendId});
      // A sequence of 0 records no pending move, yet the outcome is Done either way.
      if (sequence != 0)
        FriendPendingState::Instance().pendingMoves[sequence] = {kDefaultGroup, friendId};
      outcome.close = Close::Done;
      break;
    }
    case ContactDlgAction::AcceptAndAdd:
      AnswerFriendRequest(friendId, m_requestId, kDefaultGroup, 0, QString());
      break;
    case ContactDlgAction::DeleteFriend:
      // The flag is inverted: removeMe true passes 0, false passes 1.
      DeleteFriend(friendId, removeMe ? 0 : 1);
      break;
  }
  return outcome;
}

bool CContactDlgModel::AcceptCommand(int command) {
  const int answer = AnswerOfCommand(command);
  // A negative value marks a command that is no answer; nothing is sent, and false lets the caller
  // treat the command otherwise.
  if (answer < 0) return false;
  AnswerFriendRequest(static_cast<std::uint32_t>(m_friendId), m_requestId, kDefaultGroup,
                      static_cast<std::uint16_t>(answer), QString());
  return true;
}

bool CContactDlgModel::ReportVerificationRead() const {
  // The first friend-verification stamp, when it is not 0.
  const std::int64_t stamp =
      ContactModelCalls::Current().FindMessageStamp(kFriendVerificationRead, 0, 0);
  // A stamp of 0 ends the test early, so no report is sent for it.
  return stamp != 0 && SendVerificationRead(kFriendVerificationRead, std::span(&stamp, 1)) != 0;
}

CContactDlgModel::Tick CContactDlgModel::PopupTick(bool cursorInside) {
  // Counting from 0, the first 20 calls keep the popup open, and the third of them (count 2) asks
  // for a repaint. From the 21st on the counter stays at 20 and the popup closes at the first tick
  // with the cursor outside.
  if (m_ticks >= kPopupMinimumTicks) return cursorInside ? Tick::None : Tick::Close;
  const Tick tick = m_ticks == kPopupRepaintTick ? Tick::Repaint : Tick::None;
  ++m_ticks;
  return tick;
}
