#pragma once
// The notices of conversations that received messages while their chat window was not in
// front: one notice per conversation, newest first, with a count of the messages that came
// meanwhile, and per contact or conversation id the session keys of its unread conversations.
// Muted conversations (the do-not-notify lists) get neither a new notice nor an unread key,
// though the count of a notice that is already there still rises. UI thread.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "PendingNotice.h"

class PendingNotices {
 public:
  // Makes a notice with count 1 at the front of the list; the title is taken when not empty;
  // kind 2 also keeps the chat id and the creator id.
  void AddPendingNotice(std::int32_t kind, std::int32_t id, std::int32_t avatarIndex,
                        std::int64_t time, const QString& key, std::int32_t chatId,
                        std::int32_t creatorId, const QString& title);
  // A message from the peer arrived in the conversation of the key. An avatar index of -1
  // becomes the peer's own. An empty key changes nothing.
  void QueueSingleChatNotice(std::int32_t peerId, std::int64_t time, const QString& key,
                             std::int32_t avatarIndex);
  // A message arrived in the group or multi-person conversation (creatorId, chatId) shown for
  // the conversation id. Only a public group (creator 0) can be muted.
  void QueueGroupChatNotice(std::int32_t conversationId, std::int64_t time, const QString& key,
                            std::int32_t creatorId, std::int32_t chatId, std::int32_t avatarIndex);

  // Puts the notice at the front of the list.
  void PushFront(PendingNotice notice);
  // Called when a notice becomes pending or rises to the front with a new message (the main
  // window's timers and the shown pane's flashing that follow the notices wake); first tells
  // that the list was empty before.
  void SetOnNewNotice(std::function<void(bool first)> onNew) { m_onNew = std::move(onNew); }
  // Removes the first notice that matches and gives it back; none when no notice matches.
  std::optional<PendingNotice> TakeFirst(const std::function<bool(const PendingNotice&)>& matches);
  // Every notice that matches takes the count.
  void SetCounts(const std::function<bool(const PendingNotice&)>& matches, std::int32_t count);
  // Every notice that matches loses one from its count; a count that reaches 0 stays 0.
  void LowerCounts(const std::function<bool(const PendingNotice&)>& matches);
  // Removes every notice that matches.
  void RemoveAll(const std::function<bool(const PendingNotice&)>& matches);

  // Removes the first notice with this session key; false when there is none.
  bool RemoveFirstWithKey(const QString& key);
  // Removes the first occurrence of the key from every id's unread list.
  void RemoveUnreadKey(const QString& key);

  const std::deque<PendingNotice>& Notices() const { return m_notices; }
  // The session keys of an id's unread conversations (empty when none).
  QStringList UnreadKeys(std::int32_t id) const;
  // Whether any conversation has unread messages.
  bool HasUnreadKeys() const;

 private:
  struct Match {
    std::int32_t kind;
    std::int32_t senderId;           // kind 1
    std::int32_t creatorId, chatId;  // kind 2
  };
  // Moves the matching notice to the front with its count raised; false when there is none.
  bool RaiseExisting(const Match& match);
  void AddUnreadKey(std::int32_t id, const QString& key);

  std::deque<PendingNotice> m_notices;
  std::function<void(bool first)> m_onNew;
  std::map<std::int32_t, QStringList> m_unread;
};
