#include "MainWindowIncomingHost.h"

#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "ContactStatements.h"
#include "HiddenAutoReplies.h"
#include "KivDlg.h"
#include "PublicGroupInfo.h"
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
  if (m_recent.RecordRecentMessage(type, fromId, createId, chatId, time, content))
    ContactPaneCalls::Current().RepaintRecentList();
}
