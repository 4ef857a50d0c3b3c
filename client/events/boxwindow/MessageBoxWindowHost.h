#pragma once
// What the message box window asks of the program around it: the store and the verification
// requests it shows, the names it writes, the opening of conversations and requests, the
// refusal of what waits in a dismissed conversation, the questions it asks the user, and the
// notice that it closed. The program's host works on the main window's objects; tests record.
// UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "MsgBoxEntry.h"
#include "MsgBoxRowBuilder.h"
#include "VerifyMessage.h"

class CMessageBoxStore;
class QWidget;

class MessageBoxWindowHost {
 public:
  virtual ~MessageBoxWindowHost() = default;

  virtual CMessageBoxStore& Store() = 0;
  // The verification requests, newest first not required.
  virtual const std::vector<VerifyMessage>& Requests() = 0;
  virtual MsgBoxNaming Naming() = 0;
  // The user's display name (the window's title starts with it) and folder.
  virtual QString OwnName() = 0;
  virtual QString UserFolder() = 0;

  // The contact is offline on the desktop but online on a phone (from the contacts in memory).
  virtual bool OnlyOnPhone(std::int32_t contactId) = 0;
  // The contact is known and offline on the desktop: its picture shows grey.
  virtual bool ShownOffline(std::int32_t contactId) = 0;
  // The public group with the server id is stored, in force and has the user as a member.
  virtual bool PublicGroupUsable(std::int32_t groupSid) = 0;
  // Opens the conversation of a one-to-one (1) or group (2) entry in its chat window.
  virtual void OpenChat(const MsgBoxEntry& entry) = 0;
  // Opens a broadcast or system notice (type 3) in its own window; false when no window showed
  // it (the entry then stays in the box).
  virtual bool OpenBroadcast(const MsgBoxEntry& entry) = 0;
  // Refuses the file and folder offers, the call and the remote-assistance request still waiting
  // in the conversation (to their senders).
  virtual void RefuseConversation(const MsgBoxEntry& entry) = 0;
  // Drops the conversation's key from the unread-key list.
  virtual void DropConversationKey(const MsgBoxEntry& entry) = 0;

  // The request's result text in the request preview.
  virtual QString RequestText(const MsgBoxEntry& request) = 0;
  // Deletes one stored request (and its record), or every friend request.
  virtual void DismissRequest(const VerifyMessage& request) = 0;
  virtual void DeleteAllRequests() = 0;
  // Presents a request again through the verification handling.
  virtual void OpenRequest(const VerifyMessage& request) = 0;

  // Asks the user over the window (the program's message box: text, title, button set); the
  // answer of the button (2 cancel).
  virtual int Ask(QWidget* over, const QString& text, const QString& title, int buttons) = 0;
  // The window closed with this splitter position.
  virtual void Closed(int splitter) = 0;
};
