/*
 * Turns tree items into person ids and hands them to the pane's host to chat, mail, broadcast or
 * send files. The functions start from CollectPersonIds, so departments are expanded and
 * duplicates and the user's own id are gone before a count decides between one receiver and
 * several. SendDroppedFiles adds checks that must pass in order before anything is sent, with a
 * question to the user when there are several receivers.
 */
#include "contactviews/panes/PaneSending.h"

#include <algorithm>
#include <unordered_set>

#include "ContactStore.h"
#include "PaneListType.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/panes/UserListDlg.h"

namespace {

// Appends the persons of the item (itself, or everything below a department or group).
void AddPersonsOf(const CUserListDlg& pane, HTREEITEM item, std::int32_t ownId,
                  std::unordered_set<std::int32_t>& seen, std::vector<std::int32_t>& ids) {
  const CUserList& list = pane.List();
  const ContactInfo* record = list.GetItemContact(item);
  if (!record) return;
  auto add = [&](const ContactInfo* person) {
    // Only records of type 2 are persons; department records met on the way are skipped.
    if (!person || person->m_nType != 2 || person->m_nId == ownId) return;
    // The set decides whether an id is new and the vector keeps the order. Selecting a department
    // and also one of its members yields that member once.
    if (seen.insert(person->m_nId).second) ids.push_back(person->m_nId);
  };
  if (record->m_nType == 1) {
    for (const ContactInfo* person : list.PersonsBelow(item))
      add(person);
  } else {
    add(record);
  }
}

}  // namespace

std::vector<std::int32_t> CollectPersonIds(const CUserListDlg& pane,
                                           std::span<const HTREEITEM> items) {
  std::vector<std::int32_t> ids;
  std::unordered_set<std::int32_t> seen;
  const std::int32_t ownId = pane.OwnRecord().m_nId;
  for (HTREEITEM item : items) {
    if (item != HTREEITEM{}) AddPersonsOf(pane, item, ownId, seen, ids);
  }
  return ids;
}

std::vector<std::uint32_t> CollectSelectedPersonIds(const CUserListDlg& pane) {
  const std::vector<std::int32_t> ids = CollectPersonIds(pane, pane.List().Selection());
  // The ids are converted one by one from signed to unsigned.
  return {ids.begin(), ids.end()};
}

void ChatWithSelection(CUserListDlg& pane, bool chooseFiles) {
  const std::vector<std::int32_t> ids = CollectPersonIds(pane, pane.List().Selection());
  // With no persons left, for example when only the user is selected, neither branch runs.
  if (ids.size() == 1) {
    pane.Host().OpenChatWindow(ids.front(), chooseFiles);
  } else if (ids.size() > 1) {
    pane.Host().StartMultiChat(chooseFiles, ids);
  }
}

void MailSelection(CUserListDlg& pane) {
  const std::vector<std::int32_t> ids = CollectPersonIds(pane, pane.List().Selection());
  if (!ids.empty()) pane.Host().MailToContacts(ids);
}

void BroadcastToSelection(CUserListDlg& pane) {
  const std::vector<std::int32_t> ids = CollectPersonIds(pane, pane.List().Selection());
  std::vector<ContactInfo> receivers;
  // In the organisation list with departments loaded, the receivers are the selected records
  // themselves, while ids still holds the persons. One selected department with three other people
  // gives one receiver and three ids.
  const bool departments =
      pane.ListType() == PaneList::kOrganisation && !pane.Store().Departments().empty();
  if (departments) {
    for (HTREEITEM item : pane.List().Selection()) {
      if (const ContactInfo* record = pane.List().GetItemContact(item)) {
        receivers.push_back(*record);
      }
    }
  } else {
    for (std::int32_t id : ids) {
      ContactInfo info;
      pane.Store().GetContactInfo(id, info, false);
      // An id of -1 marks a contact the store does not know; it is left out of receivers but stays
      // in ids.
      if (info.m_nId != -1) receivers.push_back(std::move(info));
    }
  }
  pane.Host().BroadcastTo(ids, receivers);
}

void SendDroppedFiles(CUserListDlg& pane, const DroppedFiles& dropped) {
  PanePrompts& prompts = PanePrompts::Current();
  ContactPaneHost& host = pane.Host();
  if (host.SendingDisabled()) {
    prompts.Notify(&pane, QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！"), 3);
    return;
  }
  if (dropped.item == HTREEITEM{}) return;
  using Target = ContactPaneList::DropTarget;
  // Without a list object the drop is treated as one on plain persons.
  const Target target =
      pane.PaneList() ? pane.PaneList()->DropTargetOf(dropped.item) : Target::Persons;
  const std::vector<std::int32_t> ids = CollectPersonIds(pane, std::span(&dropped.item, 1));
  if (ids.empty() || (dropped.files.empty() && dropped.folders.empty())) return;
  const ContactInfo* record = pane.List().GetItemContact(dropped.item);
  // Only a contact group passes its id on; other targets send 0.
  const std::int32_t groupId = target == Target::ContactGroup && record ? record->m_nId : 0;
  auto isOnline = [&](std::int32_t id) {
    ContactInfo info;
    pane.Store().GetContactInfo(id, info, false);
    return info.m_nState != 0;
  };
  // When this route is available, the presence checks below no longer stop the drop.
  const bool offlineRoute = host.OfflineFileRoute();

  if (ids.size() == 1) {
    if (!isOnline(ids.front()) && !offlineRoute) {
      prompts.Notify(&pane, QStringLiteral("对方不在线，不能发送文件！"), 2);
      return;
    }
    // The count excludes the user, so a public group with one other member also arrives here and
    // must still go through the group's own sending.
    if (target == Target::PublicGroup) {
      pane.PaneList()->SendFilesToGroup(dropped.item, dropped);
    } else {
      host.SendFilesToContacts(groupId, ids, dropped.files, dropped.folders);
    }
    return;
  }
  // One person online is enough to go on, even if the others are offline.
  const bool anyOnline = std::any_of(ids.begin(), ids.end(), isOnline);
  if (!anyOnline && !offlineRoute) {
    prompts.Notify(&pane, QStringLiteral("接收方都不在线，不能发送文件！"), 2);
    return;
  }
  const QString confirm = QStringLiteral("您确定要群发吗？");
  // Public groups are handled before the size check, so the limit on receivers does not apply to
  // them.
  if (target == Target::PublicGroup) {
    if (prompts.Ask(&pane, confirm, 1)) {
      pane.PaneList()->SendFilesToGroup(dropped.item, dropped);
    }
    return;
  }
  // 199 receivers pass and 200 are refused, since the user takes a place too.
  if (ids.size() > kMaxDropReceivers) {
    prompts.Notify(&pane, QStringLiteral("多人会话最多支持200人！"), 1);
    return;
  }
  if (prompts.Ask(&pane, confirm, 1)) {
    host.SendFilesToContacts(groupId, ids, dropped.files, dropped.folders);
  }
}
