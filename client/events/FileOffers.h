#pragma once
// Offers of files and folders and what becomes of them, as the main window receives them: an
// offer, one-to-one or in a multi-person conversation or group, gets a receiving entry in the
// transfer list (a stale entry of the same keys is replaced), a free target name in the
// sender's receive folder, an item in the conversation's window (made hidden when needed) and,
// while that window is not shown, a message-box event and the incoming-file tip; an offer that
// no window can show is refused to the sender. The peer's acceptance starts the sending thread;
// a refusal, a cancellation or a switch to an offline file ends the entry, after which its
// late progress and failures change nothing. Offers and the peer's cancellations and switches
// to offline files keep their place behind the received messages that wait, so a person's file
// never shows before his earlier text. Each handler frees its record on every path.
// Offline-file offers (OfflineFileNotices) share the offer routine. UI thread.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ChatWindows.h"
#include "MessageRoutes.h"
#include "QueuedEvent.h"

class CMessageBoxFileOffers;
class IncomingMessageHost;
class MessageBoxHost;
struct FileNoticeRecord;
struct FileOfferRecord;
struct FolderNoticeRecord;
struct FolderOfferRecord;
struct TransferFailure;
struct TransferProgress;

// One offer as the handlers read it, whatever record brought it.
struct IncomingOffer {
  std::uint32_t senderId = 0;
  std::uint32_t fileId = 0;
  std::uint64_t size = 0;
  QString name;  // as offered
  bool folder = false;
  // Multi-person conversations (creator, chat id) and public groups (creator 0, group id).
  bool group = false;
  std::uint32_t creatorId = 0;
  std::uint32_t chatId = 0;
  std::vector<std::uint32_t> memberIds;
  // An offline file, offered at this time (seconds since 1970).
  bool offline = false;
  std::int64_t offerTime = 0;
  // An offline file whose download a previous run began: it goes on to the target it had, its
  // item shown interrupted with the bytes on disk, or failed when it can never go on.
  struct Interrupted {
    QString target;
    bool nameChosen = false;
    std::int64_t bytesOnDisk = 0;
    bool failed = false;
  };
  std::optional<Interrupted> interrupted;

  // The offer a record brings: a file or folder from one person, a file or folder sent into a
  // conversation (with its members, or for a folder the members still to reach).
  static IncomingOffer Of(const FileOfferRecord& record);
  static IncomingOffer Of(const FolderOfferRecord& record);
  static IncomingOffer Of(const FileNoticeRecord& record);
  static IncomingOffer Of(const FolderNoticeRecord& record);
};

class CFileOffers {
 public:
  struct Environment {
    std::function<std::int64_t()> now;  // seconds since 1970
    // The sender's receive folder.
    std::function<QString(std::int32_t senderId)> receiveFolder;
    // Runs the task once after the pause in milliseconds, unless the handlers are gone first;
    // null: a single-shot timer.
    std::function<void(int ms, std::function<void()> task)> later;
    // Runs the event behind the received messages that wait (the incoming queue), at once when
    // none waits; null: at once.
    std::function<void(QueuedEvent event)> inOrder;
  };

  // Takes the file and folder messages from the main window's route table while it lives.
  CFileOffers(MessageBoxHost& box, IncomingMessageHost& host, CMessageBoxFileOffers& boxOffers,
              Environment environment, MessageRoutes& routes = MainWindowRoutes());

  // A file or folder offered by one person or sent into a conversation (any record
  // IncomingOffer::Of reads).
  template <typename Record>
  void OnIncomingOffer(std::unique_ptr<Record> record) {
    if (record) PresentOffer(IncomingOffer::Of(*record));
  }
  void OnPeerAccepted(std::uint32_t peerId, std::uint32_t ownId, std::uint32_t id, bool folder);
  // The two users as the refusal names them, in either order.
  void OnPeerCancelled(std::uint32_t firstId, std::uint32_t secondId, std::uint32_t id,
                       bool folder);
  void OnPeerSwitchedToOffline(std::unique_ptr<FileOfferRecord> record);
  void OnTransferFailed(std::unique_ptr<TransferFailure> record, bool folder);
  void OnTransferProgress(std::unique_ptr<TransferProgress> record, bool folder);

  // An offer of any kind: its entry, target, item, box event, tip and sound. False when no
  // window could show it (it was refused to the sender, or dropped for a public group the
  // user is no member of).
  bool PresentOffer(const IncomingOffer& offer);

  // Runs the event where the environment keeps events in order with the received messages.
  void RunInOrder(QueuedEvent event);

  // The conversation window of a listed transfer, or null.
  HWND WindowOfTransfer(bool group, std::uint32_t creatorId, std::uint32_t chatId,
                        std::uint32_t peerId);

 private:
  template <typename Record>
  void RouteOffer(const Msg<Record>& message);
  std::optional<ChatWindows::IncomingWindow> WindowForOffer(const IncomingOffer& offer,
                                                            const ChatWindows::IncomingRules& rules);
  void Later(int ms, std::function<void()> task);
  std::uint32_t OwnId();
  // Of the two users an answer names, the one who is not the signed-in user.
  std::uint32_t PeerOf(std::uint32_t first, std::uint32_t second);

  MessageBoxHost& m_box;
  IncomingMessageHost& m_host;
  CMessageBoxFileOffers& m_boxOffers;
  Environment m_env;
  QObject m_timers;  // the context of the pending single-shot timers
  MessageRouteSet m_routes;
};
