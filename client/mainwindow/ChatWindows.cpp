#include "ChatWindows.h"

#include <QString>

#include <algorithm>
#include <chrono>

#include "BroadcastWindowCalls.h"
#include "ContactDirectory.h"
#include "ContactStatements.h"
#include "GroupWindowCalls.h"
#include "Log.h"
#include "MessageBoxEntryCalls.h"
#include "PendingNotices.h"
#include "PostQueue.h"
#include "PublicGroupInfo.h"

namespace {

ContactInfo FindContact(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, false);
  return info;
}

bool IsOfflineVisitor(const ContactInfo& info) {
  return info.m_bIsVisitor != 0 && info.m_nState == 0;
}

// The tick count of the session key: milliseconds of a steady clock, cut to 32 bits.
std::int32_t TickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms.count()));
}

}  // namespace

ChatWindows::ChatWindows(PendingNotices& pending, std::function<std::int32_t()> ownId,
                         std::function<std::int64_t()> chatTime)
    : m_pending(pending),
      m_ownId(std::move(ownId)),
      m_chatTime(std::move(chatTime)),
      m_random(std::random_device{}()) {}

QString ChatWindows::MakeSessionKey() {
  const auto random = static_cast<std::int32_t>(m_random() % 32768);
  return QStringLiteral("%1_%2_%3").arg(m_ownId()).arg(TickCount()).arg(random);
}

QString ChatWindows::Register(std::int32_t kind, HWND window) {
  QString key = MakeSessionKey();
  // Two windows registered within one millisecond could draw the same number.
  while (std::any_of(m_entries.begin(), m_entries.end(),
                     [&](const ChatWindowEntry& entry) { return entry.key == key; })) {
    key = MakeSessionKey();
  }
  ChatDlgCalls::Current().SetSessionKey(window, key);
  m_entries.push_back(ChatWindowEntry{kind, key, window});
  IndexEntry(m_entries.size() - 1);
  return key;
}

void ChatWindows::IndexEntry(std::size_t position) {
  const ChatWindowEntry& entry = m_entries[position];
  if (entry.kind != 0) return;
  const auto facts = ChatDlgCalls::Current().DescribeChatDlg(entry.window);
  if (!facts) return;
  if (!facts->multiPerson && facts->groupSid == 0)
    m_index[{Family::Single, facts->peerId, 0}].push_back(position);
  if (facts->multiPerson)
    m_index[{Family::Group, facts->creatorId, facts->chatId}].push_back(position);
  if (facts->groupSid != 0) m_index[{Family::PublicGroup, facts->groupSid, 0}].push_back(position);
}

void ChatWindows::RebuildIndex() {
  m_index.clear();
  for (std::size_t position = 0; position < m_entries.size(); ++position)
    IndexEntry(position);
}

const ChatWindowEntry* ChatWindows::FindWindow(
    const IndexKey& key, const std::function<bool(const ChatDlgFacts&)>& matches) const {
  const auto listed = m_index.find(key);
  if (listed == m_index.end()) return nullptr;
  for (const std::size_t position : listed->second) {
    const ChatWindowEntry& entry = m_entries[position];
    const auto facts = ChatDlgCalls::Current().DescribeChatDlg(entry.window);
    if (facts && matches(*facts)) return &entry;
  }
  return nullptr;
}

const ChatWindowEntry* ChatWindows::FindSingleChatWindow(std::int32_t peerId) const {
  return FindWindow({Family::Single, peerId, 0}, [peerId](const ChatDlgFacts& facts) {
    return !facts.multiPerson && facts.groupSid == 0 && facts.peerId == peerId;
  });
}

const ChatWindowEntry* ChatWindows::FindGroupChatWindow(std::int32_t creatorId,
                                                        std::int32_t chatId) const {
  return FindWindow(
      {Family::Group, creatorId, chatId}, [creatorId, chatId](const ChatDlgFacts& facts) {
        return facts.multiPerson && facts.creatorId == creatorId && facts.chatId == chatId;
      });
}

const ChatWindowEntry* ChatWindows::FindPublicGroupWindow(std::uint32_t sid) const {
  if (sid == 0) return nullptr;
  return FindWindow({Family::PublicGroup, sid, 0},
                    [sid](const ChatDlgFacts& facts) { return facts.groupSid == sid; });
}

ChatDlgSetup ChatWindows::SingleSetup(const ContactInfo& contact) const {
  ChatDlgSetup setup;
  setup.peerId = contact.m_nId;
  setup.isVisitor = contact.m_bIsVisitor != 0;
  setup.ownId = m_ownId();
  return setup;
}

void ChatWindows::OpenChatWindow(std::int32_t contactId, bool chooseFiles) {
  const ContactInfo contact = FindContact(contactId);
  if (contact.m_nId == -1 || IsOfflineVisitor(contact)) return;
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  if (const ChatWindowEntry* open = FindSingleChatWindow(contactId)) {
    BringForward(*open, chooseFiles);
    return;
  }
  const HWND window = chat.CreateChatDlg(SingleSetup(contact));
  if (window == HWND{}) return;
  if (!chooseFiles) chat.FocusInputSoon(window);
  Register(0, window);
  if (chooseFiles) chat.ChooseAndSendFiles(window);
}

HWND ChatWindows::StartMultiChat(bool chooseFiles, const std::vector<std::int32_t>& ids) {
  if (ids.size() > kMaxMultiChatIds) {
    PostToWindow(GetMainWindowHandle(), kMsgShowText, kNoticeShowText,
                 std::make_unique<QString>(QStringLiteral("多人会话最多支持200人！")));
    return HWND{};
  }
  std::vector<std::int32_t> known;
  for (std::int32_t id : ids) {
    if (FindContact(id).m_nId != -1) known.push_back(id);
  }
  if (known.empty()) return HWND{};
  ChatDlgSetup setup;
  setup.multiPerson = true;
  setup.chatId = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_chatTime()));
  setup.ownId = setup.creatorId = m_ownId();
  setup.members = {setup.ownId, setup.chatId};
  for (std::int32_t id : known) {
    if (id != setup.ownId) setup.members.push_back(id);
  }
  return OpenNewGroupWindow(setup, chooseFiles);
}

void ChatWindows::BringForward(const ChatWindowEntry& entry, bool chooseFiles) {
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  const HWND window = entry.window;
  RemoveUnreadSessionKey(entry.key, true, true, true, false);
  chat.ShowAndActivate(window);
  chat.BringToForeground(window);
  if (chooseFiles) chat.ChooseAndSendFiles(window);
}

HWND ChatWindows::OpenNewGroupWindow(const ChatDlgSetup& setup, bool chooseFiles) {
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  const HWND window = chat.CreateChatDlg(setup);
  if (window == HWND{}) return HWND{};
  if (!chooseFiles) chat.FocusInputSoon(window);
  chat.BringToForeground(window);
  Register(0, window);
  if (chooseFiles) chat.ChooseAndSendFiles(window);
  return window;
}

void ChatWindows::OpenPublicGroupWindow(const PublicGroupInfo& group, bool chooseFiles) {
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  if (const ChatWindowEntry* open = FindPublicGroupWindow(group.sid)) {
    const HWND window = open->window;
    RemoveUnreadSessionKey(open->key, true, true, true, false);
    chat.ShowAndActivate(window);
    chat.BringToForeground(window);
    if (chooseFiles) chat.ChooseAndSendFiles(window);
    return;
  }
  const HWND window = GroupWindowCalls::Current().CreateGroupChatDlg(group);
  if (window == HWND{}) return;
  chat.BringToForeground(window);
  Register(0, window);
  if (chooseFiles) chat.ChooseAndSendFiles(window);
}

HWND ChatWindows::OpenGroupChat(std::int32_t creatorId, std::int32_t chatId,
                                const std::vector<std::int32_t>& members, bool chooseFiles) {
  // A public group's window is made from the group's stored record (its owner,
  // administrators and members), as the group's own opening does.
  if (creatorId == 0) {
    PublicGroupInfo group;
    if (!GetPublicGroupBySid(chatId, group)) {
      LogError(__FILE__, __LINE__, u"no stored public group %d to open\r\n", chatId);
      return HWND{};
    }
    OpenPublicGroupWindow(group, chooseFiles);
    const ChatWindowEntry* open = FindPublicGroupWindow(group.sid);
    return open ? open->window : HWND{};
  }
  if (const ChatWindowEntry* open = FindGroupChatWindow(creatorId, chatId)) {
    const HWND window = open->window;
    BringForward(*open, chooseFiles);
    return window;
  }
  ChatDlgSetup setup;
  setup.multiPerson = true;
  setup.creatorId = creatorId;
  setup.chatId = chatId;
  setup.ownId = m_ownId();
  setup.members = {creatorId, chatId};
  for (std::int32_t id : members) {
    if (id != setup.ownId) setup.members.push_back(id);
  }
  return OpenNewGroupWindow(setup, chooseFiles);
}

bool ChatWindows::OpenContactChat(const ContactInfo& contact) {
  const QStringList unread = m_pending.UnreadKeys(contact.m_nId);
  const bool onlyOne = unread.size() == 1;
  QString key;
  if (!unread.isEmpty()) {
    key = unread.front();
  } else if (const ChatWindowEntry* open = FindSingleChatWindow(contact.m_nId)) {
    key = open->key;
  }
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  if (key.isEmpty()) {
    const HWND window = chat.CreateChatDlg(SingleSetup(contact));
    if (window == HWND{}) return onlyOne;
    chat.BringToForeground(window);
    chat.FocusInputSoon(window);
    Register(0, window);
    return onlyOne;
  }
  // Copies: opening a window must not see the list change under it.
  const std::vector<ChatWindowEntry> entries = m_entries;
  for (const ChatWindowEntry& entry : entries) {
    if (entry.key != key) continue;
    // A listed window that is gone ends the opening; its key stays unread.
    if (entry.window == HWND{}) return onlyOne;
    if (entry.kind == 0 && !chat.DescribeChatDlg(entry.window)) return onlyOne;
    if (entry.kind == 0) {
      chat.ShowAndActivate(entry.window);
      chat.BringToForeground(entry.window);
      chat.FocusInputSoon(entry.window);
    } else if (entry.kind == 1) {
      BroadcastWindowCalls::Current().OpenWindow(entry.window);
      const auto& notices = m_pending.Notices();
      const auto notice = std::find_if(notices.begin(), notices.end(),
                                       [&](const PendingNotice& n) { return n.key == key; });
      if (notice != notices.end()) {
        MessageBoxEntryCalls::Current().RemoveEntry(notice->senderId, notice->time);
      }
    }
  }
  RemoveUnreadSessionKey(key, true, true, true, false);
  return onlyOne;
}

OpenWindowKind ChatWindows::ActivateWindowOf(const QString& key) {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const ChatWindowEntry& entry) { return entry.key == key; });
  if (found == m_entries.end() || found->window == HWND{}) return OpenWindowKind::None;
  const HWND window = found->window;
  if (found->kind == 1) {
    BroadcastWindowCalls::Current().OpenWindow(window);
    return OpenWindowKind::Broadcast;
  }
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  chat.ShowAndActivate(window);
  chat.FocusInputSoon(window);
  chat.BringToForeground(window);
  return OpenWindowKind::Chat;
}

void ChatWindows::RemoveUnreadSessionKey(const QString& key, bool fromContacts, bool fromSessions,
                                         bool fromNotices, bool fromWindows) {
  if (fromContacts) m_pending.RemoveUnreadKey(key);
  if (fromSessions) m_unreadSessions.removeOne(key);
  if (fromNotices) m_pending.RemoveFirstWithKey(key);
  if (fromWindows) {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const ChatWindowEntry& entry) { return entry.key == key; });
    if (found != m_entries.end()) {
      m_entries.erase(found);
      RebuildIndex();
    }
  }
}

// ----- Received messages -----

bool ChatWindows::IsShown(HWND window) {
  const auto facts = ChatDlgCalls::Current().DescribeChatDlg(window);
  return facts && facts->initialised;
}

void ChatWindows::UpdatePeerState(std::int32_t contactId) {
  if (FindContact(contactId).m_nId == -1) return;
  const ChatWindowEntry* open = FindSingleChatWindow(contactId);
  if (!open || !IsShown(open->window)) return;
  const bool isFriend = IsFriend(static_cast<std::uint32_t>(contactId), 1);
  ChatDlgCalls::Current().SetStrangerState(open->window, isFriend ? 0 : 1);
}

std::optional<ChatWindows::IncomingWindow> ChatWindows::FindSingleChatWindowForIncoming(
    std::int32_t peerId, std::int64_t time, std::int32_t avatarIndex, const IncomingRules& rules) {
  const ChatWindowEntry* entry = FindSingleChatWindow(peerId);
  if (!entry) return std::nullopt;
  IncomingWindow found{entry->window, entry->key};
  const bool inFront = IsShown(found.window) && ChatDlgCalls::Current().IsForeground(found.window);
  if (!inFront && !rules.messageBoxOpen)
    m_pending.QueueSingleChatNotice(peerId, time, found.key, avatarIndex);
  return found;
}

std::optional<ChatWindows::IncomingWindow> ChatWindows::FindGroupChatWindowForIncoming(
    std::int32_t conversationId, std::int64_t time, std::int32_t creatorId, std::int32_t chatId,
    std::int32_t avatarIndex, const IncomingRules& rules) {
  const ChatWindowEntry* entry = creatorId == 0
                                     ? FindPublicGroupWindow(static_cast<std::uint32_t>(chatId))
                                     : FindGroupChatWindow(creatorId, chatId);
  if (!entry) return std::nullopt;
  IncomingWindow found{entry->window, entry->key};
  if (!IsShown(found.window) && !rules.messageBoxOpen)
    m_pending.QueueGroupChatNotice(conversationId, time, found.key, creatorId, chatId, avatarIndex);
  return found;
}

std::optional<ChatWindows::IncomingWindow> ChatWindows::CreateSingleChatWindow(
    int chatType, std::int32_t peerId, std::int32_t avatarIndex, std::int64_t time,
    bool alreadyRead, const IncomingRules& rules) {
  ChatDlgSetup setup;
  setup.peerId = peerId;
  setup.ownId = m_ownId();
  setup.isVisitor = chatType == 11 || chatType == 12 || FindContact(peerId).m_bIsVisitor != 0;
  setup.hidden = true;
  const HWND window = ChatDlgCalls::Current().CreateChatDlg(setup);
  if (window == HWND{}) return std::nullopt;
  IncomingWindow made{window, Register(0, window)};
  if (!rules.pop) {
    m_unreadSessions.append(made.key);
    if (!rules.messageBoxOpen && !alreadyRead)
      m_pending.QueueSingleChatNotice(peerId, time, made.key, avatarIndex);
  }
  return made;
}

std::optional<ChatWindows::IncomingWindow> ChatWindows::CreateGroupChatWindow(
    std::int32_t conversationId, std::int32_t avatarIndex, std::int64_t time,
    const std::vector<std::int32_t>& memberIds, bool alreadyRead, const IncomingRules& rules) {
  if (memberIds.size() < 2) return std::nullopt;
  ChatDlgSetup setup;
  setup.multiPerson = true;
  setup.ownId = m_ownId();
  setup.creatorId = memberIds[0];
  setup.chatId = memberIds[1];
  setup.members = {memberIds[0], memberIds[1]};
  for (std::size_t i = 2; i < memberIds.size(); ++i) {
    if (memberIds[i] != setup.ownId) setup.members.push_back(memberIds[i]);
  }
  setup.hidden = true;
  const HWND window = ChatDlgCalls::Current().CreateChatDlg(setup);
  if (window == HWND{}) return std::nullopt;
  IncomingWindow made{window, Register(0, window)};
  if (!rules.pop) {
    m_unreadSessions.append(made.key);
    if (!rules.messageBoxOpen && !alreadyRead)
      m_pending.QueueGroupChatNotice(conversationId, time, made.key, setup.creatorId, setup.chatId,
                                     avatarIndex);
  }
  return made;
}

void ChatWindows::PresentChatWindow(const IncomingWindow& window, bool muted,
                                    const IncomingRules& rules) {
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  if (IsShown(window.window)) {
    if (!chat.IsForeground(window.window)) chat.FlashForMessage(window.window);
    return;
  }
  if (!rules.pop) {
    if (!m_pending.Notices().empty() && m_flashTray) m_flashTray();
    return;
  }
  if (muted) return;
  RemoveUnreadSessionKey(window.key, true, true, true, false);
  chat.ShowAndActivate(window.window);
  chat.FocusInputSoon(window.window);
  chat.FlashForMessage(window.window);
}
