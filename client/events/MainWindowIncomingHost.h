#pragma once
// The presenter's host in the program: the main window's conversation windows, the contact
// model's records, the hidden automatic replies and the recent pane. UI thread.

#include "IncomingMessageHost.h"

class CRecentList;

class MainWindowIncomingHost final : public IncomingMessageHost {
 public:
  explicit MainWindowIncomingHost(CRecentList& recent) : m_recent(recent) {}

  ChatWindows* Windows() override;
  ContactInfo OwnRecord() override;
  ContactInfo Contact(std::int32_t id) override;
  bool AutoReplyHidden(std::int32_t id) override;
  bool IsPublicGroupMember(std::int32_t groupSid) override;
  void RecordRecentMessage(std::int32_t type, std::int32_t fromId, std::int32_t createId,
                           std::int32_t chatId, std::uint32_t time,
                           const QString& content) override;

 private:
  CRecentList& m_recent;
};
