#pragma once
// The windows the main window's buttons and menus open, each opened or, when open, raised by
// its subsystem: the system settings (at a page, or at the file-transfer page), the message
// manager (one opening at a time), the find dialog, the skin chooser below the skin button
// (kept while it is in front), the group administration, the feed's publishing window, a web
// link in the browser (http, https or mailto only; none: the account's web mailbox signed in),
// and a new conversation with the contacts picked. UI thread.

#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

class ChatWindows;
class QWidget;

class CMainWindowOpeners {
 public:
  // skinButton: the skin button's rectangle on the screen; ownId: the signed-in user's id.
  CMainWindowOpeners(std::function<QRect()> skinButton, std::function<std::int32_t()> ownId,
                     ChatWindows& chats);
  CMainWindowOpeners(const CMainWindowOpeners&) = delete;
  CMainWindowOpeners& operator=(const CMainWindowOpeners&) = delete;

  void OpenSystemSetup(int page);
  void OpenFileTransferSettings();
  void OpenMessageManager();
  void OpenFindDialog();
  void OpenSkinChooser();
  void OpenGroupAdministration();
  void OpenFeedPublish();
  void OpenWebLink(const QString& address);
  // Picks contacts and opens a conversation with the one picked, or a conversation of several.
  void StartNewConversation();
  // The window opened in front of the main window (the skin chooser) has the focus.
  bool PopupInFront() const;

 private:
  std::function<QRect()> m_skinButton;
  std::function<std::int32_t()> m_ownId;
  ChatWindows& m_chats;
  bool m_bOpeningMessageManager = false;
  QPointer<QWidget> m_popupWindow;
};
