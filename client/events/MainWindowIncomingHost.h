#pragma once
// The presenter's host in the program: the main window's conversation windows, the contact
// model's records, the hidden automatic replies, the recent pane and its multi-person
// conversations. UI thread.

#include "IncomingMessageHost.h"

class CContactModel;

class MainWindowIncomingHost final : public IncomingMessageHost {
 public:
  explicit MainWindowIncomingHost(CContactModel& model) : m_model(model) {}

  ChatWindows* Windows() override;
  ContactInfo OwnRecord() override;
  ContactInfo Contact(std::int32_t id) override;
  QString NameList(const std::vector<std::int32_t>& ids) override;
  std::optional<std::int32_t> ParentDepartment(std::int32_t departmentId) override;
  bool AutoReplyHidden(std::int32_t id) override;
  bool IsPublicGroupMember(std::int32_t groupSid) override;
  void RecordRecentMessage(std::int32_t type, std::int32_t fromId, std::int32_t createId,
                           std::int32_t chatId, std::uint32_t time,
                           const QString& content) override;
  void SaveRecentGroup(std::int32_t creatorId, std::int32_t chatId,
                       const std::vector<std::int32_t>& members) override;
  void AddRecentGroupMembers(std::int32_t creatorId, std::int32_t chatId,
                             const QString& members) override;
  void RemoveRecentGroupMember(std::int32_t creatorId, std::int32_t chatId,
                               std::int32_t memberId) override;
  // The recent list holds its refills of the pane for a slice.
  void BeginUpdates() override;
  void EndUpdates() override;

 private:
  CContactModel& m_model;
};
