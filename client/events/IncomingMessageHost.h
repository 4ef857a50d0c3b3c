#pragma once
// What the presenter of received messages asks of the main window around it, beside the
// message box's host: the conversation windows, contact records, the automatic replies the
// user hid and the recent-conversation pane. UI thread.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "ContactInfo.h"
#include "RecipientRange.h"

class ChatWindows;

class IncomingMessageHost {
 public:
  virtual ~IncomingMessageHost() = default;

  // The main window's conversation windows; null while there is no main window.
  virtual ChatWindows* Windows() = 0;
  virtual ContactInfo OwnRecord() = 0;
  // The contact's record (m_nId -1 when the id names nobody).
  virtual ContactInfo Contact(std::int32_t id) = 0;
  // The display names of the ids joined with ";" (ids nobody knows add nothing).
  virtual QString NameList(const std::vector<std::int32_t>& ids) = 0;
  // The parent of a department of the organisation; nothing when it is not known.
  virtual std::optional<std::int32_t> ParentDepartment(std::int32_t departmentId) = 0;
  // The user chose not to see the contact's automatic replies again ("不再提醒").
  virtual bool AutoReplyHidden(std::int32_t id) = 0;
  // The user is a member of the public group with this server id, as its stored record says
  // when read now.
  virtual bool IsPublicGroupMember(std::int32_t groupSid) = 0;
  // The latest message of a conversation for the recent pane (type 0 one-to-one, 1 multi-person,
  // 2 public group).
  virtual void RecordRecentMessage(std::int32_t type, std::int32_t fromId, std::int32_t createId,
                                   std::int32_t chatId, std::uint32_t time,
                                   const QString& content) = 0;
  // The multi-person conversations of the recent pane (creator, chat id): stored with exactly
  // these members, given more members (comma-separated ids), or without one member (the user
  // leaving takes the conversation out of the pane).
  virtual void SaveRecentGroup(std::int32_t creatorId, std::int32_t chatId,
                               const std::vector<std::int32_t>& members) = 0;
  virtual void AddRecentGroupMembers(std::int32_t creatorId, std::int32_t chatId,
                                     const QString& members) = 0;
  virtual void RemoveRecentGroupMember(std::int32_t creatorId, std::int32_t chatId,
                                       std::int32_t memberId) = 0;
  // Around a slice of received messages (IncomingQueue.h): the recent pane shows the changes
  // made in between once, at the end.
  virtual void BeginUpdates() {}
  virtual void EndUpdates() {}
};

// The host's contacts and departments as the restriction range test reads them.
inline RecipientLookup LookupOf(IncomingMessageHost& host) {
  return {[&host](std::int32_t id) { return host.Contact(id); },
          [&host](std::int32_t id) { return host.ParentDepartment(id); }};
}
