#pragma once
// The host of the received-message presenter in tests: its own conversation windows over the
// pending notices given, the own record (id given, presence as the test sets it), contacts
// bob (1002) and carol (others) in department 7, the public groups the test lists, the hidden
// automatic replies, and the recent entries it was told of.

#include <QString>

#include <set>
#include <vector>

#include "ChatWindows.h"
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
  bool AutoReplyHidden(std::int32_t id) override { return HiddenAutoReplies::IsHidden(id); }
  bool IsPublicGroupMember(std::int32_t groupSid) override { return groups.count(groupSid) != 0; }
  void RecordRecentMessage(std::int32_t type, std::int32_t fromId, std::int32_t, std::int32_t,
                           std::uint32_t, const QString& content) override {
    recent.push_back({type, fromId, content});
  }

  struct Recent {
    std::int32_t type;
    std::int32_t fromId;
    QString content;
  };
  ChatWindows windows;
  std::set<std::int32_t> groups;  // the public groups the user is a member of
  bool withWindows = true;
  ContactInfo own;
  std::vector<Recent> recent;
};
