#pragma once
// The transfer tree of a multi-person or group window as its transfers go: each sent file or
// folder with its receivers in the state groups (waiting, sending, received, failed,
// cancelled, offline), the receivers moving between the groups as the transfers report, the
// groups' counts and the members' results, the offline upload's state, and the tree's context
// menu with its commands (cancel, close, resend, pause and resume the offline upload, send as
// an offline file). The window makes and lays out the tree and attaches it; the receivers
// handed to the offline upload are kept here. Owned by the window (std::unique_ptr). UI
// thread.

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "TransferTreeMenu.h"
#include "TreeItemWalk.h"

class BCMenu;
class ChatConversation;
class ChatFileResults;
class CTransferTree;
class QWidget;

class ChatGroupTransfers {
 public:
  // window: the menu's parent; chat: the window's conversation; results: the members' results
  // of the files the window sent; emptied: the window's right panel after the tree lost its
  // last file.
  ChatGroupTransfers(QWidget& window, const ChatConversation& chat, ChatFileResults& results,
                     std::function<void()> emptied);

  void Attach(CTransferTree& tree) { m_tree = &tree; }

  // Progress of a receiver's transfer (offline: of the file's offline upload, for every
  // offline receiver); at 100 the receiver is received, an offline upload told to the members.
  void UpdateFileProgress(std::uint32_t fileId, std::uint32_t receiverId, int percent,
                          std::int64_t bytesDone, bool offline);
  // A receiver's result 1 to 5 moves it to that group (received, failed, cancelled, offline;
  // 5 only from waiting or sending); another result to the offline group.
  void SetFileItemResult(std::uint32_t fileId, int result, std::uint32_t receiverId);
  // The offline upload of the file failed: its offline receivers fail.
  void FailOfflineReceivers(std::uint32_t fileId);
  // The user went offline: every unfinished offline upload stops, its receivers failed.
  void AbortOfflineUploads(std::uint32_t userId);
  void UpdateReceiverPresence(std::uint32_t memberId, bool offline);
  // A member who left the group or was removed goes from every file's receivers.
  void RemoveMemberFromFileItems(std::uint32_t memberId);
  // Cancels the root's running transfers and its unfinished offline upload (move: their
  // receivers go to the cancelled group; refresh: the groups are counted again).
  void CancelTreeItem(HTREEITEM root, bool refresh, bool move);
  // The running transfers with the person (every one for the user himself) are cancelled.
  void StopTreeTransfersWithUser(std::uint32_t userId);
  // The offline group's state: 0 none, 1 empty, 2 uploaded, 3 uploading or paused.
  int GetOfflineGroupState(HTREEITEM group) const;
  bool IsOfflinePaused(HTREEITEM item) const;
  bool IsUploadUnfinished(HTREEITEM item) const;
  // The group's caption with its count, and its receivers' results.
  void UpdateGroupCaption(HTREEITEM group);
  void RefreshFileGroups(std::uint32_t fileId);
  void RefreshAllFileGroups();
  // The offline group's receivers all show the progress one of them shows.
  void CopyOfflineProgress(std::uint32_t fileId);
  // The context menu of the selected item: its items (shown on a right click at the point).
  std::vector<TransferMenuItem> TransferMenuOfSelection() const;
  // That menu as the window shows it; null when the selection has none.
  std::unique_ptr<BCMenu> MakeTransferMenu();
  void ShowTransferMenu(QPoint at);
  // A command of the tree's menu; false for other ids.
  bool OnTransferCommand(int command);

  // Whether the person is still a member of the conversation; the members and the user.
  bool IsStillMember(std::uint32_t memberId) const;
  std::vector<std::uint32_t> MemberListWithOwn() const;
  // The receivers the window handed to a file's offline upload.
  void AddOfflineReceivers(std::uint32_t fileId, std::vector<std::uint32_t> receivers);
  bool InOfflineUpload(std::uint32_t fileId, std::uint32_t memberId) const;

 private:
  HTREEITEM MoveReceiverItem(HTREEITEM item, int group, const QString& text);
  void CancelTreeReceiver(HTREEITEM receiver);
  void ResendReceiverOnline(HTREEITEM receiver);
  void SendReceiverOffline(HTREEITEM receiver);
  std::uint32_t OwnId() const;

  QWidget& m_window;
  const ChatConversation& m_chat;
  ChatFileResults& m_results;
  std::function<void()> m_emptied;
  CTransferTree* m_tree = nullptr;  // a child of the window
  std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> m_offlineReceivers;
};
