/*
 * Turns tip calls into plain lists that a test can inspect after the code it exercises has run.
 * Bubbles and file offers stay structured, while the other calls are flattened to one string each.
 * Each list is in call order, but the order between different lists is not kept.
 */
#pragma once
// The tips of tests: registered for their lifetime, they keep every message bubble, file offer
// and invitation asked for, and the invitations hidden.

#include <vector>

#include "TipsCalls.h"

class RecordingTips final : public TipsCalls {
 public:
  RecordingTips() { TipsCalls::Register(this); }
  // Registers null instead of restoring an earlier instance, so the lifetimes of two instances
  // must not overlap.
  ~RecordingTips() override { TipsCalls::Register(nullptr); }
  // A copy's destructor would register null while the original is still in use.
  RecordingTips(const RecordingTips&) = delete;
  RecordingTips& operator=(const RecordingTips&) = delete;

  void ShowMessageBubble(const BubbleMessage& message) override { bubbles.push_back(message); }
  void ShowNoticeBubble(const QString& title, const QString& text) override {
    notices.push_back(title + QStringLiteral(": ") + text);
  }
  void QueueNewMailEvent(int kind, const QString& text) override {
    mailEvents.push_back(QStringLiteral("%1 %2").arg(kind).arg(text));
  }

  void ShowFileOffer(const QString& key, const FileTipTarget& target,
                     const FileTipOffer& offer) override {
    fileOffers.push_back({key, target, offer});
  }
  // The time is left out of the line: kind 1, sender 1002, key "k" and stamp 5 give "1 1002 k 5".
  void ShowInvitation(int kind, std::int32_t senderId, const QString& key, std::uint64_t stamp,
                      std::int64_t /*time*/) override {
    invitations.push_back(
        QStringLiteral("%1 %2 %3 %4").arg(kind).arg(senderId).arg(key).arg(stamp));
  }
  // Keeps only how many kinds were passed, not which: key "k" with kinds {3, 4} gives "k 2".
  void HideInvitation(const QString& key, std::vector<int> kinds) override {
    hidden.push_back(QStringLiteral("%1 %2").arg(key).arg(kinds.size()));
  }

  struct FileOfferTip {
    QString key;
    FileTipTarget target;
    FileTipOffer offer;
  };
  std::vector<FileOfferTip> fileOffers;
  std::vector<QString> invitations;
  std::vector<QString> hidden;
  std::vector<BubbleMessage> bubbles;
  std::vector<QString> notices;
  std::vector<QString> mailEvents;
};
