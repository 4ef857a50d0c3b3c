#pragma once
// The main window's list of open conversation windows (one-to-one, multi-person and broadcast),
// in the order they were registered, and the operations that find the window of a
// conversation, make it when it is missing, bring it forward and clear the conversation's
// unread marks. A window registered here stays listed for the rest of the run; the chat
// windows themselves are reached through ChatDlgCalls. The window of a conversation is found
// by its key (the peer, the creator and chat id, the group's number), not by asking every
// listed window: a window's conversation is fixed when it is made. UI thread.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "ChatDlgCalls.h"
#include "ChatWindowEntry.h"
#include "ContactInfo.h"
#include "Msg.h"
#include "TrayIconMainWindowCalls.h"
#include "WinTypes.h"

struct PublicGroupInfo;

class PendingNotices;

// The text a multi-person conversation with too many members is refused with, posted to the
// main window as the server notice with this sub-code.
inline constexpr UINT kMsgShowTextNotice = WM_USER + 2071;
inline constexpr Msg<QString> kMsgShowText{kMsgShowTextNotice};
inline constexpr WPARAM kNoticeShowText = 20;

class ChatWindows {
 public:
  // The most contacts a new multi-person conversation may be started with.
  static constexpr std::size_t kMaxMultiChatIds = 199;

  // pending holds the notices and the per-contact unread keys; it outlives this list. ownId
  // gives the signed-in user's id; chatTime the current time in seconds (the chat id of a new
  // multi-person conversation).
  ChatWindows(PendingNotices& pending, std::function<std::int32_t()> ownId,
              std::function<std::int64_t()> chatTime);

  // Opens the one-to-one conversation with a known contact, or brings its window forward; with
  // chooseFiles the window's file chooser opens at once. An offline visitor or an unknown id
  // opens nothing.
  void OpenChatWindow(std::int32_t contactId, bool chooseFiles);
  // Starts a new multi-person conversation with the known ones of the ids; the window, or the
  // null handle (more than 199 ids: the refusal text is posted to the main window).
  HWND StartMultiChat(bool chooseFiles, const std::vector<std::int32_t>& ids);
  // Opens the conversation of a multi-person conversation (creator, number) with the members
  // or of a public group (creator 0, the group number; the group's stored record gives its
  // people), or brings its window forward; with
  // chooseFiles the window's file chooser opens at once. The window, or the null handle.
  HWND OpenGroupChat(std::int32_t creatorId, std::int32_t chatId,
                     const std::vector<std::int32_t>& members, bool chooseFiles);
  // Opens the chat window of the public group, or brings its open window forward; with
  // chooseFiles its file chooser opens.
  void OpenPublicGroupWindow(const PublicGroupInfo& group, bool chooseFiles);
  // A double click on a contact: activates the conversations that hold the contact's first
  // unread key (or its open window), else opens a new window. True when exactly one unread
  // conversation of the contact was waiting.
  bool OpenContactChat(const ContactInfo& contact);
  // Removes the key from the per-contact unread lists, the unread-session list, the pending
  // notices and the list of open windows, as the four flags say (first occurrence each).
  void RemoveUnreadSessionKey(const QString& key, bool fromContacts, bool fromSessions,
                              bool fromNotices, bool fromWindows);

  // The first listed window under the session key comes forward: a chat window is shown and
  // activated with its input box focused, a broadcast window is opened. None when the first
  // entry with the key has no window, or there is no such entry.
  OpenWindowKind ActivateWindowOf(const QString& key);

  // The live one-to-one window of a peer, or null.
  const ChatWindowEntry* FindSingleChatWindow(std::int32_t peerId) const;
  // The live multi-person window of (creatorId, chatId), or null.
  const ChatWindowEntry* FindGroupChatWindow(std::int32_t creatorId, std::int32_t chatId) const;
  // The live window of the public group with this server id, or null.
  const ChatWindowEntry* FindPublicGroupWindow(std::uint32_t sid) const;
  // Registers a window made elsewhere under a new session key, which the window gets a copy
  // of; returns the key.
  QString Register(std::int32_t kind, HWND window);

  // Received messages. A window found or made for one, with its session key; how the user
  // wants them presented ([BaseSetup] pop) and whether the message box window is open.
  struct IncomingWindow {
    HWND window{};
    QString key;
  };
  struct IncomingRules {
    bool pop = false;
    bool messageBoxOpen = false;
  };
  // The open one-to-one window of the peer, or nothing. A window not in front first queues the
  // peer's unread notice and key (unless the message box window is open; a muted peer gets
  // none). An avatar index of -1 is the peer's own.
  std::optional<IncomingWindow> FindSingleChatWindowForIncoming(std::int32_t peerId,
                                                                std::int64_t time,
                                                                std::int32_t avatarIndex,
                                                                const IncomingRules& rules);
  // The same for the multi-person conversation (creatorId, chatId) or the public group
  // (creator 0, the group's server id), its notice shown for conversationId.
  std::optional<IncomingWindow> FindGroupChatWindowForIncoming(
      std::int32_t conversationId, std::int64_t time, std::int32_t creatorId, std::int32_t chatId,
      std::int32_t avatarIndex, const IncomingRules& rules);
  // Makes the peer's one-to-one window without showing it and lists it; nothing when it cannot
  // be made. Without pop its key joins the unread sessions and, unless the message box window
  // is open, the peer is muted or the message was already read, the peer's unread key and
  // notice. Chat types 11 and 12 make a visitor conversation.
  std::optional<IncomingWindow> CreateSingleChatWindow(int chatType, std::int32_t peerId,
                                                       std::int32_t avatarIndex, std::int64_t time,
                                                       bool alreadyRead,
                                                       const IncomingRules& rules);
  // Makes the window of the multi-person conversation with the member list (creator, chat
  // id, members) without showing it, as CreateSingleChatWindow does, with a group notice.
  std::optional<IncomingWindow> CreateGroupChatWindow(std::int32_t conversationId,
                                                      std::int32_t avatarIndex, std::int64_t time,
                                                      const std::vector<std::int32_t>& memberIds,
                                                      bool alreadyRead, const IncomingRules& rules);
  // A shown window not in front asks for attention; a hidden one pops up (its unread marks
  // cleared) when pop is on and the conversation is not muted, and otherwise, while notices are
  // pending, makes the tray flash.
  void PresentChatWindow(const IncomingWindow& window, bool muted, const IncomingRules& rules);
  // What makes the main window's tray flash while notices are pending (its tray-flashing flag).
  void SetTrayFlashing(std::function<void()> flash) { m_flashTray = std::move(flash); }
  // The window was made on screen (it counts as shown from then on).
  static bool IsShown(HWND window);
  // The friends of the contact changed: the contact's shown one-to-one window offers to add
  // the contact as a friend, or no longer does, by whether the contact is a friend now. An
  // unknown contact, or one without such a window, changes nothing.
  void UpdatePeerState(std::int32_t contactId);

  const std::vector<ChatWindowEntry>& Entries() const { return m_entries; }
  // Session keys of windows that hold unread messages.
  QStringList& UnreadSessions() { return m_unreadSessions; }

 private:
  // What a conversation window is looked up by: one-to-one (the peer), multi-person (creator
  // and chat id) or public group (its number).
  enum class Family { Single, Group, PublicGroup };
  using IndexKey = std::tuple<Family, std::int64_t, std::int64_t>;
  // The first live conversation window under the key whose facts still match.
  const ChatWindowEntry* FindWindow(const IndexKey& key,
                                    const std::function<bool(const ChatDlgFacts&)>& matches) const;
  // Lists the entry at the position under the keys of its window's conversation.
  void IndexEntry(std::size_t position);
  void RebuildIndex();
  QString MakeSessionKey();
  // Brings a listed window forward (its unread marks cleared), with the file chooser.
  void BringForward(const ChatWindowEntry& entry, bool chooseFiles);
  // Makes the window of a multi-person or group conversation and registers it; the window or
  // the null handle.
  HWND OpenNewGroupWindow(const ChatDlgSetup& setup, bool chooseFiles);
  // The setup of a one-to-one window with the contact.
  ChatDlgSetup SingleSetup(const ContactInfo& contact) const;

  PendingNotices& m_pending;
  std::function<std::int32_t()> m_ownId;
  std::function<std::int64_t()> m_chatTime;
  std::function<void()> m_flashTray;
  std::vector<ChatWindowEntry> m_entries;
  // The positions in m_entries of the conversation windows under each key, in list order.
  std::map<IndexKey, std::vector<std::size_t>> m_index;
  QStringList m_unreadSessions;
  std::minstd_rand m_random;
};
