/*
 * Turns a friend-verification event into one action and carries it out. RouteFriendVerifyEvent
 * chooses purely from the event's type and flags; Dispatch switches on that choice and calls the
 * friend dialog, the verification records or the notice callback. Nothing is remembered from one
 * event to the next.
 */
#include "FriendVerifyDispatch.h"

#include "ContactPaneCalls.h"
#include "GroupWindowCalls.h"
#include "IncomingEventCalls.h"
#include "ShowMsgBox.h"

namespace {

constexpr std::uint32_t kAskVerification = 10;
constexpr std::uint32_t kConfirmDeletion = 51;

// The friend dialog's window styles.
constexpr int kTrayPopupStyle = 0;
constexpr int kModalStyle = 1;
constexpr int kModelessStyle = 2;

void ShowNoticeBox(QWidget* parent, const QString& text) {
  ShowMsgBox(parent, text, 0, QStringLiteral("提示"), 1, 0, 1);
}

}  // namespace

FriendVerifyAction RouteFriendVerifyEvent(const FriendVerifyEvent& event) {
  // The two fixed types are tested before the flags, so a type 10 event with storeRequest set
  // still opens the dialog and is not filed.
  if (event.type == kAskVerification) return FriendVerifyAction::AskVerification;
  if (event.type == kConfirmDeletion) return FriendVerifyAction::ConfirmDeletion;
  const bool modeless = event.handled;
  const bool showDialog = event.answered;
  if (modeless || showDialog) {
    if (event.storeRequest) return FriendVerifyAction::Store;
    // With both flags set, handled wins and the tray pop-up is chosen.
    return modeless ? FriendVerifyAction::TrayPopup : FriendVerifyAction::ModelessDialog;
  }
  // storeRequest has no effect here, since neither of the flags it depends on is set.
  return event.showText ? FriendVerifyAction::MessageBox : FriendVerifyAction::ModalDialog;
}

FriendVerifyDispatch::FriendVerifyDispatch(NoticeParentOf noticeParent, ShowNotice showNotice)
    : m_noticeParent(std::move(noticeParent)),
      m_showNotice(showNotice ? std::move(showNotice) : ShowNotice(ShowNoticeBox)) {}

QWidget* FriendVerifyDispatch::NoticeParent() const {
  // The one place that chooses the parent of these notices.
  return m_noticeParent ? m_noticeParent() : nullptr;
}

void FriendVerifyDispatch::Dispatch(const FriendVerifyEvent& event) const {
  const auto contactId = static_cast<std::int32_t>(event.contactId);
  const auto type = static_cast<int>(event.type);
  // The dialog cases share this call and differ only in the style; the event's own type is passed
  // on unchanged.
  const auto open = [&](int style) {
    ContactPaneCalls::Current().OpenFriendDialog(contactId, type, event.requestId, event.text,
                                                 style);
  };
  switch (RouteFriendVerifyEvent(event)) {
    case FriendVerifyAction::AskVerification:
      open(kModelessStyle);
      break;
    case FriendVerifyAction::ConfirmDeletion:
    case FriendVerifyAction::ModalDialog:
      open(kModalStyle);
      break;
    case FriendVerifyAction::TrayPopup:
      open(kTrayPopupStyle);
      break;
    case FriendVerifyAction::ModelessDialog:
      open(kModelessStyle);
      break;
    case FriendVerifyAction::Store:
      // The announcement depends on the filing call returning true, so an event it turns down is
      // not announced.
      if (GroupWindowCalls::Current().FileFriendVerifyMessage(event))
        IncomingEventCalls::Current().OnFriendVerifyMessage(event);
      break;
    case FriendVerifyAction::MessageBox:
      m_showNotice(NoticeParent(), event.text);
      break;
  }
}
