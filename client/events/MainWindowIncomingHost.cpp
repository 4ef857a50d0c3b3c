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
#include "RecentGroupStore.h"
#include "RecentList.h"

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
  return group.member.split(u',', Qt::SkipEmptyParts).contains(own);
}

void MainWindowIncomingHost::RecordRecentMessage(std::int32_t type, std::int32_t fromId,
                                                 std::int32_t createId, std::int32_t chatId,
                                                 std::uint32_t time, const QString& content) {
  if (m_model.Recent().RecordRecentMessage(type, fromId, createId, chatId, time, content))
    ContactPaneCalls::Current().RepaintRecentList();
}

void MainWindowIncomingHost::SaveRecentGroup(std::int32_t creatorId, std::int32_t chatId,
                                             const std::vector<std::int32_t>& members) {
  RecentGroupStore::Save(m_model.Store(), members, creatorId, chatId, {});
  ContactPaneCalls::Current().RepaintRecentList();
}

void MainWindowIncomingHost::AddRecentGroupMembers(std::int32_t creatorId, std::int32_t chatId,
                                                   const QString& members) {
  if (RecentGroupStore::AddMembers(m_model.Store(), creatorId, chatId, members))
    ContactPaneCalls::Current().RepaintRecentList();
}

void MainWindowIncomingHost::RemoveRecentGroupMember(std::int32_t creatorId, std::int32_t chatId,
                                                     std::int32_t memberId) {
  CContactStore& store = m_model.Store();
  if (memberId == store.OwnRecord().m_nId) {
    // The user left: the conversation leaves the recent pane too.
    for (const RecentChatRecord& entry : m_model.Recent().Records()) {
      if (entry.m_nType == 1 && entry.m_nCreateId == creatorId && entry.m_nChatId == chatId) {
        m_model.Recent().Remove(RecentChatRecord(entry));
        break;
      }
    }
  }
  if (RecentGroupStore::RemoveMember(store, creatorId, chatId, memberId))
    ContactPaneCalls::Current().RepaintRecentList();
}
