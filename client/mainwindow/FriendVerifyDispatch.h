#pragma once
// The main window's handling of a friend-verification event (FriendMainWindowCalls): 10 asks
// for the verification text of a friend request in the friend dialog (or raises the one open
// for the contact), 51 confirms deleting a friend; every other event is, by its flags, filed
// among the verification records, shown as a notice, or shown in the friend dialog as a tray
// pop-up, a modeless window or a modal dialog.
//
// The event's flags as the routing reads them:
//   handled (first indicator)  the modeless flag: a dialog is a tray pop-up over the main window
//   answered (second indicator) the show-dialog flag: a dialog is a modeless window
//   storeRequest               with either flag above: filed, not shown
//   showText                   with neither flag: the text in a message box
// With none of the four the event's type is shown in a modal friend dialog. UI thread.

#include <QString>

#include <functional>

#include "FriendMainWindowCalls.h"

class QWidget;

enum class FriendVerifyAction {
  AskVerification,  // 10: the friend dialog asks for the request's text (modeless, desktop)
  ConfirmDeletion,  // 51: the friend dialog confirms the deletion (modal)
  Store,            // filed among the verification records, counted and announced
  TrayPopup,        // the friend dialog of the type as a tray pop-up over the main window
  ModelessDialog,   // the friend dialog of the type as a modeless window on the desktop
  MessageBox,       // the event's text in a notice titled "提示"
  ModalDialog,      // the friend dialog of the type, modal over the main window
};

FriendVerifyAction RouteFriendVerifyEvent(const FriendVerifyEvent& event);

class FriendVerifyDispatch {
 public:
  // Shows a notice (title "提示", one "确定") over the parent.
  using ShowNotice = std::function<void(QWidget* parent, const QString& text)>;

  // The window a notice is shown over (the main window); null: none.
  using NoticeParentOf = std::function<QWidget*()>;

  // showNotice defaults to the program's message box.
  explicit FriendVerifyDispatch(NoticeParentOf noticeParent, ShowNotice showNotice = {});

  void Dispatch(const FriendVerifyEvent& event) const;

  // The window a notice of these events is shown over.
  QWidget* NoticeParent() const;

 private:
  NoticeParentOf m_noticeParent;
  ShowNotice m_showNotice;
};
