/*
 * Keeps the transfer tree of a group conversation in step with its transfers. Progress, results,
 * presence changes and menu commands come in with a file id or through the selected item, find the
 * receiver under that file's root and move it between the state groups, after which the captions
 * are counted again. The item texts are part of the state: the words of a group's caption and the
 * progress tail after a receiver's name are read back to tell what a group holds and whether an
 * upload is done. Direct transfers have one task per receiver, while an offline upload is one job
 * shared by the receivers of the offline group. Attach must come first, since the entry points
 * that work on the tree do nothing without it.
 */
#include "ChatGroupTransfers.h"

#include <algorithm>

#include "BCMenu.h"
#include "ChatConversation.h"
#include "ChatFileResults.h"
#include "ContactDirectory.h"
#include "ContactInfo.h"
#include "FileControl.h"
#include "OfflineUploadList.h"
#include "OutgoingTransferTasks.h"
#include "SessionReady.h"
#include "TransferEngine.h"
#include "TransferList.h"
#include "TransferRequests.h"
#include "TransferSize.h"
#include "TransferTree.h"

namespace {

using namespace TransferGroup;
using namespace TransferCommand;

// The tail of a finished receiver. It is compared as a whole with the tail read back from an item,
// so the state checks depend on this exact text, line break included.
const QString kFinished = QStringLiteral("\n(100%)");

// Callers read an m_nId of -1 as a person who is not known and an m_nState of 0 as one who is
// offline, and must test the id before they trust the state.
ContactInfo Contact(std::uint32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(static_cast<std::int32_t>(id), info, true);
  return info;
}

// The first arg fills %1 with the size text and the second fills %2, while the last percent sign
// has no digit after it and stays as it is. With percent 40 the tail ends in "_40%)". Even at 100
// this text differs from kFinished, because the size part stands before the percentage.
QString ProgressTail(std::int64_t done, std::int64_t size, int percent) {
  return QStringLiteral("\n(%1_%2%)").arg(FormatProgressSize(done, size)).arg(percent);
}

}  // namespace

// The window, conversation and results are held by reference and must outlive this object. The
// tree pointer stays null until Attach.
ChatGroupTransfers::ChatGroupTransfers(QWidget& window, const ChatConversation& chat,
                                       ChatFileResults& results, std::function<void()> emptied)
    : m_window(window), m_chat(chat), m_results(results), m_emptied(std::move(emptied)) {}

// The conversation keeps signed ids while the tree and the transfer lists are searched with
// unsigned ones, so ids are cast on the way in and cast back for the results and the directory.
std::uint32_t ChatGroupTransfers::OwnId() const {
  return static_cast<std::uint32_t>(m_chat.OwnId());
}

bool ChatGroupTransfers::IsStillMember(std::uint32_t memberId) const {
  for (std::int32_t id : m_chat.Members())
    if (static_cast<std::uint32_t>(id) == memberId) return true;
  return false;
}

// The user's own id is appended last without looking for it among the members.
std::vector<std::uint32_t> ChatGroupTransfers::MemberListWithOwn() const {
  std::vector<std::uint32_t> ids;
  for (std::int32_t id : m_chat.Members())
    ids.push_back(static_cast<std::uint32_t>(id));
  ids.push_back(OwnId());
  return ids;
}

// A file can have several entries, because receivers are also added as separate pairs, so the
// search goes on past the first entry with a matching id. Entries are not taken out when a
// receiver is cancelled or fails, so a true result means that the receiver was once handed over,
// not that an upload is running.
bool ChatGroupTransfers::InOfflineUpload(std::uint32_t fileId, std::uint32_t memberId) const {
  for (const auto& [id, receivers] : m_offlineReceivers) {
    if (id == fileId && std::find(receivers.begin(), receivers.end(), memberId) != receivers.end())
      return true;
  }
  return false;
}

void ChatGroupTransfers::AddOfflineReceivers(std::uint32_t fileId,
                                             std::vector<std::uint32_t> receivers) {
  m_offlineReceivers.emplace_back(fileId, std::move(receivers));
}

// The target comes from the group handles stored in the receiver's own node, so group must be a
// valid index into that array. The captions are not recounted here: a caller that moves receivers
// refreshes the groups once it is done. The result is a null item when there is no tree or no
// node.
HTREEITEM ChatGroupTransfers::MoveReceiverItem(HTREEITEM item, int group, const QString& text) {
  const MultiFileNode* node = m_tree ? m_tree->Node(item) : nullptr;
  if (!node) return HTREEITEM{};
  const HTREEITEM target = node->groups[static_cast<std::size_t>(group)];
  return m_tree->MoveReceiver(item, target, text);
}

// Recounts a group and also writes the result of each receiver in it. The kind of group is told
// from the words in its caption, so a changed caption text would change the results written here.
// Receivers under "接收成功" get 1, those under "发送离线文件" get 1 only when their tail is kFinished, and
// the rest get 0.
void ChatGroupTransfers::UpdateGroupCaption(HTREEITEM group) {
  if (!m_tree || group == HTREEITEM{}) return;
  const int count = m_tree->ChildCount(group);
  const QString text = m_tree->GetItemText(group);
  const int mode = text.contains(QStringLiteral("接收成功"))       ? 1
                   : text.contains(QStringLiteral("发送离线文件")) ? 2
                                                                   : 0;
  for (HTREEITEM receiver : m_tree->Children(group)) {
    const MultiFileNode* node = m_tree->Node(receiver);
    if (!node) continue;
    const int result = mode == 1   ? 1
                       : mode == 2 ? (m_tree->GetItemText(receiver).contains(kFinished) ? 1 : 0)
                                   : 0;
    m_results.SetMember(node->fileId, static_cast<std::int32_t>(node->memberId), result);
  }
  // The old count is cut off before the new one is added, so repeated calls do not pile up tails.
  // A received group with three receivers reads "接收成功", then "(3)" on the next line.
  m_tree->SetItemText(group, QStringLiteral("%1\n(%2)").arg(TransferItemName(text)).arg(count));
}

void ChatGroupTransfers::RefreshFileGroups(std::uint32_t fileId) {
  if (!m_tree) return;
  const HTREEITEM root = m_tree->FindRoot(fileId);
  // The root is tested in the loop condition, so an unknown file id runs no pass at all.
  for (int i = 0; root != HTREEITEM{} && i < kCount; ++i)
    UpdateGroupCaption(m_tree->Group(root, i));
}

void ChatGroupTransfers::RefreshAllFileGroups() {
  if (!m_tree) return;
  for (HTREEITEM root : m_tree->Roots()) {
    if (!m_tree->Node(root)) continue;
    for (int i = 0; i < kCount; ++i)
      UpdateGroupCaption(m_tree->Group(root, i));
  }
}

// One upload serves the whole offline group, so a receiver that joins late must show the progress
// of the others. The first tail that is not empty, in child order, is written to each child: with
// tails of nothing and 40%, both end at 40%. This also matters to the state checks, which read
// only the first child. Without a tail to copy, the texts stay as they are.
void ChatGroupTransfers::CopyOfflineProgress(std::uint32_t fileId) {
  if (!m_tree) return;
  const HTREEITEM group = m_tree->Group(m_tree->FindRoot(fileId), kOffline);
  const std::vector<HTREEITEM> children = m_tree->Children(group);
  QString tail;
  for (HTREEITEM child : children) {
    tail = TransferItemTail(m_tree->GetItemText(child));
    if (!tail.isEmpty()) break;
  }
  if (tail.isEmpty()) return;
  for (HTREEITEM child : children)
    m_tree->SetItemText(child, TransferItemName(m_tree->GetItemText(child)) + tail);
}

// The order of the tests matters: a paused group is 3 even when it has no receivers, so it is not
// taken for an empty one. Otherwise the first child stands for the group. A child without a tail
// counts as 3, since its upload has not finished.
int ChatGroupTransfers::GetOfflineGroupState(HTREEITEM group) const {
  const MultiFileNode* node = m_tree ? m_tree->Node(group) : nullptr;
  if (!node || node->kind != MultiFileNode::kGroup) return 0;
  if (node->offlinePaused) return 3;
  const std::vector<HTREEITEM> children = m_tree->Children(group);
  if (children.empty()) return 1;
  return TransferItemTail(m_tree->GetItemText(children.front())) == kFinished ? 2 : 3;
}

bool ChatGroupTransfers::IsOfflinePaused(HTREEITEM item) const {
  const MultiFileNode* node = m_tree ? m_tree->Node(item) : nullptr;
  return node && node->kind == MultiFileNode::kGroup && node->offlinePaused;
}

// A group is judged by its first child and a receiver by its own text; a root gives false. An
// empty tail means that no progress has been shown yet and also gives false, whereas
// GetOfflineGroupState reports 3 for the same receiver.
bool ChatGroupTransfers::IsUploadUnfinished(HTREEITEM item) const {
  const MultiFileNode* node = m_tree ? m_tree->Node(item) : nullptr;
  if (!node) return false;
  HTREEITEM shown = item;
  if (node->kind == MultiFileNode::kGroup) {
    const std::vector<HTREEITEM> children = m_tree->Children(item);
    if (children.empty()) return false;
    shown = children.front();
  } else if (node->kind != MultiFileNode::kReceiver) {
    return false;
  }
  const QString tail = TransferItemTail(m_tree->GetItemText(shown));
  return !tail.isEmpty() && tail != kFinished;
}

void ChatGroupTransfers::UpdateFileProgress(std::uint32_t fileId, std::uint32_t receiverId,
                                            int percent, std::int64_t bytesDone, bool offline) {
  if (!m_tree) return;
  const HTREEITEM root = m_tree->FindRoot(fileId);
  const MultiFileNode* rootNode = m_tree->Node(root);
  if (!rootNode) return;
  const std::int64_t size = rootNode->size;
  const QString path = rootNode->path;
  // An offline report concerns the file's shared upload, so receiverId is not used on this path
  // and the same text goes to each child of the offline group.
  if (offline) {
    const HTREEITEM group = m_tree->Group(root, kOffline);
    const std::vector<HTREEITEM> children = m_tree->Children(group);
    if (percent >= 100) {
      std::vector<std::uint32_t> done;
      for (HTREEITEM child : children) {
        // The receivers stay in the offline group when the upload is done. Only the tail changes,
        // and from then on GetOfflineGroupState gives 2.
        m_tree->SetItemText(child, TransferItemName(m_tree->GetItemText(child)) + kFinished);
        done.push_back(m_tree->Node(child)->memberId);
      }
      // With no receivers left there is nobody to notify and no result to mark.
      if (done.empty()) return;
      // The notice depends on the upload job being found, but the results below are marked either
      // way.
      if (auto job = GetOfflineUploadList().Find(OwnId(), fileId, true)) {
        SendOfflineFileNotice(done, MemberListWithOwn(), path, fileId,
                              static_cast<std::uint32_t>(m_chat.CreatorId()),
                              static_cast<std::uint32_t>(m_chat.ChatId()), OwnId(),
                              m_chat.Kind() == ChatKind::PublicGroup);
      }
      std::vector<std::int32_t> ids(done.begin(), done.end());
      m_results.MarkReceived(fileId, ids);
      return;
    }
    for (HTREEITEM child : children) {
      m_tree->SetItemText(child, TransferItemName(m_tree->GetItemText(child)) +
                                     ProgressTail(bytesDone, size, percent));
    }
    return;
  }
  // Only the sending group is searched, so a report for a receiver in another group, such as one
  // already cancelled, changes nothing.
  const HTREEITEM receiver = m_tree->FindReceiver(m_tree->Group(root, kSending), receiverId);
  if (receiver == HTREEITEM{}) return;
  if (percent >= 100) {
    MoveReceiverItem(receiver, kReceived, QString());
    RefreshAllFileGroups();
    return;
  }
  m_tree->SetItemText(receiver, TransferItemName(m_tree->GetItemText(receiver)) +
                                    ProgressTail(bytesDone, size, percent));
}

// Moves the receiver by its result number: 1 to 5 give group indexes 0 to 4, so result 3 goes to
// index 2, and other values such as 0 or 6 go to the offline group.
void ChatGroupTransfers::SetFileItemResult(std::uint32_t fileId, int result,
                                           std::uint32_t receiverId) {
  if (!m_tree) return;
  const HTREEITEM root = m_tree->FindRoot(fileId);
  if (root == HTREEITEM{}) return;
  std::vector<int> groups{kWaiting, kSending};
  // Result 5 looks only at waiting and sending receivers, so one that already reached a final
  // group or the offline group is left there.
  if (result != 5) groups.insert(groups.end(), {kReceived, kFailed, kCancelled, kOffline});
  HTREEITEM found{};
  for (int g : groups) {
    found = m_tree->FindReceiver(m_tree->Group(root, g), receiverId);
    if (found != HTREEITEM{}) break;
  }
  if (found == HTREEITEM{}) return;
  const int target = result >= 1 && result <= 5 ? result - 1 : kOffline;
  MoveReceiverItem(found, target, QString());
  RefreshAllFileGroups();
}

void ChatGroupTransfers::FailOfflineReceivers(std::uint32_t fileId) {
  if (!m_tree) return;
  // The roots are walked in full instead of stopping at the first match, so each root with this
  // file id is handled.
  for (HTREEITEM root : m_tree->Roots()) {
    const MultiFileNode* node = m_tree->Node(root);
    if (!node || node->fileId != fileId) continue;
    for (HTREEITEM child : m_tree->Children(m_tree->Group(root, kOffline)))
      MoveReceiverItem(child, kFailed, QString());
  }
  RefreshAllFileGroups();
}

// Does nothing for another user's id or while the session is not ready. Folders are passed over,
// as they take no part in offline uploads here.
void ChatGroupTransfers::AbortOfflineUploads(std::uint32_t userId) {
  if (!m_tree || userId != OwnId() || !IsSessionReady()) return;
  for (HTREEITEM root : m_tree->Roots()) {
    const MultiFileNode* node = m_tree->Node(root);
    if (!node || node->isFolder) continue;
    const std::uint32_t fileId = node->fileId;
    const HTREEITEM group = m_tree->Group(root, kOffline);
    if (m_tree->ChildCount(group) == 0) continue;
    if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) job->cancel.Cancel();
    // The shared upload task is looked up with receiver id 0, while the tasks of direct transfers
    // carry the receiver's id.
    if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId())) upload->cancel.Cancel();
    // A finished upload gives 2 and keeps its receivers in the offline group. The state is read
    // before the first move, because moving children out changes what it is read from.
    const int state = GetOfflineGroupState(group);
    if (state == 0 || state == 3) {
      for (HTREEITEM child : m_tree->Children(group))
        MoveReceiverItem(child, kFailed, QString());
      RefreshFileGroups(fileId);
    }
  }
}

void ChatGroupTransfers::UpdateReceiverPresence(std::uint32_t memberId, bool offline) {
  if (!m_tree) return;
  for (HTREEITEM root : m_tree->Roots()) {
    for (int g = 0; g < kCount; ++g) {
      const HTREEITEM receiver = m_tree->FindReceiver(m_tree->Group(root, g), memberId);
      if (receiver == HTREEITEM{}) continue;
      m_tree->SetItemImage(receiver, offline ? TransferImage::kOffline : TransferImage::kOnline);
      m_tree->InvalidateItem(receiver);
      // A receiver is expected in one group per file, so the search stops at the first hit and
      // goes on with the next file.
      break;
    }
  }
}

void ChatGroupTransfers::RemoveMemberFromFileItems(std::uint32_t memberId) {
  if (!m_tree) return;
  for (HTREEITEM root : m_tree->Roots()) {
    for (int g = 0; g < kCount; ++g) {
      const HTREEITEM group = m_tree->Group(root, g);
      const HTREEITEM receiver = m_tree->FindReceiver(group, memberId);
      if (receiver == HTREEITEM{}) continue;
      m_tree->DeleteItem(receiver);
      // The group is counted after the delete, so the caption no longer includes the member. The
      // receiver is gone by then, and its result is not written again.
      UpdateGroupCaption(group);
      break;
    }
  }
}

// Issues the cancel for the user, receiver and file first, then flags the local task if the list
// has one. It neither moves the item nor checks the tree pointer, so callers need an attached tree
// and must do the move themselves.
void ChatGroupTransfers::CancelTreeReceiver(HTREEITEM receiver) {
  const MultiFileNode* node = m_tree->Node(receiver);
  if (!node) return;
  if (node->isFolder) {
    CancelFolder(OwnId(), node->memberId, node->fileId);
    if (auto task = GetFolderTransferList().Find(1, node->memberId, node->fileId, OwnId()))
      task->cancel.Cancel();
  } else {
    CancelFile(OwnId(), node->memberId, node->fileId);
    if (auto task = GetFileTransferList().Find(1, node->memberId, node->fileId, OwnId()))
      task->cancel.Cancel();
  }
}

void ChatGroupTransfers::CancelTreeItem(HTREEITEM root, bool refresh, bool move) {
  const MultiFileNode* node = m_tree ? m_tree->Node(root) : nullptr;
  if (!node) return;
  const std::uint32_t fileId = node->fileId;
  const bool folder = node->isFolder != 0;
  // Both lists are gathered before the first receiver is moved, so the moves cannot disturb the
  // walk, and waiting and sending receivers are treated alike.
  std::vector<HTREEITEM> running = m_tree->Children(m_tree->Group(root, kWaiting));
  const std::vector<HTREEITEM> sending = m_tree->Children(m_tree->Group(root, kSending));
  running.insert(running.end(), sending.begin(), sending.end());
  for (HTREEITEM receiver : running) {
    CancelTreeReceiver(receiver);
    if (move) MoveReceiverItem(receiver, kCancelled, QString());
  }
  const HTREEITEM offlineGroup = m_tree->Group(root, kOffline);
  if (IsSessionReady() && !folder && m_tree->ChildCount(offlineGroup) > 0) {
    if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) job->cancel.Cancel();
    if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId())) upload->cancel.Cancel();
    const int state = GetOfflineGroupState(offlineGroup);
    // Receivers of a finished upload stay where they are, since the file has already been uploaded
    // for them.
    if (move && (state == 0 || state == 3)) {
      for (HTREEITEM child : m_tree->Children(offlineGroup))
        MoveReceiverItem(child, kCancelled, QString());
    }
  }
  if (refresh && !running.empty()) RefreshFileGroups(fileId);
}

// Unlike CancelTreeReceiver, this only flags the local tasks and does not call CancelFile or
// CancelFolder. With the user's own id the member test lets each running receiver through.
void ChatGroupTransfers::StopTreeTransfersWithUser(std::uint32_t userId) {
  if (!m_tree) return;
  for (HTREEITEM root : m_tree->Roots()) {
    const MultiFileNode* node = m_tree->Node(root);
    if (!node) continue;
    const std::uint32_t fileId = node->fileId;
    const bool folder = node->isFolder != 0;
    bool moved = false;
    for (int g : {kWaiting, kSending}) {
      for (HTREEITEM receiver : m_tree->Children(m_tree->Group(root, g))) {
        const MultiFileNode* r = m_tree->Node(receiver);
        if (!r || (r->memberId != userId && userId != OwnId())) continue;
        if (folder) {
          if (auto task = GetFolderTransferList().Find(1, r->memberId, fileId, OwnId()))
            task->cancel.Cancel();
        } else if (auto task = GetFileTransferList().Find(1, r->memberId, fileId, OwnId())) {
          task->cancel.Cancel();
        }
        MoveReceiverItem(receiver, kCancelled, QString());
        moved = true;
      }
    }
    const HTREEITEM offlineGroup = m_tree->Group(root, kOffline);
    // The offline upload is shared by several receivers, so it is stopped only for the user
    // himself and not when a single member drops out.
    if (userId == OwnId() && IsSessionReady() && !folder && m_tree->ChildCount(offlineGroup) > 0) {
      if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) job->cancel.Cancel();
      if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId())) upload->cancel.Cancel();
      const int state = GetOfflineGroupState(offlineGroup);
      if (state == 0 || state == 3) {
        for (HTREEITEM child : m_tree->Children(offlineGroup))
          MoveReceiverItem(child, kCancelled, QString());
        moved = true;
      }
    }
    if (moved) RefreshFileGroups(fileId);
  }
}

// Collects what is known about the selected item and leaves the choice of menu entries to
// TransferTreeMenu. Which facts are filled in depends on whether a root, a group or a receiver is
// selected.
std::vector<TransferMenuItem> ChatGroupTransfers::TransferMenuOfSelection() const {
  if (!m_tree) return {};
  const HTREEITEM item = m_tree->GetSelectedItem();
  const MultiFileNode* node = m_tree->Node(item);
  if (!node) return {};
  TransferMenuFacts facts;
  facts.kind = node->kind;
  facts.folder = node->isFolder != 0;
  facts.serverKnown = IsSessionReady();
  facts.left = m_chat.State().left;
  const HTREEITEM root = m_tree->GetParentItem(
      node->kind == MultiFileNode::kReceiver ? m_tree->GetParentItem(item) : item);
  if (node->kind == MultiFileNode::kRoot) {
    const HTREEITEM offline = node->groups[kOffline];
    // Counts the receivers that closing the file would interrupt. With two waiting, one sending
    // and three in an unfinished offline upload it is six; once that upload is finished it is
    // three.
    int active =
        m_tree->ChildCount(node->groups[kWaiting]) + m_tree->ChildCount(node->groups[kSending]);
    const int offlineState = GetOfflineGroupState(offline);
    if (TransferItemName(m_tree->GetItemText(offline)) == QStringLiteral("发送离线文件") &&
        (offlineState == 0 || offlineState == 3))
      active += m_tree->ChildCount(offline);
    facts.activeReceivers = active;
  } else if (node->kind == MultiFileNode::kGroup) {
    facts.group = m_tree->GroupNumber(item);
    facts.receivers = m_tree->ChildCount(item);
    facts.uploadUnfinished = IsUploadUnfinished(item);
    facts.uploadPaused = IsOfflinePaused(item);
    // One receiver who is still a member is enough to set this fact.
    for (HTREEITEM child : m_tree->Children(item))
      if (IsStillMember(m_tree->Node(child)->memberId)) facts.anyStillMember = true;
  } else {
    const HTREEITEM group = m_tree->GetParentItem(item);
    facts.group = m_tree->GroupNumber(group);
    facts.uploadUnfinished = IsUploadUnfinished(item);
    facts.stillMember = m_chat.Members().size() > 0 && IsStillMember(node->memberId);
    const ContactInfo contact = Contact(node->memberId);
    facts.contactKnown = contact.m_nId != -1;
    facts.contactOnline = contact.m_nState != 0;
    facts.inOfflineUpload = InOfflineUpload(node->fileId, node->memberId);
  }
  (void)root;
  return TransferTreeMenu(facts);
}

std::unique_ptr<BCMenu> ChatGroupTransfers::MakeTransferMenu() {
  const std::vector<TransferMenuItem> items = TransferMenuOfSelection();
  if (items.empty()) return nullptr;
  auto menu = std::make_unique<BCMenu>(&m_window);
  for (const TransferMenuItem& item : items) {
    // The command number serves as the menu item's id, so the id chosen in ShowTransferMenu can go
    // straight to OnTransferCommand.
    menu->AppendODMenu(item.text, 0, static_cast<UINT>(item.command));
    if (item.withImage) menu->MenuIconMap[static_cast<std::uintptr_t>(item.command)] = 13;
  }
  return menu;
}

void ChatGroupTransfers::ShowTransferMenu(QPoint at) {
  const std::unique_ptr<BCMenu> menu = MakeTransferMenu();
  if (!menu) return;
  // The tree owns the menu, so the choice comes back here and is not posted as a command too.
  const UINT chosen = TrackSkinPopupMenu(at.x(), at.y(), m_tree, menu.get());
  // Zero stands for no choice and runs no command.
  if (chosen != 0) OnTransferCommand(static_cast<int>(chosen));
}

void ChatGroupTransfers::ResendReceiverOnline(HTREEITEM receiver) {
  const MultiFileNode* node = m_tree->Node(receiver);
  // A receiver who has left the conversation is skipped and stays in the present group.
  if (!node || !IsStillMember(node->memberId)) return;
  // A copy of the node, so the path, size and ids used below do not depend on the tree's own
  // record.
  const MultiFileNode r = *node;
  const auto creator = static_cast<std::uint32_t>(m_chat.CreatorId());
  const auto chat = static_cast<std::uint32_t>(m_chat.ChatId());
  if (r.isFolder) {
    SendFolderNotice(r.path, static_cast<std::uint64_t>(r.size), r.fileId, creator, chat, OwnId(),
                     {r.memberId}, {});
    // A task left from an earlier attempt is used again by clearing its cancel flag, which would
    // otherwise still be set. A new task is added only when none is listed for this receiver and
    // file.
    if (auto task = GetFolderTransferList().Find(1, r.memberId, r.fileId, OwnId())) {
      task->cancel.Clear();
    } else {
      GetFolderTransferList().Add(
          InConversation(NewFolderTask(OwnId(), r.memberId, r.fileId, r.size, r.path), m_chat));
    }
  } else {
    SendFileNotice({r.memberId}, MemberListWithOwn(), r.path, r.fileId, creator, chat, OwnId());
    if (auto task = GetFileTransferList().Find(1, r.memberId, r.fileId, OwnId())) {
      task->cancel.Clear();
    } else {
      GetFileTransferList().Add(
          InConversation(NewFileTask(OwnId(), r.memberId, r.fileId, r.size, r.path), m_chat));
    }
  }
  MoveReceiverItem(receiver, kWaiting, QString());
}

// The offline step of a receiver R, known and online: by the state of the file's offline
// group.
void ChatGroupTransfers::SendReceiverOffline(HTREEITEM receiver) {
  const MultiFileNode* node = m_tree->Node(receiver);
  if (!node || node->isFolder) return;
  // The copy keeps the receiver's data at hand while the item is moved.
  const MultiFileNode r = *node;
  const HTREEITEM root = m_tree->FindRoot(r.fileId);
  const HTREEITEM offline = m_tree->Group(root, kOffline);
  const ContactInfo contact = Contact(r.memberId);
  if (contact.m_nId == -1 || contact.m_nState == 0) return;
  SwitchToOfflineFile(OwnId(), r.memberId, r.fileId);
  auto job = GetOfflineUploadList().Find(OwnId(), r.fileId);
  // The state must be read before the receiver is moved. Moving it into an empty group would turn
  // 1 into 3, and the upload would never be started.
  const int state = GetOfflineGroupState(offline);
  // A new job starts without receivers; the line after this block adds the receiver to a new or an
  // existing job alike.
  if (!job) {
    job = std::make_shared<SessionRecord>();
    job->ownId = OwnId();
    job->fileId = r.fileId;
    job->path = r.path;
    job->size = static_cast<std::uint64_t>(r.size);
    job->kind = 1;
    GetOfflineUploadList().Add(job);
  }
  job->receivers.push_back(r.memberId);
  // An empty group means that no upload is serving anyone, so one is started. The cancel flags of
  // an earlier upload are cleared first, so that the new one does not begin as cancelled.
  if (state == 1) {
    if (auto upload = GetFileTransferList().Find(1, 0, r.fileId, OwnId())) upload->cancel.Clear();
    job->cancel.Clear();
    job->computeMd5 = true;
    TransferEngine::Current().StartOfflineSend(job);
    MoveReceiverItem(receiver, kOffline, QString());
  } else if (state == 2) {
    // The file is already uploaded, so no data is sent again. The job is updated with the new
    // receiver, and the notice goes out here because the one sent at 100 percent did not include
    // this person.
    TransferEngine::Current().StartOfflineUpdate(job);
    SendOfflineFileNotice({r.memberId}, MemberListWithOwn(), r.path, r.fileId,
                          static_cast<std::uint32_t>(m_chat.CreatorId()),
                          static_cast<std::uint32_t>(m_chat.ChatId()), OwnId(),
                          m_chat.Kind() == ChatKind::PublicGroup);
    MoveReceiverItem(receiver, kOffline, kFinished);
  } else {
    TransferEngine::Current().StartOfflineUpdate(job);
    MoveReceiverItem(receiver, kOffline, QString());
    // A paused upload sends no new progress, so the tail is copied from the other receivers. A
    // running one writes it to the whole group with its next report.
    if (IsOfflinePaused(offline)) CopyOfflineProgress(r.fileId);
  }
  // Recorded so that a later resend of the group finds this receiver through InOfflineUpload.
  m_offlineReceivers.emplace_back(r.fileId, std::vector<std::uint32_t>{r.memberId});
}

// Returns false only for ids outside the two command ranges. A command of this menu counts as
// handled even when there is no tree or no selected node. The commands act on the item selected at
// the time of the call.
bool ChatGroupTransfers::OnTransferCommand(int command) {
  const bool ours = (command >= kCancelRoot && command <= kResendOfflineReceiver) ||
                    (command >= kOfflineGroup && command <= kResumeUpload);
  if (!ours) return false;
  if (!m_tree) return true;
  const HTREEITEM item = m_tree->GetSelectedItem();
  MultiFileNode* node = m_tree->MutableNode(item);
  if (!node) return true;
  const std::uint32_t fileId = node->fileId;
  const HTREEITEM root = m_tree->FindRoot(fileId);
  switch (command) {
    case kCancelRoot:
      CancelTreeItem(item, true, true);
      break;
    case kCancelAndClose:
    case kCloseRoot:
      // The item is deleted next, so moving receivers and recounting groups would be wasted. The
      // cancel has to come before the delete because it reads the receivers from the tree, and
      // node must not be used afterwards.
      if (command == kCancelAndClose) CancelTreeItem(item, false, false);
      m_tree->DeleteItem(item);
      // Called after each close, whether or not other files remain in the tree.
      m_emptied();
      break;
    case kCancelGroup:
      for (HTREEITEM receiver : m_tree->Children(item)) {
        CancelTreeReceiver(receiver);
        MoveReceiverItem(receiver, kCancelled, QString());
      }
      RefreshFileGroups(fileId);
      break;
    case kCancelReceiver:
      CancelTreeReceiver(item);
      MoveReceiverItem(item, kCancelled, QString());
      RefreshFileGroups(fileId);
      break;
    // Splits the receivers by how they can be reached. Those online get a direct transfer again;
    // those already handed to the offline upload, or known but offline, are set aside for it.
    // Folders are not newly handed to the offline upload, and a receiver not found in the
    // directory stays in place unless already handed over.
    case kResendGroup: {
      std::vector<HTREEITEM> setAside;
      for (HTREEITEM receiver : m_tree->Children(item)) {
        const MultiFileNode* r = m_tree->Node(receiver);
        const ContactInfo contact = Contact(r->memberId);
        if (contact.m_nId != -1 && contact.m_nState != 0) {
          ResendReceiverOnline(receiver);
        } else if (InOfflineUpload(fileId, r->memberId)) {
          setAside.push_back(receiver);
        } else if (contact.m_nId != -1 && !r->isFolder) {
          const std::uint32_t member = r->memberId;
          // The receiver joins the first entry of this file, and a new entry is made only when
          // there is none.
          auto entry = std::find_if(m_offlineReceivers.begin(), m_offlineReceivers.end(),
                                    [&](const auto& e) { return e.first == fileId; });
          if (entry == m_offlineReceivers.end()) {
            m_offlineReceivers.emplace_back(fileId, std::vector<std::uint32_t>{member});
          } else {
            entry->second.push_back(member);
          }
          auto job = std::make_shared<SessionRecord>();
          job->ownId = OwnId();
          job->fileId = fileId;
          job->path = r->path;
          job->size = static_cast<std::uint64_t>(r->size);
          job->receivers = {member};
          job->kind = 1;
          job->computeMd5 = true;
          GetOfflineUploadList().Add(job);
          setAside.push_back(receiver);
        }
      }
      const MultiFileNode* rootNode = m_tree->Node(root);
      if (!setAside.empty() && rootNode && !rootNode->isFolder) {
        const HTREEITEM offline = m_tree->Group(root, kOffline);
        // Read once for the whole batch: after the first receiver has moved, the group is no
        // longer empty. The upload is therefore started once, before the loop, and each receiver
        // is then treated by the same state.
        const int state = GetOfflineGroupState(offline);
        if (state == 1) {
          if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId()))
            upload->cancel.Clear();
          if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) {
            job->cancel.Clear();
            TransferEngine::Current().StartOfflineSend(job);
          }
        }
        for (HTREEITEM receiver : setAside) {
          const std::uint32_t member = m_tree->Node(receiver)->memberId;
          // With the upload already finished no further progress will come, so each receiver gets
          // the notice now and is shown as finished.
          if (state == 2) {
            SendOfflineFileNotice({member}, MemberListWithOwn(), rootNode->path, fileId,
                                  static_cast<std::uint32_t>(m_chat.CreatorId()),
                                  static_cast<std::uint32_t>(m_chat.ChatId()), OwnId(),
                                  m_chat.Kind() == ChatKind::PublicGroup);
          }
          MoveReceiverItem(receiver, kOffline, state == 2 ? kFinished : QString());
        }
        // The receivers join an upload that has begun, so they take over the progress shown by
        // those already there.
        if (state == 3) CopyOfflineProgress(fileId);
      }
      RefreshFileGroups(fileId);
      break;
    }
    case kResendReceiver:
      ResendReceiverOnline(item);
      RefreshFileGroups(fileId);
      break;
    case kPauseUpload:
      if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) job->cancel.Cancel();
      // The flag is kept on the selected node and read back from a group node, so this command
      // belongs to the offline group. From here GetOfflineGroupState gives 3 whatever the
      // receivers show.
      node->offlinePaused = 1;
      break;
    case kResumeUpload: {
      if (node->isFolder) break;
      CancelFile(OwnId(), node->memberId, fileId);
      if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId())) upload->cancel.Clear();
      // The cancel flag is cleared before the send is started again. When no job is found the
      // group stays marked as paused.
      if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) {
        job->cancel.Clear();
        job->computeMd5 = true;
        node->offlinePaused = 0;
        TransferEngine::Current().StartOfflineSend(job);
      }
      break;
    }
    case kCancelOfflineReceiver: {
      const HTREEITEM offline = m_tree->Group(root, kOffline);
      // A finished upload can no longer be withdrawn for one receiver, so the command leaves the
      // item alone.
      if (GetOfflineGroupState(offline) == 2) break;
      MoveReceiverItem(item, kCancelled, QString());
      RefreshFileGroups(fileId);
      // Checked after the move, so the count is of those who remain. With two receivers,
      // cancelling one leaves the upload running for the other, and cancelling the second stops
      // it.
      if (m_tree->ChildCount(offline) == 0) {
        if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) job->cancel.Cancel();
        if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId()))
          upload->cancel.Cancel();
      }
      break;
    }
    case kResendOfflineReceiver: {
      const HTREEITEM offline = m_tree->Group(root, kOffline);
      // Taken before the item is moved, because its arrival would make an empty group look like
      // one with an upload under way.
      const int state = GetOfflineGroupState(offline);
      const MultiFileNode r = *node;
      if (state == 1) {
        if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId())) upload->cancel.Clear();
        // Unlike SendReceiverOffline, this creates no job and adds no receiver to one; it relies
        // on the job already in the list.
        if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) {
          job->cancel.Clear();
          TransferEngine::Current().StartOfflineSend(job);
        }
        MoveReceiverItem(item, kOffline, QString());
      } else if (state == 2) {
        SendOfflineFileNotice({r.memberId}, MemberListWithOwn(), r.path, fileId,
                              static_cast<std::uint32_t>(m_chat.CreatorId()),
                              static_cast<std::uint32_t>(m_chat.ChatId()), OwnId(),
                              m_chat.Kind() == ChatKind::PublicGroup);
        MoveReceiverItem(item, kOffline, kFinished);
      } else {
        MoveReceiverItem(item, kOffline, QString());
        CopyOfflineProgress(fileId);
      }
      RefreshFileGroups(fileId);
      break;
    }
    case kOfflineGroup:
      // The receivers are handled one by one, and each call reads the group's state afresh. If the
      // group was empty, the first receiver accepted starts the upload, and the next ones find
      // state 3 and are added to the same job.
      for (HTREEITEM receiver : m_tree->Children(item))
        SendReceiverOffline(receiver);
      RefreshFileGroups(fileId);
      break;
    case kOfflineReceiver:
      SendReceiverOffline(item);
      RefreshFileGroups(fileId);
      break;
    default:
      break;
  }
  return true;
}
