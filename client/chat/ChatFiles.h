#pragma once
// The files of a conversation window: its file page (the file list and the transfer tree), the
// file list's cards, the transfer tree's transfers and the members' results of the files it
// sent, and the sending of files and folders: the checks that refuse a send, the drop, paste
// and chooser paths, the send-file button's menu, the file ids, and for each kind of send what
// goes into the lists, which requests go to the service and which upload jobs start. Owned by
// the window (std::unique_ptr). UI thread.

#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ChatFileCards.h"
#include "ChatFilePage.h"
#include "ChatFileResults.h"
#include "ChatGroupTransfers.h"
#include "TreeItemWalk.h"
#include "WinTypes.h"

class CWnd;
class ChatConversation;
class ChatParticipants;
class QDragEnterEvent;
class QDropEvent;
struct ChatFont;

class ChatFiles {
 public:
  // What the files ask of their window.
  struct WindowCalls {
    // A refusal or result as a notice line; the input gets the focus.
    std::function<void(const QString& text)> notice;
    // A notice line at the end of the message view; false while the window has no view.
    std::function<bool(const QString& line)> line;
    // A tip in the band above the message view.
    std::function<void(const QString& text)> tip;
    std::function<void()> showAndActivate;
    std::function<bool()> signedIn;
    // The input takes the focus (when it exists).
    std::function<void()> focusInput;
    // Whether the window may answer its conversation (a visitor window's replies may end).
    std::function<bool()> replyable;
    // A conversation with nobody else: the user is offered to invite people.
    std::function<void()> offerInvitation;
    // Whether the service bars the user from sending files to every receiver; the notice of
    // the barred receivers is written.
    std::function<bool()> filesBarred;
    // The send-file button's place in the window; none while it is absent.
    std::function<std::optional<QRect>()> sendFileButton;
    // The chat font, of the offline members' notices.
    std::function<const ChatFont&()> font;
    // What the file page asks of the window's right panel.
    ChatFilePage::WindowCalls page;
  };
  // window: the parent of the lists, menus and dialogs; participants: the records of the
  // people the files go to.
  ChatFiles(CWnd& window, ChatConversation& chat, const ChatParticipants& participants,
            WindowCalls calls);

  // The file page of the right panel, the file list's cards, the transfer tree's transfers and
  // the results of the files sent to several people.
  ChatFilePage& FilePage() { return m_filePage; }
  const ChatFilePage& FilePage() const { return m_filePage; }
  ChatFileCards& FileCards() { return m_fileCards; }
  const ChatFileCards& FileCards() const { return m_fileCards; }
  ChatGroupTransfers& GroupTransfers() { return m_groupTransfers; }
  ChatFileResults& FileResults() { return m_fileResults; }

  // Dropped or pasted local files and folders, the send-file button and its menu, the file
  // and folder choosers, and single files or folders handed in by the main window and the
  // contact panes.
  void OnDropFiles(const QStringList& paths);
  // Returns 1 when the paste is ignored (a visitor window that takes no files).
  int OnPasteFiles(const QStringList& paths);
  void ShowSendFileMenu();
  void ChooseAndSendFiles();
  void ChooseAndSendOfflineFiles();
  void ChooseAndSendFolder();
  bool SendFile(std::uint32_t fileId, const QString& path, bool showRefusals);
  bool SendFolder(std::uint32_t folderId, const QString& path, bool showRefusals);
  bool CanSendFiles();
  // Files and folders handed in by the main window: the send-right check, then each file
  // (the peer's absence told once) and each folder with the next ids.
  void SendFileList(const std::vector<QString>& files, const std::vector<QString>& folders);
  // The next id of a sent file or folder (consecutive within a batch).
  static std::uint32_t TakeFileId(std::int64_t batchStart, int index);
  static std::int64_t FileIdBatchStart(int offset = 0);

  // A card's word (message 3032 from the file list), carried out on the selected card.
  LRESULT OnFileButton(WPARAM wParam, LPARAM lParam);
  // The input box was given copied files (message 3085): they are read off the clipboard.
  LRESULT OnPasteFilesMessage(WPARAM wParam, LPARAM lParam);
  // Every window takes a drop of local files; one that cannot send files says why when it
  // lands.
  void OnDragEnter(QDragEnterEvent* event);
  void OnDrop(QDropEvent* event);

 private:
  void SendSingleFile(std::int64_t size, std::uint32_t fileId, const QString& path);
  void SendSingleOfflineFile(std::int64_t size, std::uint32_t fileId, const QString& path);
  void SendMultiFile(std::int64_t size, std::uint32_t fileId, const QString& path, bool offline);
  void SendSingleFolder(std::int64_t size, std::uint32_t folderId, const QString& path);
  void SendMultiFolder(std::int64_t size, std::uint32_t folderId, const QString& path);
  // The sent files of the chooser, offline or as offers.
  void ChooseFilesAndSend(bool offline);
  // Sends what a drop or paste brought.
  void SendDroppedPaths(const QStringList& paths);
  HTREEITEM AddTransferFile(std::uint32_t fileId, std::int64_t size, const QString& path,
                            bool folder);
  // Adds the members the user may send files to under the root's waiting or offline group
  // (everyone offline when `allOffline`); gives them back as online and offline ids.
  std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> AddTreeReceivers(
      HTREEITEM root, bool allOffline);
  // True when the send may go on; the barred receivers are named in a notice and left out.
  bool SendRightAllows(bool& anyAllowed);
  std::uint32_t OwnId() const;

  CWnd& m_window;
  ChatConversation& m_chat;
  const ChatParticipants& m_participants;
  WindowCalls m_calls;
  ChatFileResults m_fileResults;  // multi-person and group windows
  ChatGroupTransfers m_groupTransfers;
  ChatFileCards m_fileCards;
  ChatFilePage m_filePage;
  bool m_choosingFiles = false;
};
