#pragma once
// The state of one conversation, kept from the first time anything arrives for it, before its
// window exists: kind, identity, member ids, the items waiting for the window and the flags
// the rest of the program reads. The member-id list holds the creator id in entry 0 and the
// chat id in entry 1; the members follow from entry 2, the user not among them. UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "ChatKind.h"
#include "PendingChatItem.h"

class ChatConversation {
 public:
  struct Flags {
    bool created = false;                 // the window exists and was initialised
    bool docked = false;                  // a tab of a tab container
    bool standalone = true;               // the inverse of docked
    bool left = false;                    // the user left the multi-person session
    bool stranger = false;                // the one-to-one peer is not the user's friend
    bool rightPanelShown = true;          // the right-hand panel is expanded
    bool askOnTransfers = true;           // closing asks before stopping running transfers
    bool leaveOnClose = false;            // closing first leaves the multi-person session
    bool noTransferYet = true;            // no transfer item was added yet
    std::int32_t pendingAssistType = -1;  // a remote-assistance request 0..5 waiting
    bool pendingVoice = false;            // a voice request waits for the window
    std::uint64_t assistSessionId = 0;    // the server's id of the remote-assistance request
    std::uint32_t voiceAddress = 0;       // the call's voice address, port and stamp
    std::uint16_t voicePort = 0;
    std::uint64_t callStamp = 0;
    std::int64_t lastReceivedId = 0;      // server id of the last message received
  };

  ChatConversation(ChatKind kind, std::int32_t ownId);

  ChatKind Kind() const { return m_kind; }
  // A one-to-one conversation whose peer turns out to be a visitor becomes a visitor
  // conversation of the visitor's type; other kinds stay what they are.
  void MarkVisitor(std::int32_t visitorType);

  // One-to-one and visitor conversations.
  void SetPeer(std::int32_t peerId) { m_peerId = peerId; }
  // Multi-person sessions and public groups: creator id (0 for a public group), chat id and
  // the members other than the user.
  void SetSession(std::int32_t creatorId, std::int32_t chatId,
                  const std::vector<std::int32_t>& members);
  // Sets the whole member-id list (creator, chat id, members) as the main window keeps it.
  void SetMemberIds(std::vector<std::int32_t> ids) { m_memberIds = std::move(ids); }

  std::int32_t OwnId() const { return m_ownId; }
  std::int32_t PeerId() const { return m_peerId; }
  std::int32_t CreatorId() const { return m_creatorId; }
  std::int32_t ChatId() const { return m_chatId; }
  std::int32_t VisitorType() const { return m_visitorType; }
  const std::vector<std::int32_t>& MemberIds() const { return m_memberIds; }
  // The members from entry 2 of the member-id list on; none for a shorter list.
  std::vector<std::int32_t> Members() const;
  // Whom a chat message of the conversation is addressed to: kind 1 and the peer; kind 2 and
  // the whole member-id list of a multi-person conversation or of a public group (creator 0
  // and the group's server id first), whose members the service takes from the group.
  struct Address {
    std::uint32_t kind = 1;
    std::vector<std::uint32_t> receivers;
  };
  Address MessageAddress() const;

  // Public groups: the group's server id, the number the user sees, master, administrators
  // and name.
  struct Group {
    std::uint32_t id = 0;
    std::uint32_t number = 0;
    std::int32_t localId = 0;  // the group's row in the public-group table
    std::int32_t master = 0;
    std::vector<std::int32_t> admins;
    QString name;
  };
  Group& GroupFields() { return m_group; }
  const Group& GroupFields() const { return m_group; }

  const QString& SessionKey() const { return m_sessionKey; }
  void SetSessionKey(const QString& key) { m_sessionKey = key; }
  // The session's row in the multi-person chat log; -1 until looked up.
  std::int32_t MultiLogId() const { return m_multiLogId; }
  void SetMultiLogId(std::int32_t id) { m_multiLogId = id; }

  Flags& State() { return m_flags; }
  const Flags& State() const { return m_flags; }

  // Keeps an item for the window that does not exist yet.
  void QueueOfflineMessage(const PendingChatItem& item) { m_pendingItems.push_back(item); }
  const std::vector<PendingChatItem>& PendingItems() const { return m_pendingItems; }
  void ReplacePendingItems(std::vector<PendingChatItem> items) { m_pendingItems = std::move(items); }
  // The items the window shows when it is created: all kept items, in order, the first time;
  // nothing afterwards. The items stay kept.
  std::vector<PendingChatItem> ItemsToReplay();
  // The pending items were handed out for the replay.
  bool Replayed() const { return m_replayed; }

 private:
  ChatKind m_kind;
  std::int32_t m_ownId;
  std::int32_t m_peerId = 0;
  std::int32_t m_creatorId = 0;
  std::int32_t m_chatId = 0;
  std::int32_t m_visitorType = 0;
  std::vector<std::int32_t> m_memberIds;
  Group m_group;
  QString m_sessionKey;
  std::int32_t m_multiLogId = -1;
  Flags m_flags;
  std::vector<PendingChatItem> m_pendingItems;
  bool m_replayed = false;
};
