#pragma once
// What the friend, do-not-notify, settings and quick-reply routines need of windows that
// other parts of the program build: the main window's friend-verification handler and
// contact panels, the chat windows' tip blocking, the application-centre and quick-reply
// panels, and the downloads of new public files. The main window registers its
// implementation at start-up (UpwardCalls.h); until then every call does nothing and no panel
// exists.

#include <QString>

#include <cstdint>

#include "UpwardCalls.h"
#include "WinTypes.h"

// One friend-verification event for the main window's handler: the type (the friendlog
// types, 10 to open the add-friend dialog, 51), the contact, the request it answers, and how
// the handler treats it.
struct FriendVerifyEvent {
  std::uint32_t contactId = 0;
  std::uint32_t type = 0;
  std::uint32_t requestId = 0;
  std::uint32_t time = 0;
  bool storeRequest = true;  // record it in the verification list
  bool showText = false;     // show the text in a message box
  bool handled = false;      // the first indicator: the request was dealt with
  bool answered = false;     // the second indicator: the contact asks me
  QString text;
  bool operator==(const FriendVerifyEvent&) const = default;
};

class CFriendWindowCalls : public UpwardCalls<CFriendWindowCalls> {
 public:
  virtual void OnFriendVerifyMessage(const FriendVerifyEvent& /*event*/) {}
  // Refreshes the contact's entry in the list panels (and asks for its presence).
  virtual void RefreshContactEntry(std::uint32_t /*contactId*/) {}
  virtual void RemoveContactItem(std::uint32_t /*contactId*/) {}
  // Asks the server for every list again (only while connected).
  virtual void RequestSync() {}
  // Redraws the result page of the search dialog when it is open.
  virtual void RedrawSearchResults() {}
  // Switches the open chat window of the person (kind 0) or group (kind 1) to blocked tips.
  virtual void BlockChatTips(int /*kind*/, std::uint32_t /*id*/) {}
  // The application-centre panel and the quick-reply panel opened last; null when none.
  virtual HWND AppCenterWindow() { return HWND{}; }
  virtual HWND QuickReplyWindow() { return HWND{}; }
  // Downloads of a new public file: a picture from the attachment server (recorded in the
  // file table), any other file from the offline-file server.
  virtual void DownloadPublicPicture(std::uint32_t /*fileId*/, const QString& /*path*/) {}
  virtual void DownloadPublicFile(std::uint32_t /*fileId*/, std::uint32_t /*size*/,
                                  const QString& /*path*/) {}
};
