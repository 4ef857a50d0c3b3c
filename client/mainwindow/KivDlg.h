#pragma once
// The main window of a signed-in account: the one resizable skinned window through which every
// other window reaches the signed-in state, and the window to which the connection threads and
// the other windows post their results.
//
// One object exists while the program runs the main window (CKivDlg::Instance). Its message map
// takes every message of the main window; what belongs to a subsystem above it (the contact
// model and panes, the incoming events and message box, the file transfer, the feed, the tips,
// the settings) goes through that subsystem's interface in calls/, whose recording stand-in
// takes the call until the subsystem exists. Every handler that receives a posted record takes
// it on its first line and ignores a message without one.
//
// The class is organised by role; each role keeps its members and handlers in its own block.

#include <QIcon>
#include <QString>

#include <cstdint>
#include <map>

#include "ContactInfo.h"
#include "ExControl.h"
#include "TenSileDialog.h"

class CKivDlg : public CTenSileDialog {
  DECLARE_MESSAGE_MAP()

  // ===== The window object, initialisation, skin loading, sizing and showing =====
 public:
  CKivDlg();
  ~CKivDlg() override;

  // The main window while one exists, else null. UI thread.
  static CKivDlg* Instance();

  // The own record (kept by the contact model).
  ContactInfo& OwnRecord();
  // True from the end of the initialisation on: sizing lays out the panels and a skin load
  // repaints the whole window.
  bool IsInitialised() const { return m_bInitialised; }
  // The element of an id of the main panel (created with the window).
  CExControl& Element(int id);

  // Size limits of the window.
  static constexpr int kMinWidth = 309;
  static constexpr int kMaxWidth = 574;
  static constexpr int kMinHeight = 600;
  // The size of the first opening.
  static constexpr int kFirstWidth = 309;
  static constexpr int kFirstHeight = 687;

 protected:
  bool OnInitDialog() override;

 private:
  LRESULT OnIgnoredMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnReloadSkin(WPARAM wParam, LPARAM lParam);
  // Contact model: the messages it takes as they were posted, by message number; those that
  // carry a record are ignored without one.
  template <UINT message>
  LRESULT OnContactModelRecord(WPARAM wParam, LPARAM lParam);
  template <UINT message>
  LRESULT OnContactModelMessage(WPARAM wParam, LPARAM lParam);
  // Incoming events and the message box.
  LRESULT OnMultiChatInfo(WPARAM wParam, LPARAM lParam);
  LRESULT OnMemberLeft(WPARAM wParam, LPARAM lParam);
  LRESULT OnPresenceList(WPARAM wParam, LPARAM lParam);
  LRESULT OnIncomingMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnAvatarsLoaded(WPARAM wParam, LPARAM lParam);
  LRESULT OnShake(WPARAM wParam, LPARAM lParam);
  LRESULT OnBroadcastNotice(WPARAM wParam, LPARAM lParam);
  LRESULT OnRefreshChatWindows(WPARAM wParam, LPARAM lParam);
  LRESULT OnServerNotification(WPARAM wParam, LPARAM lParam);
  LRESULT OnBubbleTip(WPARAM wParam, LPARAM lParam);
  LRESULT OnBroadcastSendResult(WPARAM wParam, LPARAM lParam);
  LRESULT OnPublicGroupAnswer(WPARAM wParam, LPARAM lParam);
  LRESULT OnGroupVerifyAnswer(WPARAM wParam, LPARAM lParam);
  LRESULT OnUnreadCountChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnNewMail(WPARAM wParam, LPARAM lParam);
  LRESULT OnNewMail2(WPARAM wParam, LPARAM lParam);
  LRESULT OnFriendAnswer(WPARAM wParam, LPARAM lParam);
  LRESULT OnRebuildMenus(WPARAM wParam, LPARAM lParam);
  LRESULT OnVisitorList(WPARAM wParam, LPARAM lParam);
  LRESULT OnVisitorStates(WPARAM wParam, LPARAM lParam);
  LRESULT OnVisitorChatLog(WPARAM wParam, LPARAM lParam);
  LRESULT OnVisitorPacket(WPARAM wParam, LPARAM lParam);
  LRESULT OnVisitorAvatar(WPARAM wParam, LPARAM lParam);
  LRESULT OnQuickRepliesChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnVisitorTyping(WPARAM wParam, LPARAM lParam);
  // File transfer.
  LRESULT OnFileRefused(WPARAM wParam, LPARAM lParam);
  LRESULT OnPeerAcceptedFile(WPARAM wParam, LPARAM lParam);
  LRESULT OnFileOffer(WPARAM wParam, LPARAM lParam);
  LRESULT OnFileSentNotice(WPARAM wParam, LPARAM lParam);
  LRESULT OnFileProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnOfflineFileProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnFileTransferError(WPARAM wParam, LPARAM lParam);
  LRESULT OnOfflineFileError(WPARAM wParam, LPARAM lParam);
  LRESULT OnOfflineFileOffer(WPARAM wParam, LPARAM lParam);
  LRESULT OnOfflineFileSentNotice(WPARAM wParam, LPARAM lParam);
  LRESULT OnOfflineFileItemState(WPARAM wParam, LPARAM lParam);
  LRESULT OnFolderOffer(WPARAM wParam, LPARAM lParam);
  LRESULT OnFolderRefused(WPARAM wParam, LPARAM lParam);
  LRESULT OnPeerAcceptedFolder(WPARAM wParam, LPARAM lParam);
  LRESULT OnFolderSentNotice(WPARAM wParam, LPARAM lParam);
  LRESULT OnFolderTransferError(WPARAM wParam, LPARAM lParam);
  LRESULT OnFolderProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnSwitchedToOfflineFile(WPARAM wParam, LPARAM lParam);
  // Main panel, skin change and synchronisation results.
  LRESULT OnSkinChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnContactsDeleted(WPARAM wParam, LPARAM lParam);
  LRESULT OnResyncRequest(WPARAM wParam, LPARAM lParam);
  LRESULT OnOwnAccountRemoved(WPARAM wParam, LPARAM lParam);
  LRESULT OnSyncResult(WPARAM wParam, LPARAM lParam);
  // Activity feed.
  LRESULT OnFeedAnswer(WPARAM wParam, LPARAM lParam);
  // The feed's keys and its other messages, by message number.
  template <UINT message>
  LRESULT OnFeedKeys(WPARAM wParam, LPARAM lParam);
  template <UINT message>
  LRESULT OnFeedMessage(WPARAM wParam, LPARAM lParam);

  // The elements of the main panel by id, and the avatar ring picture that is drawn but not
  // registered.
  std::map<int, CExControl> m_elements;
  CExControl m_avatarRing;
  bool m_bInitialised = false;
  QIcon m_hIcon;

  // ===== Timers, connection state and automatic re-login =====

  // ===== Quitting, hot keys, tray and activation; own record, avatar and presence =====

  // ===== Last-login notice, multi-login manager, pending notices, chat windows =====
};
