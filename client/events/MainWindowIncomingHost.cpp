/*
 * Answers the questions of the incoming message presenter from the contact model and the main
 * window, and passes its changes to the recent lists. Single messages are written to the model's
 * recent list, while multi-person conversations go through the contact panes' calls, each change
 * followed by a repaint. BeginUpdates and EndUpdates bracket a run of changes, so a hold needs its
 * release.
 */
#include "MainWindowIncomingHost.h"

#include "ContactCard.h"
#include "ContactDirectory.h"
#include "ContactModel.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "HiddenAutoReplies.h"
#include "KivDlg.h"
#include "PublicGroupInfo.h"
#include "RecentList.h"

// The pointer leads into the main window's own object and is null while there is no main window,
// so callers test it on each use rather than keep it.
ChatWindows* MainWindowIncomingHost::Windows() {
  CKivDlg* window = CKivDlg::Instance();
  return window ? &window->OpenChatWindows() : nullptr;
}

ContactInfo MainWindowIncomingHost::OwnRecord() {
  return ContactModelCalls::Current().OwnRecord();
}

ContactInfo MainWindowIncomingHost::Contact(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, true);
  return info;
}

QString MainWindowIncomingHost::NameList(const std::vector<std::int32_t>& ids) {
  return FormatNameList(m_model.Store(), ids);
}

// An empty result means the department is unknown; a known one gives its parent id whatever that
// is, so callers can tell the two apart.
std::optional<std::int32_t> MainWindowIncomingHost::ParentDepartment(std::int32_t departmentId) {
  const ContactInfo* department = m_model.Store().FindDepartment(departmentId);
  if (!department) return std::nullopt;
  return department->m_nParentId;
}

bool MainWindowIncomingHost::AutoReplyHidden(std::int32_t id) {
  return HiddenAutoReplies::IsHidden(id);
}

bool MainWindowIncomingHost::IsPublicGroupMember(std::int32_t groupSid) {
  PublicGroupInfo group;
  if (!GetPublicGroupBySid(groupSid, group)) return false;
  const QString own = QString::number(ContactModelCalls::Current().OwnRecord().m_nId);
  // Whole entries are compared, not parts of the text: user 12 is found in "5,12," but not in
  // "5,123". Empty entries from stray commas are dropped.
  return group.member.split(u',', Qt::SkipEmptyParts).contains(own);
}

void MainWindowIncomingHost::RecordRecentMessage(std::int32_t type, std::int32_t fromId,
                                                 std::int32_t createId, std::int32_t chatId,
                                                 std::uint32_t time, const QString& content) {
  // The pane repaints only when the list reports true for the record.
  if (m_model.Recent().RecordRecentMessage(type, fromId, createId, chatId, time, content))
    ContactPaneCalls::Current().RepaintRecentList();
}

// The recent multi-person conversations are written through the panes' bridge alone, under
// its rule (kept while the recent pane exists).
void MainWindowIncomingHost::SaveRecentGroup(std::int32_t creatorId, std::int32_t chatId,
                                             const std::vector<std::int32_t>& members) {
  ContactPaneCalls& panes = ContactPaneCalls::Current();
  panes.SaveRecentGroup(creatorId, chatId, members, {});
  panes.RepaintRecentList();
}

void MainWindowIncomingHost::AddRecentGroupMembers(std::int32_t creatorId, std::int32_t chatId,
                                                   const QString& members) {
  ContactPaneCalls& panes = ContactPaneCalls::Current();
  panes.AddRecentGroupMembers(creatorId, chatId, members);
  panes.RepaintRecentList();
}

void MainWindowIncomingHost::RemoveRecentGroupMember(std::int32_t creatorId, std::int32_t chatId,
                                                     std::int32_t memberId) {
  CContactStore& store = m_model.Store();
  // Only the user's own leaving touches the model's recent list; when another member leaves, just
  // the panes' member record changes.
  if (memberId == store.OwnRecord().m_nId) {
    // The user left: the conversation leaves the recent pane too.
    for (const RecentChatRecord& entry : m_model.Recent().Records()) {
      // Chat ids are compared together with the creator and type 1, so an entry of another type
      // with the same numbers stays.
      if (entry.m_nType == 1 && entry.m_nCreateId == creatorId && entry.m_nChatId == chatId) {
        // The entry is copied before the call and the loop is left right after it, so neither the
        // argument nor the walk depends on the list once Remove has changed it.
        m_model.Recent().Remove(RecentChatRecord(entry));
        break;
      }
    }
  }
  // This part runs for the user as well, after the entry has gone from the recent list.
  ContactPaneCalls& panes = ContactPaneCalls::Current();
  panes.RemoveRecentGroupMember(creatorId, chatId, memberId);
  panes.RepaintRecentList();
}

void MainWindowIncomingHost::BeginUpdates() {
  m_model.Recent().HoldChanges();
}

void MainWindowIncomingHost::EndUpdates() {
  m_model.Recent().ReleaseChanges();
}
