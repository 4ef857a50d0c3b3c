#pragma once
// The public groups the pane shows, by local id: the last copy of each group's row, whether a
// request about the group waits for its answer, and the names of groups invited to or asked
// to join, by group number. A request that gets no answer within the time-out no longer keeps
// its group busy (a lost answer would otherwise block the group until the next sign-in). The
// levels of members: 1 master, 2 administrator, 3 member. UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>

#include "PublicGroupInfo.h"

class CPublicGroupRecords {
 public:
  static constexpr std::int64_t kBusyTimeoutSeconds = 60;

  // The clock the busy time-out counts with (seconds); the system clock unless replaced.
  void SetClock(std::function<std::int64_t()> now) { m_now = std::move(now); }

  // A group shown: its record stored and the group idle (also a group without members).
  void Add(const PublicGroupInfo& group);
  void Remove(std::int32_t localId);
  // Every record, busy mark and invitation name dropped (the list is read anew).
  void Clear();
  void SetRecord(std::int32_t localId, const PublicGroupInfo& group);
  bool GetRecord(std::int32_t localId, PublicGroupInfo& group) const;
  // The first record (by local id) of the group number.
  bool GetRecordBySid(std::uint32_t sid, PublicGroupInfo& group) const;

  void MarkBusy(std::int32_t localId);
  void MarkIdle(std::int32_t localId);
  void MarkAllIdle();
  // False while a request about the group waits (up to the time-out) and for an unknown group.
  bool IsIdle(std::int32_t localId) const;
  bool Knows(std::int32_t localId) const { return m_records.count(localId) != 0; }

  void SetInvitationName(std::uint32_t sid, const QString& name) { m_inviteNames[sid] = name; }
  bool GetInvitationName(std::uint32_t sid, QString& name) const;

  // The signed-in user (ownId) is in the member list of the stored group of that number.
  bool IsMember(std::uint32_t sid, std::int32_t ownId) const;
  // 1 the master, 2 an administrator, 3 anyone else.
  static std::int32_t MemberLevel(const PublicGroupInfo& group, std::int32_t id);

 private:
  std::map<std::int32_t, PublicGroupInfo> m_records;
  std::map<std::int32_t, std::int64_t> m_busySince;  // local id -> time the request was sent
  std::map<std::uint32_t, QString> m_inviteNames;
  std::function<std::int64_t()> m_now;
};
