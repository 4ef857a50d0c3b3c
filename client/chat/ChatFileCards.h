#pragma once
// The cards of a one-to-one or visitor window's file list as their transfers go: the peer's
// offers and the user's own files and folders, what each card's words do (accept, save
// elsewhere, refuse, cancel, open, show in the folder, close, send again, resume, send as an
// offline file), the answers the main window gives for the user, and the results and progress
// the transfers report, each told in the conversation's notices. Items that arrive while the window
// has no list are kept here and go into the list when it is made. The window makes, lays out
// and shows the list and attaches it. Owned by the window (std::unique_ptr). UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "FileTransferItem.h"
#include "TreeItemWalk.h"

class CFileControl;
class ChatConversation;
class QWidget;

class ChatFileCards {
 public:
  // What the cards ask of their window.
  struct WindowCalls {
    // A tip in the band above the message view.
    std::function<void(const QString& text)> tip;
    // A notice line at the end of the message view; false while the window has no view.
    std::function<bool(const QString& line)> line;
    // The right panel's file page shown.
    std::function<void()> showPage;
    // The list lost an item: the page that shows what is left.
    std::function<void()> removed;
    std::function<void()> showAndActivate;
    std::function<bool()> signedIn;
  };
  // window: the parent of the dialogs; chat: the window's conversation.
  ChatFileCards(QWidget& window, ChatConversation& chat, WindowCalls calls);
  ~ChatFileCards();

  // The list, a child of the window; the items kept meanwhile go into it (InsertPendingFileItems).
  void Attach(CFileControl& list) { m_list = &list; }
  void InsertFileItem(std::unique_ptr<FileTransferItem> record);
  // The items kept while the window had no list, into the list, on the file page.
  void InsertPendingFileItems();
  const std::vector<std::unique_ptr<FileTransferItem>>& PendingFileItems() const {
    return m_pending;
  }

  // Whether an offer or a transfer of the list runs; the running ones cancelled and told to
  // the peers.
  bool HasActiveTransfers() const;
  void CancelRunningTransfers();

  // An offer of the peer (the main window's offer handlers).
  void AddIncomingFileItem(std::uint32_t fileId, const QString& path, std::int64_t size,
                           std::uint32_t senderId, std::uint32_t receiverId, bool offline,
                           bool folder);
  // A card's word, carried out on the selected card.
  void RunFileButton(int code);
  void AcceptIncomingFile(std::uint32_t fileId);
  void AcceptIncomingFolder(std::uint32_t folderId);
  // The answer (a card's word) to an offer, given from the message box; true when the offer
  // was still waiting in the window.
  bool AnswerFileOffer(int answer, const FileTransferItem& offer);
  // Before the window was ever shown: every offer waiting in it (offered or running) is
  // refused to its sender, its transfer marked ended, its item refused or cancelled.
  void RefuseWaitingOffers();
  // The transfers of the list with the person (every one for the user himself) stop.
  void StopTransfersWithUser(std::uint32_t userId);
  // Results and progress of the list's items (the main window's transfer handlers).
  void PostFileItemState(std::uint32_t fileId, int state, std::uint32_t senderId,
                         std::uint32_t receiverId, const QString& text);
  void UpdateFileListProgress(std::uint32_t fileId, std::uint32_t senderId,
                              std::uint32_t receiverId, int percent, std::int64_t bytesDone,
                              const QString& path);
  // The offered item of the three keys is an offline download a previous run began: it shows
  // the bytes on disk in state 8 (interrupted) or 4 (failed), without a notice.
  void ShowInterruptedFileItem(std::uint32_t fileId, std::uint32_t senderId,
                               std::uint32_t receiverId, std::int64_t bytesOnDisk, int state);
  // Removes the item of the three keys (a transfer notice of the peer).
  void RemoveFileItemByKey(std::uint32_t fileId, std::uint32_t senderId, std::uint32_t receiverId);

  // A one-to-one transfer's event (0 done, 1 accepted, 3 stopped by the peer, 6 and 7
  // cancelled, 8 refused; a state for PostFileItemState): its tip, or its line in the view and
  // the chat log; group windows tell none.
  void OnFileItemNotice(int event, const FileTransferItem& item);
  // A notice line in the view, or kept in the conversation while the window has no view.
  void AppendOrQueueNotice(const QString& text, std::int64_t time);
  // The notices kept so far, which the history page does not show again.
  int QueuedNoticeCount() const { return m_queuedNotices; }

 private:
  HTREEITEM FindFileItem(const std::function<bool(const FileTransferItem&)>& match) const;
  FileTransferItem* FindPendingItem(const std::function<bool(const FileTransferItem&)>& match);
  void AcceptItem(FileTransferItem& item, bool chosenPath, bool withNotice);
  // Refuses a waiting offer to its sender and marks its transfer ended.
  static void RefusePendingItem(FileTransferItem& pending);
  std::uint32_t OwnId() const;

  QWidget& m_window;
  ChatConversation& m_chat;
  WindowCalls m_calls;
  CFileControl* m_list = nullptr;
  std::vector<std::unique_ptr<FileTransferItem>> m_pending;
  int m_queuedNotices = 0;
};
