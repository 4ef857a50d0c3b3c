#pragma once
// File and folder offers in the message box: while a conversation's chat window is not shown,
// each event of an offer (waiting, not received, received without asking, cancelled, offline
// file waiting or received, switched to offline sending) becomes a file item of its entry with
// the event's text and the event as its state; going offline marks every waiting offer not
// received. Memory only. UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CMessageBoxStore;

class CMessageBoxFileOffers {
 public:
  // The store's host gives the own id and the senders' names; now gives the current time.
  CMessageBoxFileOffers(CMessageBoxStore& store, std::function<std::int32_t()> ownId,
                        std::function<QString(std::int32_t)> displayName,
                        std::function<std::int64_t()> now);

  // An event of the kind (1 to 7) of a one-to-one offer from the sender.
  void AddFileOfferToBox(int kind, const QString& path, std::int64_t size, std::int32_t senderId,
                         std::int32_t fileId, bool folder, std::int64_t offerTime);
  // An event of an offer in the multi-person conversation (creator, chat id) with its members.
  void AddGroupFileOfferToBox(int kind, const QString& path, std::int64_t size,
                              std::int32_t senderId, std::int32_t fileId, std::int32_t creatorId,
                              std::int32_t chatId, bool folder, std::int64_t offerTime,
                              const std::vector<std::int32_t>& memberIds);
  // Going offline: every waiting offer (state 1) is not received, except a multi-person offer
  // whose sender cancelled it.
  void MarkPendingFilesNotReceived();

  // The text of an event; the sender's name (empty for a one-to-one offer) comes first in the
  // multi-person texts. Empty for kinds outside 1 to 7.
  static QString OfferText(int kind, bool folder, bool group, const QString& senderName,
                           std::int64_t time, const QString& fileName, std::int64_t size);
  static QString OfflineText(bool folder, bool group, const QString& senderName, std::int64_t time,
                             const QString& fileName, std::int64_t size);

 private:
  // Items of the file id in state 1 (files only when filesOnly) take the kind's text, the
  // time and the state.
  void ChangeWaiting(int kind, std::int32_t fileId, bool folder, bool filesOnly, bool group,
                     const QString& senderName, std::int64_t now);

  CMessageBoxStore& m_store;
  std::function<std::int32_t()> m_ownId;
  std::function<QString(std::int32_t)> m_displayName;
  std::function<std::int64_t()> m_now;
};
