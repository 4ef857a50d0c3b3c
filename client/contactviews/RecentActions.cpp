/*
 * Carries out an action on a row of the recent list. ActOnRecentEntry deals with removal and the
 * special rows itself and passes conversations, types 0 to 2, to ActOnConversation, which opens
 * chats, mail, history or profiles through the chat windows and the current
 * ConversationActionCalls. Member lists are fetched at the time of the action, not taken from the
 * row. The bool result tells the caller whether the action was carried out.
 */
#include "RecentActions.h"

#include <algorithm>

#include "ChatWindows.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "ConversationActionCalls.h"
#include "IdTexts.h"
#include "Log.h"
#include "PaneDialogs.h"
#include "PublicGroupInfo.h"
#include "PublicGroupList.h"
#include "RecentList.h"
#include "RecentStatements.h"
#include "Sqlite.h"
#include "TextLists.h"
#include "UserFolders.h"

namespace {

ConversationActionCalls& Windows() {
  return ConversationActionCalls::Current();
}

// The log id of a multi-person conversation's history, or 0.
std::int32_t MultiLogId(std::int32_t createId, std::int32_t chatId) {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT id FROM multilog WHERE create_id=? and chat_id=?"),
                      {createId, chatId}) != 0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return 0;
  }
  // An id of 0 stands for a failed query as well as for no matching row, so the caller tests for 0
  // alone.
  return db.NextRow() == 0 ? db.GetIntAt(0) : 0;
}

}  // namespace

CRecentActions::CRecentActions(CRecentList& list, CContactStore& store, PaneDialogs& dialogs)
    : m_list(list), m_store(store), m_dialogs(dialogs) {}

std::vector<std::int32_t> CRecentActions::MultiPersonMembers(const RecentChatRecord& entry) const {
  return SplitIds(
      GetRecentGroupMembers(UserFolders::MainDbPath(), entry.m_nCreateId, entry.m_nChatId));
}

void CRecentActions::BroadcastToMembers(const QString& members) {
  std::vector<std::int32_t> recipients = SplitIds(members);
  // The user's own id is taken out so that the composer opens for the other members; the list may
  // end up empty.
  const auto own = std::find(recipients.begin(), recipients.end(), m_store.OwnRecord().m_nId);
  if (own != recipients.end()) recipients.erase(own);
  Windows().OpenBroadcastComposer(recipients);
}

bool CRecentActions::ActOnRecentEntry(int action, const RecentChatRecord& entry,
                                      bool fromSelection) {
  // The "more" row knows just kOpen: from the selection it opens the message manager, otherwise it
  // loads further entries into the list.
  if (entry.m_nType == kRecentMoreRow) {
    if (action != kOpen) return false;
    if (fromSelection)
      Windows().OpenMessageManager();
    else
      m_list.LoadMore();
    return true;
  }
  if (action == kRemove) {
    // The entry is not read after Remove, since the removal can free the record it refers to. The
    // list is rebuilt only if Remove succeeded.
    if (!m_list.Remove(entry)) return false;
    m_list.Build();
    return true;
  }
  if (entry.m_nType >= 0 && entry.m_nType <= 2) return ActOnConversation(action, entry);
  if (entry.m_nType >= 3 && entry.m_nType <= 5) {
    if (action != kOpen) return false;
    // Types 3, 4 and 5 become list indexes 0, 1 and 2.
    Windows().OpenMessageList(entry.m_nType - 3);
    if (entry.m_nType == 5 && m_chatWindows != nullptr)
      m_chatWindows->RemoveUnreadSessionKey(QStringLiteral("好友验证消息"), true, true, true,
                                            false);
    return true;
  }
  // The range test leans on the numeric order of the action constants: every action from kOpen to
  // kProfile opens the check list here.
  if (IsGroupVerifyKind(entry.m_nType) && action >= kOpen && action <= kProfile) {
    LogError(__FILE__, __LINE__, u"opengroupchecklist dbclick\r\n");
    if (m_chatWindows != nullptr)
      m_chatWindows->RemoveUnreadSessionKey(QStringLiteral("群验证消息"), false, false, true,
                                            false);
    Windows().OpenGroupCheckList();
    return true;
  }
  return false;
}

bool CRecentActions::ActOnConversation(int action, const RecentChatRecord& entry) {
  // Opening and sending a file share one path below; this flag tells the chat window which of them
  // was asked for.
  const bool file = action == kSendFile;
  switch (entry.m_nType) {
    case 0:
      switch (action) {
        case kOpen:
        case kSendFile:
          if (m_chatWindows == nullptr) return false;
          m_chatWindows->OpenChatWindow(entry.m_nFromId, file);
          return true;
        case kMail:
          Windows().MailToContacts({entry.m_nFromId});
          return true;
        case kHistory:
          Windows().OpenHistory(entry.m_nFromId, false);
          return true;
        case kProfile:
          Windows().ShowContactCard(entry.m_nFromId);
          return true;
        default:
          return false;
      }
    case 1: {
      const std::vector<std::int32_t> members = MultiPersonMembers(entry);
      switch (action) {
        case kOpen:
        case kSendFile:
          if (m_chatWindows == nullptr) return false;
          m_chatWindows->OpenGroupChat(entry.m_nCreateId, entry.m_nChatId, members, file);
          return true;
        case kBroadcast:
          BroadcastToMembers(
              GetRecentGroupMembers(UserFolders::MainDbPath(), entry.m_nCreateId, entry.m_nChatId));
          return true;
        case kMail:
          if (members.empty()) return false;
          Windows().MailToContacts(members);
          return true;
        case kHistory: {
          const std::int32_t logId = MultiLogId(entry.m_nCreateId, entry.m_nChatId);
          if (logId == 0) return false;
          Windows().OpenHistory(logId, true);
          return true;
        }
        default:
          return false;
      }
    }
    default: {  // 2, a public group
      // History is handled before the group lookup, so it works even for a group that
      // GetPublicGroupBySid does not find.
      if (action == kHistory) {
        const std::int32_t logId = GetMultiLogIdByChatId(entry.m_nChatId);
        if (logId == 0) {
          m_dialogs.Tell(QStringLiteral("该群没有聊天记录！"), QStringLiteral("提示"));
          return false;
        }
        Windows().OpenHistory(logId, true);
        return true;
      }
      PublicGroupInfo group;
      // The order counts: the lookup fills group, so its sid can be compared only after that has
      // succeeded.
      if (m_publicGroups == nullptr || !GetPublicGroupBySid(entry.m_nChatId, group) ||
          group.sid < CPublicGroupList::kFirstGroupNumber) {
        return false;
      }
      switch (action) {
        case kOpen:
        case kSendFile:
          if (m_chatWindows == nullptr) return false;
          // A public group is opened with create id 0, where the multi-person chat above passes
          // the create id of its entry.
          m_chatWindows->OpenGroupChat(0, entry.m_nChatId, SplitIds(group.member), file);
          return true;
        case kBroadcast:
          BroadcastToMembers(group.member);
          return true;
        case kMail:
          if (SplitIds(group.member).empty()) return false;
          Windows().MailToContacts(SplitIds(group.member));
          return true;
        default:
          return false;
      }
    }
  }
}
