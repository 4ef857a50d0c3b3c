// The transfer tree of a multi-person or group window: the receivers moving between the state
// groups as the transfers report, the groups' counts, the context menu and its commands
// (cancel, close, resend, pause and resume the offline upload, send as an offline file).

#include "BCMenu.h"
#include "ChatDlg.h"
#include "ChatFileResults.h"
#include "ContactDirectory.h"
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

// Doubles as the mark of a finished upload: GetOfflineGroupState and IsUploadUnfinished compare
// item tails with this exact text, so a change in how it is written must be made here and nowhere
// else.
const QString kFinished = QStringLiteral("\n(100%)");

// The id of the result is -1 when the directory does not know the contact, and a state of 0 means
// offline; callers test both.
ContactInfo Contact(std::uint32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(static_cast<std::int32_t>(id), info, true);
  return info;
}

// Meant for transfers still under way. At 100 percent it would give a tail that differs from
// kFinished and would be taken for an unfinished upload, so UpdateFileProgress handles that case
// before calling it.
QString ProgressTail(std::int64_t done, std::int64_t size, int percent) {
  return QStringLiteral("\n(%1_%2%)").arg(FormatProgressSize(done, size)).arg(percent);
}

}  // namespace

// The receiver's node carries the handles of its file's groups, and the group number is the index
// into them without a range check, so callers must pass a valid one. Returns an empty handle if
// the item has no node. Captions are not updated; callers refresh them after their moves.
HTREEITEM CChatDlg::MoveReceiverItem(HTREEITEM item, int group, const QString& text) {
  const MultiFileNode* node = m_transferTree ? m_transferTree->Node(item) : nullptr;
  if (!node) return HTREEITEM{};
  const HTREEITEM target = node->groups[static_cast<std::size_t>(group)];
  return m_transferTree->MoveReceiver(item, target, text);
}

// Recounts the receivers and also passes each one's result to the file results. The kind of group
// is read from the words in its caption, so rewording a caption without changing these tests would
// turn its results to 0.
void CChatDlg::UpdateGroupCaption(HTREEITEM group) {
  if (!m_transferTree || group == HTREEITEM{}) return;
  const int count = m_transferTree->ChildCount(group);
  const QString text = m_transferTree->GetItemText(group);
  const int mode = text.contains(QStringLiteral("接收成功"))     ? 1
                   : text.contains(QStringLiteral("发送离线文件")) ? 2
                                                                   : 0;
  for (HTREEITEM receiver : m_transferTree->Children(group)) {
    const MultiFileNode* node = m_transferTree->Node(receiver);
    if (!node) continue;
    // Everyone in the received group counts as 1. In the offline group that holds only for
    // receivers whose text shows the finished mark, and in all other groups the result is 0.
    const int result = mode == 1 ? 1
                       : mode == 2
                           ? (m_transferTree->GetItemText(receiver).contains(kFinished) ? 1 : 0)
                           : 0;
    m_fileResults->SetMember(node->fileId, static_cast<std::int32_t>(node->memberId), result);
  }
  // Only the name part of the old caption is kept and the new count is put behind it, so a caption
  // with (2) becomes the same name with (3) and counts do not pile up.
  m_transferTree->SetItemText(group, QStringLiteral("%1\n(%2)").arg(TransferItemName(text)).arg(count));
}

void CChatDlg::RefreshFileGroups(std::uint32_t fileId) {
  if (!m_transferTree) return;
  const HTREEITEM root = m_transferTree->FindRoot(fileId);
  for (int i = 0; root != HTREEITEM{} && i < kCount; ++i)
    UpdateGroupCaption(m_transferTree->Group(root, i));
}

void CChatDlg::RefreshAllFileGroups() {
  if (!m_transferTree) return;
  for (HTREEITEM root : m_transferTree->Roots()) {
    if (!m_transferTree->Node(root)) continue;
    for (int i = 0; i < kCount; ++i)
      UpdateGroupCaption(m_transferTree->Group(root, i));
  }
}

// The file is uploaded once for the whole offline group, so its receivers share one progress. The
// first tail found is copied to all: with one receiver at 40% and a newcomer without a tail, both
// show 40% afterwards.
void CChatDlg::CopyOfflineProgress(std::uint32_t fileId) {
  if (!m_transferTree) return;
  const HTREEITEM group = m_transferTree->Group(m_transferTree->FindRoot(fileId), kOffline);
  const std::vector<HTREEITEM> children = m_transferTree->Children(group);
  QString tail;
  for (HTREEITEM child : children) {
    tail = TransferItemTail(m_transferTree->GetItemText(child));
    if (!tail.isEmpty()) break;
  }
  if (tail.isEmpty()) return;
  for (HTREEITEM child : children)
    m_transferTree->SetItemText(child, TransferItemName(m_transferTree->GetItemText(child)) + tail);
}

// Gives 0 for an item that is no group, 1 for an empty group, 2 for a finished upload and 3 for
// one that is unfinished or paused. The pause is tested first, so a paused group reports 3 even
// when it has no receivers. Only the first receiver's tail is read, because the progress of an
// upload is written to all of them alike.
int CChatDlg::GetOfflineGroupState(HTREEITEM group) const {
  const MultiFileNode* node = m_transferTree ? m_transferTree->Node(group) : nullptr;
  if (!node || node->kind != MultiFileNode::kGroup) return 0;
  if (node->offlinePaused) return 3;
  const std::vector<HTREEITEM> children = m_transferTree->Children(group);
  if (children.empty()) return 1;
  return TransferItemTail(m_transferTree->GetItemText(children.front())) == kFinished ? 2 : 3;
}

bool CChatDlg::IsOfflinePaused(HTREEITEM item) const {
  const MultiFileNode* node = m_transferTree ? m_transferTree->Node(item) : nullptr;
  return node && node->kind == MultiFileNode::kGroup && node->offlinePaused;
}

// Accepts a receiver or a group, which is judged by its first receiver. An item without a tail has
// shown no progress yet and counts as not unfinished, so false does not mean that the upload is
// complete.
bool CChatDlg::IsUploadUnfinished(HTREEITEM item) const {
  const MultiFileNode* node = m_transferTree ? m_transferTree->Node(item) : nullptr;
  if (!node) return false;
  HTREEITEM shown = item;
  if (node->kind == MultiFileNode::kGroup) {
    const std::vector<HTREEITEM> children = m_transferTree->Children(item);
    if (children.empty()) return false;
    shown = children.front();
  } else if (node->kind != MultiFileNode::kReceiver) {
    return false;
  }
  const QString tail = TransferItemTail(m_transferTree->GetItemText(shown));
  return !tail.isEmpty() && tail != kFinished;
}

// An offline report concerns the single upload and changes every receiver in the offline group,
// without using receiverId. A direct report changes one receiver, and only if it is in the sending
// group; a late report for one already cancelled finds nothing and is ignored.
void CChatDlg::UpdateFileProgress(std::uint32_t fileId, std::uint32_t receiverId, int percent,
                                  std::int64_t bytesDone, bool offline) {
  if (!m_transferTree) return;
  const HTREEITEM root = m_transferTree->FindRoot(fileId);
  const MultiFileNode* rootNode = m_transferTree->Node(root);
  if (!rootNode) return;
  const std::int64_t size = rootNode->size;
  const QString path = rootNode->path;
  if (offline) {
    const HTREEITEM group = m_transferTree->Group(root, kOffline);
    const std::vector<HTREEITEM> children = m_transferTree->Children(group);
    if (percent >= 100) {
      std::vector<std::uint32_t> done;
      for (HTREEITEM child : children) {
        m_transferTree->SetItemText(child, TransferItemName(m_transferTree->GetItemText(child)) + kFinished);
        done.push_back(m_transferTree->Node(child)->memberId);
      }
      // With no receiver left in the group there is nobody to notify or to mark, although the
      // upload itself is complete.
      if (done.empty()) return;
      // The notice that lets the receivers fetch the file goes out only when the upload's record
      // is found. The results are marked as received below in either case.
      if (auto job = GetOfflineUploadList().Find(OwnId(), fileId, true)) {
        SendOfflineFileNotice(done, MemberListWithOwn(), path, fileId,
                              static_cast<std::uint32_t>(m_chat.CreatorId()),
                              static_cast<std::uint32_t>(m_chat.ChatId()), OwnId(),
                              m_chat.Kind() == ChatKind::PublicGroup);
      }
      std::vector<std::int32_t> ids(done.begin(), done.end());
      m_fileResults->MarkReceived(fileId, ids);
      return;
    }
    for (HTREEITEM child : children) {
      m_transferTree->SetItemText(child, TransferItemName(m_transferTree->GetItemText(child)) +
                                             ProgressTail(bytesDone, size, percent));
    }
    return;
  }
  const HTREEITEM receiver =
      m_transferTree->FindReceiver(m_transferTree->Group(root, kSending), receiverId);
  if (receiver == HTREEITEM{}) return;
  if (percent >= 100) {
    // The receiver leaves the sending group here, so a repeated report of 100 percent no longer
    // finds it and does not move it again.
    MoveReceiverItem(receiver, kReceived, QString());
    RefreshAllFileGroups();
    return;
  }
  m_transferTree->SetItemText(receiver, TransferItemName(m_transferTree->GetItemText(receiver)) +
                                            ProgressTail(bytesDone, size, percent));
}

void CChatDlg::SetFileItemResult(std::uint32_t fileId, int result, std::uint32_t receiverId) {
  if (!m_transferTree) return;
  const HTREEITEM root = m_transferTree->FindRoot(fileId);
  if (root == HTREEITEM{}) return;
  // Result 5 may only take a receiver out of waiting or sending, so one that has already reached
  // another group stays there. Other results search all six groups.
  std::vector<int> groups{kWaiting, kSending};
  if (result != 5) groups.insert(groups.end(), {kReceived, kFailed, kCancelled, kOffline});
  HTREEITEM found{};
  for (int g : groups) {
    found = m_transferTree->FindReceiver(m_transferTree->Group(root, g), receiverId);
    if (found != HTREEITEM{}) break;
  }
  if (found == HTREEITEM{}) return;
  // Results 1 to 5 stand one above the group numbers, so 3 leads to group 2. Anything outside that
  // range, such as 0 or 6, leads to the offline group.
  const int target = result >= 1 && result <= 5 ? result - 1 : kOffline;
  MoveReceiverItem(found, target, QString());
  RefreshAllFileGroups();
}

void CChatDlg::FailOfflineReceivers(std::uint32_t fileId) {
  if (!m_transferTree) return;
  // Goes through all roots and does not stop at the first match, so every entry with this file id
  // has its offline receivers moved to the failed group.
  for (HTREEITEM root : m_transferTree->Roots()) {
    const MultiFileNode* node = m_transferTree->Node(root);
    if (!node || node->fileId != fileId) continue;
    for (HTREEITEM child : m_transferTree->Children(m_transferTree->Group(root, kOffline)))
      MoveReceiverItem(child, kFailed, QString());
  }
  RefreshAllFileGroups();
}

// Acts only for the user's own id and while the session is ready. Folders are passed over, as are
// files whose offline group is empty.
void CChatDlg::AbortOfflineUploads(std::uint32_t userId) {
  if (!m_transferTree || userId != OwnId() || !IsSessionReady()) return;
  for (HTREEITEM root : m_transferTree->Roots()) {
    const MultiFileNode* node = m_transferTree->Node(root);
    if (!node || node->isFolder) continue;
    const std::uint32_t fileId = node->fileId;
    const HTREEITEM group = m_transferTree->Group(root, kOffline);
    if (m_transferTree->ChildCount(group) == 0) continue;
    if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) job->cancel.Cancel();
    // The upload of an offline file is listed with 0 where direct transfers have the receiver's
    // id, since it serves the whole group. Both this task and the upload's record need their
    // cancel flag set.
    if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId())) upload->cancel.Cancel();
    // A finished upload, state 2, keeps its receivers in the offline group; only those of an
    // unfinished or paused one are moved to failed.
    const int state = GetOfflineGroupState(group);
    if (state == 0 || state == 3) {
      for (HTREEITEM child : m_transferTree->Children(group))
        MoveReceiverItem(child, kFailed, QString());
      RefreshFileGroups(fileId);
    }
  }
}

void CChatDlg::UpdateReceiverPresence(std::uint32_t memberId, bool offline) {
  if (!m_transferTree) return;
  for (HTREEITEM root : m_transferTree->Roots()) {
    for (int g = 0; g < kCount; ++g) {
      const HTREEITEM receiver = m_transferTree->FindReceiver(m_transferTree->Group(root, g), memberId);
      if (receiver == HTREEITEM{}) continue;
      m_transferTree->SetItemImage(receiver, offline ? TransferImage::kOffline : TransferImage::kOnline);
      m_transferTree->InvalidateItem(receiver);
      // A receiver stands in one group of a file at a time, so the search goes on with the next
      // file after the first hit.
      break;
    }
  }
}

void CChatDlg::RemoveMemberFromFileItems(std::uint32_t memberId) {
  if (!m_transferTree) return;
  for (HTREEITEM root : m_transferTree->Roots()) {
    for (int g = 0; g < kCount; ++g) {
      const HTREEITEM group = m_transferTree->Group(root, g);
      const HTREEITEM receiver = m_transferTree->FindReceiver(group, memberId);
      if (receiver == HTREEITEM{}) continue;
      // The item is removed before the caption is rewritten, so that the count no longer includes
      // the member.
      m_transferTree->DeleteItem(receiver);
      UpdateGroupCaption(group);
      break;
    }
  }
}

// Sends the cancel request and also sets the flag of the local task, if one is listed, so both
// ends stop. The receiver stays in its group, as moving it is up to the caller. The tree must
// exist, because it is not tested here.
void CChatDlg::CancelTreeReceiver(HTREEITEM receiver) {
  const MultiFileNode* node = m_transferTree->Node(receiver);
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

// With move the receivers go to the cancelled group and stay visible. The close command passes
// false for both flags, since it deletes the whole entry right afterwards and moving or counting
// would be wasted.
void CChatDlg::CancelTreeItem(HTREEITEM root, bool refresh, bool move) {
  const MultiFileNode* node = m_transferTree ? m_transferTree->Node(root) : nullptr;
  if (!node) return;
  const std::uint32_t fileId = node->fileId;
  const bool folder = node->isFolder != 0;
  // Waiting and sending receivers are gathered into one list before the first move, because each
  // move changes the groups they were read from.
  std::vector<HTREEITEM> running = m_transferTree->Children(m_transferTree->Group(root, kWaiting));
  const std::vector<HTREEITEM> sending = m_transferTree->Children(m_transferTree->Group(root, kSending));
  running.insert(running.end(), sending.begin(), sending.end());
  for (HTREEITEM receiver : running) {
    CancelTreeReceiver(receiver);
    if (move) MoveReceiverItem(receiver, kCancelled, QString());
  }
  const HTREEITEM offlineGroup = m_transferTree->Group(root, kOffline);
  if (IsSessionReady() && !folder && m_transferTree->ChildCount(offlineGroup) > 0) {
    if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) job->cancel.Cancel();
    if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId())) upload->cancel.Cancel();
    const int state = GetOfflineGroupState(offlineGroup);
    if (move && (state == 0 || state == 3)) {
      for (HTREEITEM child : m_transferTree->Children(offlineGroup))
        MoveReceiverItem(child, kCancelled, QString());
    }
  }
  if (refresh && !running.empty()) RefreshFileGroups(fileId);
}

// For another user only that member's transfers stop; for the user's own id every waiting or
// sending receiver matches, and unfinished offline uploads are stopped too. Unlike
// CancelTreeReceiver it sets only the local cancel flags and sends no cancel request.
void CChatDlg::StopTreeTransfersWithUser(std::uint32_t userId) {
  if (!m_transferTree) return;
  for (HTREEITEM root : m_transferTree->Roots()) {
    const MultiFileNode* node = m_transferTree->Node(root);
    if (!node) continue;
    const std::uint32_t fileId = node->fileId;
    const bool folder = node->isFolder != 0;
    bool moved = false;
    for (int g : {kWaiting, kSending}) {
      for (HTREEITEM receiver : m_transferTree->Children(m_transferTree->Group(root, g))) {
        const MultiFileNode* r = m_transferTree->Node(receiver);
        if (!r || (r->memberId != userId && userId != OwnId())) continue;
        if (folder) {
          if (auto task = GetFolderTransferList().Find(1, r->memberId, fileId, OwnId())) task->cancel.Cancel();
        } else if (auto task = GetFileTransferList().Find(1, r->memberId, fileId, OwnId())) {
          task->cancel.Cancel();
        }
        MoveReceiverItem(receiver, kCancelled, QString());
        moved = true;
      }
    }
    const HTREEITEM offlineGroup = m_transferTree->Group(root, kOffline);
    if (userId == OwnId() && IsSessionReady() && !folder &&
        m_transferTree->ChildCount(offlineGroup) > 0) {
      if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) job->cancel.Cancel();
      if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId())) upload->cancel.Cancel();
      const int state = GetOfflineGroupState(offlineGroup);
      if (state == 0 || state == 3) {
        for (HTREEITEM child : m_transferTree->Children(offlineGroup))
          MoveReceiverItem(child, kCancelled, QString());
        moved = true;
      }
    }
    // Captions are rewritten once per file after all its moves, and only if something moved.
    if (moved) RefreshFileGroups(fileId);
  }
}

// Collects the facts about the selected item and leaves the choice of entries to TransferTreeMenu.
// Fields that do not apply to the item's kind keep their defaults. No selection gives an empty
// list, for which MakeTransferMenu builds no menu.
std::vector<TransferMenuItem> CChatDlg::TransferMenuOfSelection() const {
  if (!m_transferTree) return {};
  const HTREEITEM item = m_transferTree->GetSelectedItem();
  const MultiFileNode* node = m_transferTree->Node(item);
  if (!node) return {};
  TransferMenuFacts facts;
  facts.kind = node->kind;
  facts.folder = node->isFolder != 0;
  facts.serverKnown = IsSessionReady();
  facts.left = m_chat.State().left;
  const HTREEITEM root = m_transferTree->GetParentItem(node->kind == MultiFileNode::kReceiver
                                                           ? m_transferTree->GetParentItem(item)
                                                           : item);
  if (node->kind == MultiFileNode::kRoot) {
    const HTREEITEM offline = node->groups[kOffline];
    // Counts the receivers that could still be cancelled: two waiting, one sending and three in an
    // unfinished offline upload make 6, but only 3 once that upload is finished.
    int active = m_transferTree->ChildCount(node->groups[kWaiting]) +
                 m_transferTree->ChildCount(node->groups[kSending]);
    const int offlineState = GetOfflineGroupState(offline);
    if (TransferItemName(m_transferTree->GetItemText(offline)) == QStringLiteral("发送离线文件") &&
        (offlineState == 0 || offlineState == 3))
      active += m_transferTree->ChildCount(offline);
    facts.activeReceivers = active;
  } else if (node->kind == MultiFileNode::kGroup) {
    facts.group = m_transferTree->GroupNumber(item);
    facts.receivers = m_transferTree->ChildCount(item);
    facts.uploadUnfinished = IsUploadUnfinished(item);
    facts.uploadPaused = IsOfflinePaused(item);
    // One receiver who still belongs to the conversation is enough for the group.
    for (HTREEITEM child : m_transferTree->Children(item))
      if (IsStillMember(m_transferTree->Node(child)->memberId)) facts.anyStillMember = true;
  } else {
    const HTREEITEM group = m_transferTree->GetParentItem(item);
    facts.group = m_transferTree->GroupNumber(group);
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

std::unique_ptr<BCMenu> CChatDlg::MakeTransferMenu() {
  const std::vector<TransferMenuItem> items = TransferMenuOfSelection();
  if (items.empty()) return nullptr;
  auto menu = std::make_unique<BCMenu>(this);
  for (const TransferMenuItem& item : items) {
    menu->AppendODMenu(item.text, 0, static_cast<UINT>(item.command));
    if (item.withImage) menu->MenuIconMap[static_cast<std::uintptr_t>(item.command)] = 13;
  }
  return menu;
}

void CChatDlg::ShowTransferMenu(QPoint at) {
  const std::unique_ptr<BCMenu> menu = MakeTransferMenu();
  if (!menu) return;
  // The tree owns the menu, so the choice comes back here and is not posted as a command too.
  const UINT chosen = TrackSkinPopupMenu(at.x(), at.y(), m_transferTree, menu.get());
  // Zero means the menu was closed without a choice.
  if (chosen != 0) OnTransferCommand(static_cast<int>(chosen));
}

// Announces the file or folder to the receiver again and puts it back in the waiting group.
// Someone who has left the conversation is skipped. The node is copied first, so the values do not
// depend on the tree's node in the steps that follow.
void CChatDlg::ResendReceiverOnline(HTREEITEM receiver) {
  const MultiFileNode* node = m_transferTree->Node(receiver);
  if (!node || !IsStillMember(node->memberId)) return;
  const MultiFileNode r = *node;
  const auto creator = static_cast<std::uint32_t>(m_chat.CreatorId());
  const auto chat = static_cast<std::uint32_t>(m_chat.ChatId());
  if (r.isFolder) {
    SendFolderNotice(r.path, static_cast<std::uint64_t>(r.size), r.fileId, creator, chat, OwnId(),
                     {r.memberId}, {});
    // A task still listed from the earlier attempt is used again with its cancel flag cleared, and
    // a new one is added only if none is found. That avoids two tasks for the same receiver and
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
void CChatDlg::SendReceiverOffline(HTREEITEM receiver) {
  const MultiFileNode* node = m_transferTree->Node(receiver);
  if (!node || node->isFolder) return;
  const MultiFileNode r = *node;
  const HTREEITEM root = m_transferTree->FindRoot(r.fileId);
  const HTREEITEM offline = m_transferTree->Group(root, kOffline);
  const ContactInfo contact = Contact(r.memberId);
  if (contact.m_nId == -1 || contact.m_nState == 0) return;
  SwitchToOfflineFile(OwnId(), r.memberId, r.fileId);
  auto job = GetOfflineUploadList().Find(OwnId(), r.fileId);
  // Read before this receiver is moved, as the move itself changes an empty group's state. When a
  // whole group is sent offline, the first receiver finds state 1 and starts the upload; the next
  // finds 3 and merely joins it.
  const int state = GetOfflineGroupState(offline);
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
  if (state == 1) {
    // The cancel flags of an earlier attempt are cleared before the start, otherwise the new
    // upload would begin as cancelled.
    if (auto upload = GetFileTransferList().Find(1, 0, r.fileId, OwnId())) upload->cancel.Clear();
    job->cancel.Clear();
    job->computeMd5 = true;
    TransferEngine::Current().StartOfflineSend(job);
    MoveReceiverItem(receiver, kOffline, QString());
  } else if (state == 2) {
    // The file is already uploaded, so nothing is sent again: the receiver is added, notified at
    // once and shown as finished.
    TransferEngine::Current().StartOfflineUpdate(job);
    SendOfflineFileNotice({r.memberId}, MemberListWithOwn(), r.path, r.fileId,
                          static_cast<std::uint32_t>(m_chat.CreatorId()),
                          static_cast<std::uint32_t>(m_chat.ChatId()), OwnId(),
                          m_chat.Kind() == ChatKind::PublicGroup);
    MoveReceiverItem(receiver, kOffline, kFinished);
  } else {
    TransferEngine::Current().StartOfflineUpdate(job);
    MoveReceiverItem(receiver, kOffline, QString());
    // A running upload rewrites every receiver's progress with its next report. A paused one sends
    // none, so the newcomer takes over the progress shown by the others.
    if (IsOfflinePaused(offline)) CopyOfflineProgress(r.fileId);
  }
  m_offlineReceivers.emplace_back(r.fileId, std::vector<std::uint32_t>{r.memberId});
}

// Does nothing while the tree still has items. After that the separate file list decides whether
// the file tab keeps its mark.
void CChatDlg::CheckRightPanelAfterTree() {
  if (!m_transferTree || m_transferTree->GetCount() > 0) return;
  const bool listHasItems = m_fileList && m_fileList->GetCount() > 0;
  // The file tab goes with the last item; the page the user chose otherwise stays.
  if (!listHasItems && m_rightTab == 2) m_rightTab = 1;
  m_fileTabMark = listHasItems;
  LayoutControls();
}

// True means the command belongs to this tree, even if there is no tree or selection to apply it
// to; false leaves it to other handlers. The two range tests rely on the order of the command
// values, so a new command has to lie inside one of the ranges.
bool CChatDlg::OnTransferCommand(int command) {
  const bool ours = (command >= kCancelRoot && command <= kResendOfflineReceiver) ||
                    (command >= kOfflineGroup && command <= kResumeUpload);
  if (!ours) return false;
  if (!m_transferTree) return true;
  const HTREEITEM item = m_transferTree->GetSelectedItem();
  MultiFileNode* node = m_transferTree->MutableNode(item);
  if (!node) return true;
  const std::uint32_t fileId = node->fileId;
  const HTREEITEM root = m_transferTree->FindRoot(fileId);
  switch (command) {
    case kCancelRoot:
      CancelTreeItem(item, true, true);
      break;
    case kCancelAndClose:
    case kCloseRoot:
      // The transfers are cancelled while the entry still exists, because the receivers are found
      // through it. A plain close skips this and only removes the entry.
      if (command == kCancelAndClose) CancelTreeItem(item, false, false);
      m_transferTree->DeleteItem(item);
      CheckRightPanelAfterTree();
      break;
    case kCancelGroup:
      for (HTREEITEM receiver : m_transferTree->Children(item)) {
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
    case kResendGroup: {
      std::vector<HTREEITEM> setAside;
      for (HTREEITEM receiver : m_transferTree->Children(item)) {
        const MultiFileNode* r = m_transferTree->Node(receiver);
        const ContactInfo contact = Contact(r->memberId);
        // Receivers who are online get a direct resend. Those already in the offline upload, and
        // known contacts who are offline, are set aside for the offline group if this is a file.
        // An unknown contact outside the upload stays where it is.
        if (contact.m_nId != -1 && contact.m_nState != 0) {
          ResendReceiverOnline(receiver);
        } else if (InOfflineUpload(fileId, r->memberId)) {
          setAside.push_back(receiver);
        } else if (contact.m_nId != -1 && !r->isFolder) {
          const std::uint32_t member = r->memberId;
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
      const MultiFileNode* rootNode = m_transferTree->Node(root);
      if (!setAside.empty() && rootNode && !rootNode->isFolder) {
        const HTREEITEM offline = m_transferTree->Group(root, kOffline);
        // Taken once for all receivers set aside: the first move into an empty group would change
        // state 1 to 3, and the rest would then be treated differently.
        const int state = GetOfflineGroupState(offline);
        if (state == 1) {
          if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId())) upload->cancel.Clear();
          if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) {
            job->cancel.Clear();
            TransferEngine::Current().StartOfflineSend(job);
          }
        }
        for (HTREEITEM receiver : setAside) {
          const std::uint32_t member = m_transferTree->Node(receiver)->memberId;
          if (state == 2) {
            SendOfflineFileNotice({member}, MemberListWithOwn(), rootNode->path, fileId,
                                  static_cast<std::uint32_t>(m_chat.CreatorId()),
                                  static_cast<std::uint32_t>(m_chat.ChatId()), OwnId(),
                                  m_chat.Kind() == ChatKind::PublicGroup);
          }
          MoveReceiverItem(receiver, kOffline, state == 2 ? kFinished : QString());
        }
        // The receivers just added take over the progress of the upload they joined.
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
      // A pause is a cancelled upload whose group is marked as paused. Through the mark
      // GetOfflineGroupState reports 3, so the upload still counts as unfinished and can be
      // resumed.
      if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) job->cancel.Cancel();
      node->offlinePaused = 1;
      break;
    case kResumeUpload: {
      if (node->isFolder) break;
      CancelFile(OwnId(), node->memberId, fileId);
      if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId())) upload->cancel.Clear();
      if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) {
        // Flag and pause mark are cleared before the start, and only if the upload's record is
        // found; without it the group stays paused.
        job->cancel.Clear();
        job->computeMd5 = true;
        node->offlinePaused = 0;
        TransferEngine::Current().StartOfflineSend(job);
      }
      break;
    }
    case kCancelOfflineReceiver: {
      const HTREEITEM offline = m_transferTree->Group(root, kOffline);
      // Once the file is completely uploaded there is nothing left to cancel for a single
      // receiver.
      if (GetOfflineGroupState(offline) == 2) break;
      MoveReceiverItem(item, kCancelled, QString());
      RefreshFileGroups(fileId);
      // The upload serves all receivers of the group, so it goes on while one remains and is
      // cancelled only when the last has been moved out.
      if (m_transferTree->ChildCount(offline) == 0) {
        if (auto job = GetOfflineUploadList().Find(OwnId(), fileId)) job->cancel.Cancel();
        if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId())) upload->cancel.Cancel();
      }
      break;
    }
    case kResendOfflineReceiver: {
      const HTREEITEM offline = m_transferTree->Group(root, kOffline);
      // The state decides what is needed: an empty group starts the upload, a finished one only
      // needs the notice, and in an unfinished one the receiver joins and takes over the progress
      // shown.
      const int state = GetOfflineGroupState(offline);
      const MultiFileNode r = *node;
      if (state == 1) {
        if (auto upload = GetFileTransferList().Find(1, 0, fileId, OwnId())) upload->cancel.Clear();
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
      for (HTREEITEM receiver : m_transferTree->Children(item))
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
