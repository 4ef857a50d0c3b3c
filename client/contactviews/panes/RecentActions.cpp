#include "contactviews/panes/RecentActions.h"

#include <algorithm>

#include "ContactStatements.h"
#include "ContactStore.h"
#include "Log.h"
#include "PublicGroupInfo.h"
#include "RecentList.h"
#include "RecentStatements.h"
#include "Sqlite.h"
#include "TextLists.h"
#include "UserFolders.h"
#include "contactviews/dialogs/PaneDialogs.h"
#include "contactviews/panes/ContactPaneHost.h"
#include "contactviews/panes/PublicGroupList.h"
#include "contactviews/trees/IdTexts.h"

namespace {

// The log id of a multi-person conversation's history, or 0.
std::int32_t MultiLogId(std::int32_t createId, std::int32_t chatId) {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT id FROM multilog WHERE create_id=? and chat_id=?"),
                      {createId, chatId}) != 0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return 0;
  }
  return db.NextRow() == 0 ? db.GetIntAt(0) : 0;
}

}  // namespace

CRecentActions::CRecentActions(CRecentList& list, CContactStore& store, PaneDialogs& dialogs,
                               ContactPaneHost& host)
    : m_list(list), m_store(store), m_dialogs(dialogs), m_host(host) {}

std::vector<std::int32_t> CRecentActions::MultiPersonMembers(const RecentChatRecord& entry) const {
  return SplitIds(
      GetRecentGroupMembers(UserFolders::MainDbPath(), entry.m_nCreateId, entry.m_nChatId));
}

void CRecentActions::BroadcastToMembers(const QString& members) {
  std::vector<std::int32_t> recipients = SplitIds(members);
  const auto own = std::find(recipients.begin(), recipients.end(), m_store.OwnRecord().m_nId);
  if (own != recipients.end()) recipients.erase(own);
  std::vector<ContactInfo> receivers;
  for (const std::int32_t id : recipients) {
    ContactInfo info;
    m_store.GetContactInfo(id, info, false);
    if (info.m_nId != -1) receivers.push_back(std::move(info));
  }
  m_host.BroadcastTo(recipients, receivers);
}

bool CRecentActions::ActOnRecentEntry(int action, const RecentChatRecord& entry,
                                      bool fromSelection) {
  if (entry.m_nType == kRecentMoreRow) {
    if (action != kOpen) return false;
    if (fromSelection)
      m_host.OpenMessageManager();
    else
      m_list.LoadMore();
    return true;
  }
  if (action == kRemove) {
    if (!m_list.Remove(entry)) return false;
    m_list.Build();
    return true;
  }
  if (entry.m_nType >= 0 && entry.m_nType <= 2) return ActOnConversation(action, entry);
  if (entry.m_nType >= 3 && entry.m_nType <= 5) {
    if (action != kOpen) return false;
    m_host.OpenMessageList(entry.m_nType - 3);
    if (entry.m_nType == 5) m_host.RemoveUnreadKey(QStringLiteral("好友验证消息"), false);
    return true;
  }
  if (IsGroupVerifyKind(entry.m_nType) && action >= kOpen && action <= kProfile) {
    LogError(__FILE__, __LINE__, u"opengroupchecklist dbclick\r\n");
    m_host.RemoveUnreadKey(QStringLiteral("群验证消息"), true);
    m_host.OpenGroupCheckList();
    return true;
  }
  return false;
}

bool CRecentActions::ActOnConversation(int action, const RecentChatRecord& entry) {
  const bool file = action == kSendFile;
  switch (entry.m_nType) {
    case 0:
      switch (action) {
        case kOpen:
        case kSendFile:
          m_host.OpenChatWindow(entry.m_nFromId, file);
          return true;
        case kMail:
          m_host.MailToContacts({entry.m_nFromId});
          return true;
        case kHistory:
          m_host.OpenHistoryFor(entry.m_nFromId, false);
          return true;
        case kProfile:
          m_host.ShowContactCard(entry.m_nFromId);
          return true;
        default:
          return false;
      }
    case 1: {
      const std::vector<std::int32_t> members = MultiPersonMembers(entry);
      switch (action) {
        case kOpen:
        case kSendFile:
          m_host.OpenGroupChat(entry.m_nCreateId, entry.m_nChatId, members, file);
          return true;
        case kBroadcast:
          BroadcastToMembers(
              GetRecentGroupMembers(UserFolders::MainDbPath(), entry.m_nCreateId, entry.m_nChatId));
          return true;
        case kMail:
          if (members.empty()) return false;
          m_host.MailToContacts(members);
          return true;
        case kHistory: {
          const std::int32_t logId = MultiLogId(entry.m_nCreateId, entry.m_nChatId);
          if (logId == 0) return false;
          m_host.OpenHistoryFor(logId, true);
          return true;
        }
        default:
          return false;
      }
    }
    default: {  // 2, a public group
      if (action == kHistory) {
        const std::int32_t logId = GetMultiLogIdByChatId(entry.m_nChatId);
        if (logId == 0) {
          m_dialogs.Tell(QStringLiteral("该群没有聊天记录！"), QStringLiteral("提示"));
          return false;
        }
        m_host.OpenHistoryFor(logId, true);
        return true;
      }
      PublicGroupInfo group;
      if (!GetPublicGroupBySid(entry.m_nChatId, group) ||
          group.sid < CPublicGroupList::kFirstGroupNumber) {
        return false;
      }
      switch (action) {
        case kOpen:
        case kSendFile:
          m_host.OpenGroupChat(0, entry.m_nChatId, SplitIds(group.member), file);
          return true;
        case kBroadcast:
          BroadcastToMembers(group.member);
          return true;
        case kMail:
          if (SplitIds(group.member).empty()) return false;
          m_host.MailToContacts(SplitIds(group.member));
          return true;
        default:
          return false;
      }
    }
  }
}
