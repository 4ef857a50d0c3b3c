#pragma once
// Members joining (3024) and leaving (3030) a multi-person conversation: the conversation's
// window writes the change (or keeps it while hidden, with a notice in the message box), the
// window of a conversation the user had left takes him back only when he is among those who
// joined, and the recent pane's conversation follows its members. Takes and frees the
// records. UI thread.

#include <memory>

class CMessageBoxStore;
class IncomingMessageHost;
class MessageBoxHost;
struct MultiChatInviteRecord;
struct MultiChatMemberRecord;

class CMemberNotices {
 public:
  CMemberNotices(MessageBoxHost& box, IncomingMessageHost& host, CMessageBoxStore& store);

  // Null records are ignored.
  void OnMultiChatJoined(std::unique_ptr<MultiChatInviteRecord> record);
  void OnMultiChatMemberLeft(std::unique_ptr<MultiChatMemberRecord> record);

 private:
  MessageBoxHost& m_box;
  IncomingMessageHost& m_host;
  CMessageBoxStore& m_store;
};
