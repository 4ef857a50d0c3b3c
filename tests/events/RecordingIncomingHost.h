#pragma once
// The host of the received-message presenter in tests: its own conversation windows over the
// pending notices given, the own record (id given, presence as the test sets it), contacts
// bob (1002) and carol (others) in department 7, the public groups the test lists, the hidden
// automatic replies, and the recent entries and multi-person conversations it was told of.

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "ChatWindows.h"
#include "ContactDirectory.h"
#include "HiddenAutoReplies.h"
#include "IncomingMessageHost.h"

class RecordingIncomingHost final : public IncomingMessageHost {
 public:
  RecordingIncomingHost(PendingNotices& pending, std::int32_t ownId)
      : windows(
            pending, [ownId] { return ownId; }, [] { return std::int64_t{1700000000}; }) {
    own.m_nId = ownId;
    own.m_strName = QStringLiteral("alice");
    own.m_nState = 2;
  }
  ChatWindows* Windows() override { return withWindows ? &windows : nullptr; }
  ContactInfo OwnRecord() override { return own; }
  ContactInfo Contact(std::int32_t id) override {
    ContactInfo info;
    info.m_nId = id;
    info.m_nType = 2;
    info.m_nParentId = 7;
    info.m_strName = id == 1002 ? QStringLiteral("bob") : QStringLiteral("carol");
    return info;
  }
  QString NameList(const std::vector<std::int32_t>& ids) override {
    QStringList names;
    for (const std::int32_t id : ids)
      names.append(Contact(id).m_strName);
    return names.join(u';');
  }
  // Departments 7 under 5 under 3 under the root 0.
  std::optional<std::int32_t> ParentDepartment(std::int32_t departmentId) override {
    const auto found = departments.find(departmentId);
    if (found == departments.end()) return std::nullopt;
    return found->second;
  }
  bool AutoReplyHidden(std::int32_t id) override { return HiddenAutoReplies::IsHidden(id); }
  bool IsPublicGroupMember(std::int32_t groupSid) override { return groups.count(groupSid) != 0; }
  void RecordRecentMessage(std::int32_t type, std::int32_t fromId, std::int32_t, std::int32_t,
                           std::uint32_t, const QString& content) override {
    recent.push_back({type, fromId, content});
  }
  void SaveRecentGroup(std::int32_t creatorId, std::int32_t chatId,
                       const std::vector<std::int32_t>& members) override {
    QStringList ids;
    for (const std::int32_t id : members)
      ids.append(QString::number(id));
    groupChanges.append(
        QStringLiteral("save %1_%2: %3").arg(creatorId).arg(chatId).arg(ids.join(u',')));
  }
  void AddRecentGroupMembers(std::int32_t creatorId, std::int32_t chatId,
                             const QString& members) override {
    groupChanges.append(QStringLiteral("add %1_%2: %3").arg(creatorId).arg(chatId).arg(members));
  }
  void RemoveRecentGroupMember(std::int32_t creatorId, std::int32_t chatId,
                               std::int32_t memberId) override {
    groupChanges.append(
        QStringLiteral("remove %1_%2: %3").arg(creatorId).arg(chatId).arg(memberId));
  }

  struct Recent {
    std::int32_t type;
    std::int32_t fromId;
    QString content;
  };
  ChatWindows windows;
  std::map<std::int32_t, std::int32_t> departments{{7, 5}, {5, 3}, {3, 0}};
  std::set<std::int32_t> groups;  // the public groups the user is a member of
  bool withWindows = true;
  ContactInfo own;
  std::vector<Recent> recent;
  QStringList groupChanges;  // the recent pane's multi-person conversations, as changed
};

// The conversation windows' contact directory agreeing with the host's contacts, as the
// program's windows and presenter read one contact model; registered for its lifetime.
class HostContactDirectory final : public ContactDirectory {
 public:
  explicit HostContactDirectory(RecordingIncomingHost& host) : m_host(host) { Register(this); }
  ~HostContactDirectory() override { Register(nullptr); }
  HostContactDirectory(const HostContactDirectory&) = delete;
  HostContactDirectory& operator=(const HostContactDirectory&) = delete;
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool /*useTable*/) override {
    info = m_host.Contact(id);
  }

 private:
  RecordingIncomingHost& m_host;
};
