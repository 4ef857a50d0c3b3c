#pragma once
// What the main window asks of the tips above it: the new-mail tip's window, the show of
// new features, the skin chooser, the account-binding guide, the tray bubble of system
// messages, OA messages and short notices, and the application centre's timed tips. The tips
// register their implementation when they exist (UpwardCalls.h). UI thread.

#include <QPoint>
#include <QString>

#include <cstdint>
#include <vector>

#include "CallRecorder.h"
#include "UpwardCalls.h"

class QWidget;

// A system or OA message for the tray bubble.
struct BubbleMessage {
  enum class Kind { System = 1, Oa = 4 };
  Kind kind = Kind::System;
  std::uint32_t displayValue = 0;  // how long and how the bubble shows it
  QString title;                   // "系统消息" or "来自OA系统消息"
  QString subject;                 // the system header's text, or the OA subject
  std::uint32_t time = 0;
  QString text;
  // OA messages: the OA system's name, the sender's mail address and name.
  QString oaName;
  QString mailAddress;
  QString senderName;
  // Read on another terminal: a system message's bubble shows it as read; an OA message is
  // only kept, not shown.
  bool alreadyRead = false;
};

// The conversation that the incoming-file and invitation pop-up opens when the user answers
// there: kind 1 one-to-one (creator and chat id -1), 2 multi-person or group.
struct FileTipTarget {
  int kind = 1;
  std::int32_t senderId = 0;
  std::int32_t creatorId = -1;
  std::int32_t chatId = -1;
};

// An offer as that pop-up shows it.
struct FileTipOffer {
  std::uint32_t fileId = 0;
  QString path;  // the target the file or folder would be received as
  std::int64_t size = 0;
  std::uint32_t senderId = 0;
  std::uint32_t receiverId = 0;
  bool offline = false;
  bool folder = false;
};

class TipsCalls : public UpwardCalls<TipsCalls> {
 public:
  // Creates the new-mail tip's window (the desktop its parent).
  virtual void CreateNewMailTip() {}
  // Prepares the show of new features; its window follows from the main window's timer.
  virtual void PrepareNewFeatureShow() {}
  // Opens a new skin chooser with its top-left corner at the screen point, in front of the
  // main window; returns its window (null when none was opened).
  virtual QWidget* OpenSkinChooser(QPoint /*topLeft*/) { return nullptr; }
  // Shows the guide that reminds the user to bind the account (modeless, on the desktop).
  virtual void ShowBindAccountGuide() {}
  // Shows the message in the tray bubble (an OA message is also kept in the OA log).
  virtual void ShowMessageBubble(const BubbleMessage& /*message*/) {}
  // A short notice in the tray bubble over the main window.
  virtual void ShowNoticeBubble(const QString& /*title*/, const QString& /*text*/) {}
  // The timed tip of the application centre (type 0 new votes, 1 the bulletin board).
  virtual void ShowAppTip(int /*type*/, const QString& /*text*/) {}
  // Queues one event of the new-mail tip: kind 8 or 9 (the two forms of the mail notice) with
  // its text.
  virtual void QueueNewMailEvent(int /*kind*/, const QString& /*text*/) {}
  // The incoming-file and invitation pop-up, placed at the bottom right of the work area. An
  // offer of the conversation under the session key:
  virtual void ShowFileOffer(const QString& sessionKey, const FileTipTarget& /*target*/,
                             const FileTipOffer& offer) {
    CallRecorder::Record(u"incoming tip", QStringLiteral("show an offer for %1").arg(sessionKey),
                         offer.path);
  }
  // An invitation of the sender (kind 1 a voice call, 2 a voice meeting, 5 a request for
  // remote assistance, 6 an offer of it), keeping the call stamp and the invitation's time (that
  // of its notice in the message box, which a refusal takes away).
  virtual void ShowInvitation(int kind, std::int32_t senderId, const QString& sessionKey,
                              std::uint64_t /*callStamp*/, std::int64_t /*time*/) {
    RecordTip(
        QStringLiteral("show invitation %1 of %2 for %3").arg(kind).arg(senderId).arg(sessionKey));
  }
  // Hides the pop-up while it shows an invitation of the session key (any key when empty) of
  // one of the kinds.
  virtual void HideInvitation(const QString& sessionKey, std::vector<int> kinds) {
    RecordTip(
        QStringLiteral("hide the invitation for %1 (%2 kinds)").arg(sessionKey).arg(kinds.size()));
  }

  // The offer of the file from the sender was answered in its conversation's window: the
  // pop-up hides while it shows that offer.
  virtual void HideFileOffer(std::uint32_t /*fileId*/, std::uint32_t /*senderId*/) {}

 private:
  static void RecordTip(QStringView what) { CallRecorder::Record(u"incoming tip", what); }
};
