/*
 * Turns transfer messages from the main window's routes into changes to the transfer lists, the
 * file items of conversation windows and the message box. An offer record becomes an IncomingOffer
 * through one of the Of overloads and goes to PresentOffer, which lists a receiving entry before
 * it looks for a window. The later handlers find an entry by its ids and do nothing when there is
 * none. They share the two transfer lists and the peerEnded mark on their tasks: a cancellation or
 * a switch to an offline file sets the mark, and the failure and progress handlers stop at it.
 * Offers, refusals and switches pass through RunInOrder, while acceptances, failures and progress
 * run at once.
 */
#include "FileOffers.h"

#include <QTimer>

#include "ChatFileCalls.h"
#include "ConnectionMessages.h"
#include "ContactListFunctions.h"
#include "ContactSettings.h"
#include "IncomingMessageHost.h"
#include "IncomingMessages.h"
#include "Log.h"
#include "MessageBoxFileOffers.h"
#include "MessageBoxHost.h"
#include "ReceivePaths.h"
#include "TimeTexts.h"
#include "TipsCalls.h"
#include "TransferEngine.h"
#include "TransferList.h"
#include "TransferMessages.h"
#include "TransferRecords.h"
#include "TransferRequests.h"
#include "TransferSize.h"
#include "UiThread.h"
#include "UserSetup.h"

namespace {

// COLORREF keeps red in the lowest byte, so 0x66FF is red 255, green 102 and blue 0.
constexpr COLORREF kNoticeColour = 0x66FF;
constexpr int kNoticeHeight = 180;

// The item states and group results the handlers report.
constexpr int kStateOffered = 0;
constexpr int kStateRunning = 1;
constexpr int kStateCancelledByPeer = 3;
constexpr int kStateFailed = 4;
constexpr int kStateInterrupted = 8;
// Results go to SetFileItemResult for group items being sent, states to PostFileItemState. The two
// scales must not be mixed: failed is 4 in both, but cancelled is 3 as a state and 5 as a result.
constexpr int kResultAccepted = 2;
constexpr int kResultFailed = 4;
constexpr int kResultCancelled = 5;

// The message-box events of an offer.
constexpr int kBoxWaiting = 1;
// Takes the place of the waiting kind when the user is not asked, for example because the file is
// received automatically or the conversation is muted. Kind 6 stands to kind 5 in the same way for
// offline files.
constexpr int kBoxNoAnswer = 3;
constexpr int kBoxCancelled = 4;
constexpr int kBoxOfflineWaiting = 5;
constexpr int kBoxOfflineNoAnswer = 6;
constexpr int kBoxSwitchedOffline = 7;

// The fields both kinds of transfer records share, for the handlers that treat them alike.
struct ListedTransfer {
  // 1 for an entry this user sends, 0 for one he receives. It decides which user is named first
  // when an item's state is reported.
  std::uint8_t direction = 0;
  std::uint32_t ownId = 0;
  std::uint32_t peerId = 0;
  std::uint64_t size = 0;
  QString path;
  bool group = false;
  // Zero together with a set group flag means a public group, whose number is then in chatId.
  std::uint32_t creatorId = 0;
  std::uint32_t chatId = 0;
  // The mark as it stood when the copy was made; a later change on the task does not reach it.
  bool peerEnded = false;
};

// Copies the fields by position, so the initialisers must stay in the order in which
// ListedTransfer declares its members. Size and path come in as arguments because the two task
// types name them differently.
template <typename Task>
ListedTransfer Describe(const Task& task, std::uint64_t size, const QString& path) {
  return {task.direction, task.ownId,         task.peerId,      size,
          path,           task.group != 0,    task.groupCreatorId, task.groupChatId,
          task.peerEnded.load()};
}

ListedTransfer Describe(const FileTransferTask& task) {
  return Describe(task, task.size, task.path);
}

ListedTransfer Describe(const FolderTransferTask& task) {
  return Describe(task, task.totalSize, task.folderPath);
}

// The listed transfer of the keys, marked ended by the peer when asked: found with the ids as
// given, else with the two ids swapped.
template <typename List>
std::optional<ListedTransfer> EndEitherWay(List& list, std::uint32_t ownId, std::uint32_t peerId,
                                           std::uint32_t id) {
  // No direction is given, so the entry may be one this user sends or one he receives. Suppose
  // user 7 offered file 3 to user 9 and the call comes with own 9 and peer 7: the first search
  // misses, and the second, with own 7 and peer 9, finds it.
  auto task = list.FindEitherWay(ownId, peerId, id);
  if (!task) task = list.FindEitherWay(peerId, ownId, id);
  if (!task) return std::nullopt;
  // Set on the shared task itself, not on the copy. The entry is not taken out of the list here,
  // so late failure and progress records still find it and are stopped by the mark.
  task->peerEnded = true;
  return Describe(*task);
}

std::optional<ListedTransfer> EndTransfer(bool folder, std::uint32_t ownId, std::uint32_t peerId,
                                          std::uint32_t id) {
  return folder ? EndEitherWay(GetFolderTransferList(), ownId, peerId, id)
                : EndEitherWay(GetFileTransferList(), ownId, peerId, id);
}

// Unlike EndTransfer, this needs the exact direction and the ids in their right places, and it
// leaves the entry unmarked. The caller gets a copy, so the task may change or go away afterwards.
std::optional<ListedTransfer> FindListed(bool folder, std::uint8_t direction, std::uint32_t peerId,
                                         std::uint32_t id, std::uint32_t ownId) {
  if (folder) {
    if (auto task = GetFolderTransferList().Find(direction, peerId, id, ownId)) return Describe(*task);
  } else if (auto task = GetFileTransferList().Find(direction, peerId, id, ownId)) {
    return Describe(*task);
  }
  return std::nullopt;
}

// The receiving entry of the offer, replacing a stale one of the same keys.
void ListReceivingEntry(const IncomingOffer& offer, std::uint32_t ownId, const QString& target) {
  if (offer.folder) {
    auto task = std::make_shared<FolderTransferTask>();
    task->ownId = ownId;
    task->peerId = offer.senderId;
    task->folderId = offer.fileId;
    task->totalSize = offer.size;
    task->folderPath = target;
    // Zero marks a receiving entry. OnPeerAccepted searches with direction 1, so it can never
    // start an entry made here.
    task->direction = 0;
    task->group = offer.group ? 1 : 0;
    task->groupCreatorId = offer.creatorId;
    task->groupChatId = offer.chatId;
    GetFolderTransferList().Add(std::move(task));
    return;
  }
  auto task = std::make_shared<FileTransferTask>();
  task->ownId = ownId;
  task->peerId = offer.senderId;
  task->fileId = offer.fileId;
  task->size = offer.size;
  task->path = target;
  // Kept beside the path because the two may differ: the target is a free name in the receive
  // folder, or the one an interrupted download already had.
  task->offeredName = offer.name;
  // Only an interrupted download can bring a chosen name with it; a fresh offer starts with 0.
  task->nameChosen = offer.interrupted && offer.interrupted->nameChosen ? 1 : 0;
  task->kept = offer.offline ? 1 : 0;
  task->direction = 0;
  task->group = offer.group ? 1 : 0;
  task->groupCreatorId = offer.creatorId;
  task->groupChatId = offer.chatId;
  GetFileTransferList().Add(std::move(task));
}

// Tells the sender that the offer will not be received.
void RefuseOffer(const IncomingOffer& offer, std::uint32_t ownId) {
  LogInfo(u"offer %u of %u refused: no conversation window can show it\r\n", offer.fileId,
          offer.senderId);
  if (offer.folder) {
    CancelFolder(offer.senderId, ownId, offer.fileId);
  } else {
    CancelFile(offer.senderId, ownId, offer.fileId);
  }
}

// Cuts after the last separator of either kind. In D:\recv\a.txt that is at index 7, so the name
// starts at 8. Without a separator both searches give -1 and the whole text is returned; a path
// that ends in a separator gives an empty name.
QString FileNameOf(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(cut + 1);
}

}  // namespace

template <typename Record>
void CFileOffers::RouteOffer(const Msg<Record>& message) {
  // The queued event owns the record while it waits, and the lambda is mutable so that the record
  // can be moved out when it runs. A null record is dropped by OnIncomingOffer, and the record's
  // type picks the overload of IncomingOffer::Of.
  m_routes.On(message, [this](WPARAM, std::unique_ptr<Record> record) {
    RunInOrder([this, record = std::move(record)]() mutable { OnIncomingOffer(std::move(record)); });
  });
}

// The handlers capture this, and so do the events given to RunInOrder, so the object must still
// exist when the environment's queue runs them. m_routes is declared last and therefore destroyed
// first, before the members its handlers use.
CFileOffers::CFileOffers(MessageBoxHost& box, IncomingMessageHost& host,
                         CMessageBoxFileOffers& boxOffers, Environment environment,
                         MessageRoutes& routes)
    : m_box(box), m_host(host), m_boxOffers(boxOffers), m_env(std::move(environment)),
      m_routes(routes) {
  RouteOffer(kMsgFileOffer);
  RouteOffer(kMsgFolderOffer);
  RouteOffer(kMsgGroupFileNotice);
  RouteOffer(kMsgGroupFolderNotice);
  // An acceptance names the offering user (the own one) first; the peer is the other.
  m_routes.On(kMsgFileAccepted, [this](WPARAM, std::unique_ptr<FileOfferRecord> r) {
    // Needs no place in the queue: it concerns an entry with direction 1, and a waiting offer only
    // ever creates entries with direction 0.
    if (r) OnPeerAccepted(PeerOf(r->senderId, r->receiverId), OwnId(), r->fileId, false);
  });
  m_routes.On(kMsgFolderAccepted, [this](WPARAM, std::unique_ptr<FolderOfferRecord> r) {
    if (r) OnPeerAccepted(PeerOf(r->senderId, r->receiverId), OwnId(), r->transferId, true);
  });
  // A cancellation or a switch to an offline file may concern an offer that still waits.
  m_routes.On(kMsgFileRefused, [this](WPARAM, std::unique_ptr<FileOfferRecord> r) {
    if (!r) return;
    // Run ahead of its own waiting offer, a cancellation would find no entry and be lost, and the
    // offer would then appear as if it still stood.
    RunInOrder([this, r = std::move(r)] {
      OnPeerCancelled(r->senderId, r->receiverId, r->fileId, false);
    });
  });
  m_routes.On(kMsgFolderRefused, [this](WPARAM, std::unique_ptr<FolderOfferRecord> r) {
    if (!r) return;
    RunInOrder([this, r = std::move(r)] {
      OnPeerCancelled(r->senderId, r->receiverId, r->transferId, true);
    });
  });
  m_routes.On(kMsgFileSwitchedOffline, [this](WPARAM, std::unique_ptr<FileOfferRecord> record) {
    RunInOrder([this, record = std::move(record)]() mutable {
      OnPeerSwitchedToOffline(std::move(record));
    });
  });
  // Failures and progress act on entries already listed and go past the queue. The last argument
  // tells the shared handler which of the two lists to search.
  m_routes.On(kMsgTransferFailed, [this](WPARAM, std::unique_ptr<TransferFailure> record) {
    OnTransferFailed(std::move(record), false);
  });
  m_routes.On(kMsgFolderFailed, [this](WPARAM, std::unique_ptr<TransferFailure> record) {
    OnTransferFailed(std::move(record), true);
  });
  m_routes.On(kMsgTransferProgress, [this](WPARAM, std::unique_ptr<TransferProgress> record) {
    OnTransferProgress(std::move(record), false);
  });
  m_routes.On(kMsgFolderProgress, [this](WPARAM, std::unique_ptr<TransferProgress> record) {
    OnTransferProgress(std::move(record), true);
  });
}

std::uint32_t CFileOffers::OwnId() {
  return static_cast<std::uint32_t>(m_box.OwnUserId());
}

// With 7 signed in, both (7, 9) and (9, 7) give 9. When neither id is the own one, the first is
// returned.
std::uint32_t CFileOffers::PeerOf(std::uint32_t first, std::uint32_t second) {
  return first == OwnId() ? second : first;
}

void CFileOffers::RunInOrder(QueuedEvent event) {
  // Without a queue the event has finished by the time this returns; with one it may run later, so
  // callers must not count on its effects.
  if (m_env.inOrder) {
    m_env.inOrder(std::move(event));
    return;
  }
  event();
}

void CFileOffers::Later(int ms, std::function<void()> task) {
  if (m_env.later) {
    m_env.later(ms, std::move(task));
    return;
  }
  // m_timers is the context object: when it is destroyed with the handlers, timers still pending
  // do not fire.
  QTimer::singleShot(ms, &m_timers, std::move(task));
}

namespace {

// What every offer record carries.
template <typename Record>
IncomingOffer Offered(const Record& record, std::uint32_t id, bool folder) {
  // The offline, offerTime and interrupted fields keep their defaults, so an offer read from a
  // record is an online one with time 0. The id is a separate argument because files call it
  // fileId and folders transferId.
  IncomingOffer offer;
  offer.senderId = record.senderId;
  offer.fileId = id;
  offer.size = record.size;
  offer.name = record.name;
  offer.folder = folder;
  return offer;
}

// An offer sent into a conversation, with the members it names.
template <typename Record>
IncomingOffer InConversation(IncomingOffer offer, const Record& record,
                             const std::vector<std::uint32_t>& members) {
  offer.group = true;
  // A creator of zero is carried over as it is; the handlers read it as the sign of a public
  // group.
  offer.creatorId = record.creatorId;
  offer.chatId = record.conversationId;
  offer.memberIds = members;
  return offer;
}

}  // namespace

IncomingOffer IncomingOffer::Of(const FileOfferRecord& record) {
  return Offered(record, record.fileId, false);
}

IncomingOffer IncomingOffer::Of(const FolderOfferRecord& record) {
  return Offered(record, record.transferId, true);
}

IncomingOffer IncomingOffer::Of(const FileNoticeRecord& record) {
  return InConversation(Offered(record, record.fileId, false), record, record.memberIds);
}

IncomingOffer IncomingOffer::Of(const FolderNoticeRecord& record) {
  return InConversation(Offered(record, record.transferId, true), record, record.offlineIds);
}

// Finds the conversation's window or makes one where that is allowed. An empty result means that
// the host has no windows or that a public group's window was not found, and PresentOffer then
// shows nothing.
std::optional<ChatWindows::IncomingWindow> CFileOffers::WindowForOffer(
    const IncomingOffer& offer, const ChatWindows::IncomingRules& rules) {
  ChatWindows* windows = m_host.Windows();
  if (!windows) return std::nullopt;
  const auto sender = static_cast<std::int32_t>(offer.senderId);
  const ContactInfo contact = m_host.Contact(sender);
  const std::int64_t now = m_env.now();
  if (!offer.group) {
    auto window = windows->FindSingleChatWindowForIncoming(sender, now, -1, rules);
    if (!window)
      window = windows->CreateSingleChatWindow(1, sender, contact.m_nAvatar, now, false, rules);
    return window;
  }
  const auto creator = static_cast<std::int32_t>(offer.creatorId);
  const auto chat = static_cast<std::int32_t>(offer.chatId);
  auto window =
      windows->FindGroupChatWindowForIncoming(sender, now, creator, chat, contact.m_nAvatar, rules);
  // A public group's window comes with its pane; a multi-person conversation's is made here.
  if (!window && creator != 0) {
    // The list starts with the creator and the chat id, followed by the offered members without
    // those two and without the own id. With creator 5, chat 40, own id 7 and members 5, 7, 8, 9
    // it becomes 5, 40, 8, 9. Repeated ids among the others are not removed.
    std::vector<std::int32_t> members{creator, chat};
    const std::int32_t own = m_box.OwnUserId();
    for (std::uint32_t id : offer.memberIds) {
      const auto member = static_cast<std::int32_t>(id);
      if (member != own && member != creator && member != chat) members.push_back(member);
    }
    window = windows->CreateGroupChatWindow(sender, contact.m_nAvatar, now, members, false, rules);
  }
  return window;
}

// The steps build on each other: the entry is listed, the window found and presented, the item
// added, and only then is the item given a state or accepted. A window that is shown gets a
// history line for a group offer; one that is not gets the message-box event and perhaps a tip.
bool CFileOffers::PresentOffer(const IncomingOffer& offer) {
  PQ_ASSERT_UI_THREAD();
  const auto ownId = static_cast<std::uint32_t>(m_box.OwnUserId());
  // An offline file can come back to the user who sent it; it is dropped before anything is
  // listed.
  if (offer.offline && offer.senderId == ownId) return false;
  // Only public groups are checked, and this has to come before the entry is listed. The sender is
  // not told of the drop.
  if (offer.group && offer.creatorId == 0 &&
      !m_host.IsPublicGroupMember(static_cast<std::int32_t>(offer.chatId))) {
    LogInfo(u"offer %u of group %u dropped: the user is no member\r\n", offer.fileId, offer.chatId);
    return false;
  }
  const UserSetup& setup = UserSetup::Instance();
  // An interrupted download waits for the user's word to go on.
  const bool autoReceive = setup.autoReceive == 1 && !offer.interrupted;
  const auto sender = static_cast<std::int32_t>(offer.senderId);
  // The bytes already on disk belong to the earlier target, so an interrupted download must keep
  // that path. A fresh offer gets a free name, so that it does not land on an existing file.
  const QString target =
      offer.interrupted ? offer.interrupted->target
                        : FreeReceivePath(m_env.receiveFolder(sender), offer.name, offer.folder);
  ListReceivingEntry(offer, ownId, target);

  // A multi-person conversation is never muted here; a public group or a person may be.
  const bool muted = offer.group ? offer.creatorId == 0 && IsMessageNoHint(1, offer.chatId)
                                 : IsMessageNoHint(0, offer.senderId);
  // An offline file may be announced long after it was sent, so its notice carries the time of the
  // offer and not the present one.
  const std::int64_t noticeTime = offer.offline ? offer.offerTime : m_env.now();
  QString noticeText;
  if (offer.group) {
    // Offline is tested first, so an offline offer is called an offline file even if its folder
    // flag is set.
    const QString what = offer.offline ? QStringLiteral("离线文件")
                         : offer.folder ? QStringLiteral("文件夹")
                                        : QStringLiteral("文件");
    // All four texts go into a single arg call, which replaces the markers in one pass. With
    // chained calls, a user or file name containing %2 would itself be filled in. The name shown
    // is that of the target, which may differ from the offered one.
    noticeText = QStringLiteral("%1 在%2给您发送了“%3”%4")
                     .arg(FormatUserDisplayName(m_host.Contact(sender)),
                          FormatMessageTime(0, noticeTime), FileNameOf(target), what);
  }
  // One value serves both the search for the window and its presentation, so both work from the
  // same settings and the same state of the message box.
  const ChatWindows::IncomingRules rules{setup.pop == 1, m_box.MessageBoxWindowOpen()};
  const auto window = WindowForOffer(offer, rules);
  if (!window) {
    // An interrupted download stays kept for the next sign-in; an offer is refused.
    if (!offer.interrupted) RefuseOffer(offer, ownId);
    return false;
  }
  // Not null here, since WindowForOffer finds no window when the host has none.
  ChatWindows* windows = m_host.Windows();
  windows->PresentChatWindow(*window, muted, rules);
  const HWND handle = window->window;
  // Read after PresentChatWindow, which may have brought the window up. The value decides between
  // history line and message-box event, so reading it earlier could choose the wrong one.
  const bool shown = ChatWindows::IsShown(handle);
  if (offer.group && shown && !offer.interrupted)
    ChatDlgCalls::Current().AppendHistoryLine(handle, noticeText + QStringLiteral("\r\n"),
                                              kNoticeColour, kNoticeHeight);
  ChatFileCalls& files = ChatFileCalls::Current();
  files.AddIncomingFileItem(handle, offer.fileId, target, static_cast<std::int64_t>(offer.size),
                            offer.senderId, ownId, offer.offline, offer.folder);
  // The item must exist before it can be turned into an interrupted one. Failed is the final form,
  // for a download that cannot go on.
  if (offer.interrupted) {
    files.ShowInterruptedFileItem(handle, offer.fileId, offer.senderId, ownId,
                                  offer.interrupted->bytesOnDisk,
                                  offer.interrupted->failed ? kStateFailed : kStateInterrupted);
  }
  // Comes after the item is added, because the acceptance names that item by its id. An
  // interrupted download never gets here, as autoReceive is false for it.
  if (autoReceive) files.AcceptIncoming(handle, offer.fileId, offer.folder);

  if (!shown) {
    // A download that can never go on only tells what became of it.
    const bool asks = !autoReceive && !muted && !(offer.interrupted && offer.interrupted->failed);
    // An online offer that asks is kind 1 and a muted one kind 3; for offline files the same cases
    // give 5 and 6.
    const int kind = offer.offline ? (asks ? kBoxOfflineWaiting : kBoxOfflineNoAnswer)
                                   : (asks ? kBoxWaiting : kBoxNoAnswer);
    const auto size = static_cast<std::int64_t>(offer.size);
    const auto fileId = static_cast<std::int32_t>(offer.fileId);
    if (offer.group) {
      // The box gets the members as the offer named them, including the own id if it is there,
      // unlike the filtered list a new window is made with.
      std::vector<std::int32_t> members;
      for (std::uint32_t id : offer.memberIds)
        members.push_back(static_cast<std::int32_t>(id));
      m_boxOffers.AddGroupFileOfferToBox(kind, target, size, sender, fileId,
                                         static_cast<std::int32_t>(offer.creatorId),
                                         static_cast<std::int32_t>(offer.chatId), offer.folder,
                                         offer.offerTime, members);
    } else {
      m_boxOffers.AddFileOfferToBox(kind, target, size, sender, fileId, offer.folder,
                                    offer.offerTime);
    }
    // The tip asks to receive an offer; an interrupted download is answered in its window.
    if (asks && !offer.interrupted) {
      FileTipTarget tip;
      tip.kind = offer.group ? 2 : 1;
      tip.senderId = sender;
      if (offer.group) {
        tip.creatorId = static_cast<std::int32_t>(offer.creatorId);
        tip.chatId = static_cast<std::int32_t>(offer.chatId);
      }
      // The tip carries the window's key and all that identifies the offer, the own id included,
      // so that an answer can be matched to this item.
      TipsCalls::Current().ShowFileOffer(
          window->key, tip,
          FileTipOffer{offer.fileId, target, size, offer.senderId, ownId, offer.offline,
                       offer.folder});
    }
  }
  // Its item already shows the interrupted or failed state. Going on would post the offered state
  // over it and play the sound for a file the user already knows.
  if (offer.interrupted) return true;
  if (!offer.group) {
    files.PostFileItemState(handle, offer.fileId, kStateOffered, offer.senderId, ownId, {});
    if (autoReceive) {
      const std::uint32_t fileId = offer.fileId;
      const std::uint32_t peer = offer.senderId;
      // The pause lets the offered state posted above come first, so the item ends up as running.
      // The ids are copied because the offer is only a reference and may be gone when the timer
      // fires.
      Later(10, [handle, fileId, peer, ownId] {
        ChatFileCalls::Current().PostFileItemState(handle, fileId, kStateRunning, peer, ownId, {});
      });
    }
  }
  if (!muted && setup.voiceOn == 1) PlayMessageSound();
  return true;
}

// Only looks for a window and never makes one, so a closed conversation gives null. A person is
// found by id, a public group by its number, and a multi-person conversation by creator and chat
// id together.
HWND CFileOffers::WindowOfTransfer(bool group, std::uint32_t creatorId, std::uint32_t chatId,
                                   std::uint32_t peerId) {
  ChatWindows* windows = m_host.Windows();
  if (!windows) return HWND{};
  const ChatWindowEntry* entry = nullptr;
  if (!group) {
    entry = windows->FindSingleChatWindow(static_cast<std::int32_t>(peerId));
  } else if (creatorId == 0) {
    entry = windows->FindPublicGroupWindow(chatId);
  } else {
    entry = windows->FindGroupChatWindow(static_cast<std::int32_t>(creatorId),
                                         static_cast<std::int32_t>(chatId));
  }
  return entry ? entry->window : HWND{};
}

// Starts the sending of an entry this user offered. The transfer begins even when the
// conversation's window is closed; the window is only needed to show the change. An acceptance
// that matches no entry is ignored.
void CFileOffers::OnPeerAccepted(std::uint32_t peerId, std::uint32_t ownId, std::uint32_t id,
                                 bool folder) {
  PQ_ASSERT_UI_THREAD();
  std::optional<ListedTransfer> listed;
  if (folder) {
    auto task = GetFolderTransferList().Find(1, peerId, id, ownId);
    if (!task) return;
    // The description has to be taken first, because the next line moves the task into the engine
    // and leaves the pointer empty.
    listed = Describe(*task);
    TransferEngine::Current().StartFolder(std::move(task));
  } else {
    auto task = GetFileTransferList().Find(1, peerId, id, ownId);
    if (!task) return;
    listed = Describe(*task);
    TransferEngine::Current().StartFile(std::move(task));
  }
  const HWND window = WindowOfTransfer(listed->group, listed->creatorId, listed->chatId, peerId);
  if (window == HWND{}) return;
  // A group item takes a result for the one member who accepted. An item between two people takes
  // a state and names the sender first, which is the own user here.
  if (listed->group) {
    ChatFileCalls::Current().SetFileItemResult(window, id, kResultAccepted, peerId);
  } else {
    ChatFileCalls::Current().PostFileItemState(window, id, kStateRunning, ownId, peerId, {});
  }
}

// Marks the entry as ended and then updates the item and, if the window is not shown, the message
// box. The mark is set even when no window is open, so late progress is stopped in that case too.
void CFileOffers::OnPeerCancelled(std::uint32_t recordPeer, std::uint32_t recordOwn,
                                  std::uint32_t id, bool folder) {
  PQ_ASSERT_UI_THREAD();
  const auto listed = EndTransfer(folder, recordOwn, recordPeer, id);
  if (!listed) return;
  // The entry's own ids: a refusal may name the two users the other way round.
  const std::uint32_t peerId = listed->peerId;
  const std::uint32_t ownId = listed->ownId;
  const HWND window = WindowOfTransfer(listed->group, listed->creatorId, listed->chatId, peerId);
  if (window == HWND{}) return;
  ChatFileCalls& files = ChatFileCalls::Current();
  // The direction settles whose item it is. With own id 7 and peer 9, a file being sent is
  // reported as from 7 to 9, a file being received as from 9 to 7.
  const bool sending = listed->direction == 1;
  if (listed->group && sending) {
    files.SetFileItemResult(window, id, kResultCancelled, peerId);
  } else if (sending) {
    files.PostFileItemState(window, id, kStateCancelledByPeer, ownId, peerId, {});
  } else {
    files.PostFileItemState(window, id, kStateCancelledByPeer, peerId, ownId, {});
  }
  if (ChatWindows::IsShown(window)) return;
  const auto size = static_cast<std::int64_t>(listed->size);
  // The event carries no time and no members, only the ids, the size and the path from the listed
  // entry.
  if (listed->group) {
    m_boxOffers.AddGroupFileOfferToBox(kBoxCancelled, listed->path, size,
                                       static_cast<std::int32_t>(peerId),
                                       static_cast<std::int32_t>(id),
                                       static_cast<std::int32_t>(listed->creatorId),
                                       static_cast<std::int32_t>(listed->chatId), folder, 0, {});
  } else {
    m_boxOffers.AddFileOfferToBox(kBoxCancelled, listed->path, size,
                                  static_cast<std::int32_t>(peerId), static_cast<std::int32_t>(id),
                                  folder, 0);
  }
}

// Only files can be switched, so the folder list is not searched. The record names the peer as
// sender, which makes its receiver the own user, but the ids used further on are those of the
// listed entry.
void CFileOffers::OnPeerSwitchedToOffline(std::unique_ptr<FileOfferRecord> record) {
  PQ_ASSERT_UI_THREAD();
  if (!record) return;
  const std::uint32_t id = record->fileId;
  const auto listed = EndTransfer(false, record->receiverId, record->senderId, id);
  if (!listed) return;
  const std::uint32_t peerId = listed->peerId;
  const std::uint32_t ownId = listed->ownId;
  const QString time = FormatMessageTime(0, m_env.now());
  const QString name = FileNameOf(listed->path);
  const QString size = FormatTransferSize(static_cast<std::int64_t>(listed->size));
  // A group has many members, so its text names the one who switched; between two people the text
  // just says the other side. Each form fills its markers in one arg call, so a percent sign in a
  // name stays as it is.
  const QString text =
      listed->group
          ? QStringLiteral("%1 在%2选择使用离线文件发送%3(%4)，在线文件传输取消。")
                .arg(FormatUserDisplayName(m_host.Contact(static_cast<std::int32_t>(peerId))),
                     time, name, size)
          : QStringLiteral("对方在%1选择使用离线文件发送%2(%3)，在线文件传输取消。")
                .arg(time, name, size);
  const HWND window = WindowOfTransfer(listed->group, listed->creatorId, listed->chatId, peerId);
  if (window == HWND{}) return;
  ChatFileCalls& files = ChatFileCalls::Current();
  const bool shown = ChatWindows::IsShown(window);
  // An item being sent stays in the window with its cancelled mark, and no history line is written
  // for it.
  if (listed->direction == 1) {
    if (listed->group) {
      files.SetFileItemResult(window, id, kResultCancelled, peerId);
    } else {
      files.PostFileItemState(window, id, kStateCancelledByPeer, ownId, peerId, {});
    }
  } else {
    // A receiving item is marked cancelled and then removed, so in a shown window the history line
    // is what tells the user about the switch.
    files.PostFileItemState(window, id, kStateCancelledByPeer, peerId, ownId, {});
    files.RemoveFileItemByKey(window, id, peerId, ownId);
    if (shown) {
      ChatDlgCalls::Current().AppendHistoryLine(window, text + QStringLiteral("\r\n"),
                                                kNoticeColour, kNoticeHeight);
      ChatDlgCalls::Current().FlashForMessage(window);
    }
  }
  // Both directions come to this point, so a window that is not shown gets its message-box event
  // for a sent file as well.
  if (shown) return;
  const auto bytes = static_cast<std::int64_t>(listed->size);
  if (listed->group) {
    m_boxOffers.AddGroupFileOfferToBox(kBoxSwitchedOffline, listed->path, bytes,
                                       static_cast<std::int32_t>(peerId),
                                       static_cast<std::int32_t>(id),
                                       static_cast<std::int32_t>(listed->creatorId),
                                       static_cast<std::int32_t>(listed->chatId), false, 0, {});
  } else {
    m_boxOffers.AddFileOfferToBox(kBoxSwitchedOffline, listed->path, bytes,
                                  static_cast<std::int32_t>(peerId), static_cast<std::int32_t>(id),
                                  false, 0);
  }
}

void CFileOffers::OnTransferFailed(std::unique_ptr<TransferFailure> record, bool folder) {
  PQ_ASSERT_UI_THREAD();
  if (!record) return;
  // The record's kind is the direction of the task, 1 for sending and 0 for receiving, and is part
  // of the key the entry is found by.
  const auto direction = static_cast<std::uint8_t>(record->kind);
  const auto listed =
      FindListed(folder, direction, record->peerId, record->fileId, record->ownId);
  // A transfer the peer has ended often fails as a consequence. Reporting that would replace the
  // cancelled state with a failed one.
  if (!listed || listed->peerEnded) return;
  const HWND window =
      WindowOfTransfer(listed->group, listed->creatorId, listed->chatId, record->peerId);
  if (window == HWND{}) return;
  ChatFileCalls& files = ChatFileCalls::Current();
  const bool sending = listed->direction == 1;
  if (listed->group && sending) {
    // A group result has no room for the failure text, so the text is dropped for this case.
    files.SetFileItemResult(window, record->fileId, kResultFailed, record->peerId);
    return;
  }
  // Items are keyed by sender and receiver, not by own user and peer, so the two ids change places
  // with the direction.
  const std::uint32_t from = sending ? record->ownId : record->peerId;
  const std::uint32_t to = sending ? record->peerId : record->ownId;
  files.PostFileItemState(window, record->fileId, kStateFailed, from, to, record->text);
}

void CFileOffers::OnTransferProgress(std::unique_ptr<TransferProgress> record, bool folder) {
  PQ_ASSERT_UI_THREAD();
  if (!record) return;
  const auto direction = static_cast<std::uint8_t>(record->kind);
  const auto listed =
      FindListed(folder, direction, record->peerId, record->fileId, record->ownId);
  if (!listed || listed->peerEnded) return;
  const HWND window =
      WindowOfTransfer(listed->group, listed->creatorId, listed->chatId, record->peerId);
  if (window == HWND{}) return;
  ChatFileCalls& files = ChatFileCalls::Current();
  const bool sending = listed->direction == 1;
  if (listed->group && sending) {
    // A group item being sent has a share for each member, and the peer id says whose progress
    // this is.
    files.UpdateFileProgress(window, record->fileId, listed->peerId, record->percent,
                             record->bytesDone, false);
    return;
  }
  const std::uint32_t from = sending ? record->ownId : record->peerId;
  const std::uint32_t to = sending ? record->peerId : record->ownId;
  // A folder's item gets an empty text in place of the record's, while percent and byte count are
  // passed on for both kinds.
  files.UpdateFileItemProgress(window, record->fileId, from, to, record->percent,
                               record->bytesDone, folder ? QString() : record->text);
}
