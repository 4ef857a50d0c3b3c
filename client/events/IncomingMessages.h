#pragma once
// The presenter of received messages (the main window's message 3062): cleans the text, hands
// the record to the presenter of its kind, frees it and plays the message sound. A one-to-one
// message reaches the conversation's window (found, or made hidden, keeping what arrives until
// it is first shown), the chat log, the recent pane and, while its window is hidden, the
// message box and the pending notices; a group or multi-person message likewise, into the
// conversation's log; broadcasts, system and OA messages through their presenters; a data-line
// text to the data line. UI thread.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "NoticeMessages.h"
#include "ReceivedMessage.h"
#include "WinTypes.h"

class CMessageBoxStore;
class IncomingMessageHost;
class MessageBoxHost;

class CIncomingMessages {
 public:
  CIncomingMessages(
      MessageBoxHost& box, IncomingMessageHost& host, CMessageBoxStore& store,
      CNoticeMessages::Environment environment = CNoticeMessages::ProgramEnvironment());

  CNoticeMessages& Notices() { return m_notices; }

  // Takes the record (null: nothing happens) and plays the message sound when it asks for it.
  void OnIncomingMessage(std::unique_ptr<ReceivedMessage> message);
  // The same without the sound: whether the message asks for it (the incoming queue plays it
  // once for all the messages of a slice).
  bool Present(std::unique_ptr<ReceivedMessage> message);
  // The user's own message that the connection gave up sending (code 0: one-to-one, group or
  // broadcast) or that the service refused for a visitor (code 1, the reason as text): a
  // failure notice in its conversation. Takes the record.
  void OnMessageNotDelivered(WPARAM code, std::unique_ptr<ReceivedMessage> message);

 private:
  // Presents one one-to-one message; clears playSound when no sound is wanted.
  void OnSingleChatMessage(ReceivedMessage& message, bool& playSound);
  // The same for a multi-person conversation or a public group (kinds 2 and 5).
  void OnGroupChatMessage(ReceivedMessage& message, bool& playSound);
  // A text from one of the user's devices (kinds 7 to 9): logged when already read, else shown
  // in the data line.
  void OnDataLineText(const ReceivedMessage& message);
  // The failure notice in the one-to-one conversation with the partner (kind 1) or the group
  // conversation of the ids (kind 2: creator, chat id, members), its log and the box.
  void ShowSendFailure(int kind, const QString& notice, std::uint32_t time, std::int32_t partner,
                       const std::vector<std::int32_t>& ids);

  MessageBoxHost& m_box;
  IncomingMessageHost& m_host;
  CMessageBoxStore& m_store;
  CNoticeMessages m_notices;
};

// The message sound, when [VoiceSetup] msgopen is on.
void PlayMessageSound();
