/*
 * Holds the groups in one map and the start times of waiting requests in another, both keyed by
 * local id. A busy mark is set only for a stored group, and Add, Remove and Clear drop marks along
 * with the records they touch. No timer runs: IsIdle compares the stored time with the clock
 * whenever it is asked.
 */
#include "PublicGroupRecords.h"

#include <QDateTime>

#include "ContactListFunctions.h"
#include "TextLists.h"

namespace {

std::int64_t SystemNow() {
  return QDateTime::currentSecsSinceEpoch();
}

}  // namespace

void CPublicGroupRecords::Add(const PublicGroupInfo& group) {
  m_records[group.id] = group;
  m_busySince.erase(group.id);
}

void CPublicGroupRecords::Remove(std::int32_t localId) {
  m_records.erase(localId);
  m_busySince.erase(localId);
}

void CPublicGroupRecords::Clear() {
  m_records.clear();
  m_busySince.clear();
  m_inviteNames.clear();
}

// Unlike Add, this leaves a busy mark in place, so refreshing a row does not end the wait for an
// answer.
void CPublicGroupRecords::SetRecord(std::int32_t localId, const PublicGroupInfo& group) {
  m_records[localId] = group;
}

bool CPublicGroupRecords::GetRecord(std::int32_t localId, PublicGroupInfo& group) const {
  const auto found = m_records.find(localId);
  if (found == m_records.end()) return false;
  group = found->second;
  return true;
}

bool CPublicGroupRecords::GetRecordBySid(std::uint32_t sid, PublicGroupInfo& group) const {
  // The map is ordered by local id, not by group number, so this walks it from the lowest id up.
  for (const auto& [id, record] : m_records) {
    if (record.sid == sid) {
      group = record;
      return true;
    }
  }
  return false;
}

void CPublicGroupRecords::MarkBusy(std::int32_t localId) {
  // Marking a busy group again restarts its time-out.
  if (Knows(localId)) m_busySince[localId] = (m_now ? m_now : SystemNow)();
}

void CPublicGroupRecords::MarkIdle(std::int32_t localId) {
  m_busySince.erase(localId);
}

void CPublicGroupRecords::MarkAllIdle() {
  m_busySince.clear();
}

bool CPublicGroupRecords::IsIdle(std::int32_t localId) const {
  if (!Knows(localId)) return false;
  const auto busy = m_busySince.find(localId);
  // With a mark set at 1000, the group is busy at 1059 and idle at 1060. The expired mark stays in
  // the map until it is erased or overwritten.
  return busy == m_busySince.end() ||
         (m_now ? m_now : SystemNow)() - busy->second >= kBusyTimeoutSeconds;
}

bool CPublicGroupRecords::GetInvitationName(std::uint32_t sid, QString& name) const {
  const auto found = m_inviteNames.find(sid);
  if (found == m_inviteNames.end()) return false;
  name = found->second;
  return true;
}

bool CPublicGroupRecords::IsMember(std::uint32_t sid, std::int32_t ownId) const {
  PublicGroupInfo group;
  return GetRecordBySid(sid, group) && IsIdInList(ownId, group.member);
}

std::int32_t CPublicGroupRecords::MemberLevel(const PublicGroupInfo& group, std::int32_t id) {
  // The master is tested first, so a master who is also listed as administrator still gets level
  // 1.
  if (static_cast<std::int32_t>(group.master) == id) return 1;
  std::vector<std::int32_t> administrators;
  SplitIdList(administrators, group.admin);
  return GetMemberLevel(administrators, id);
}
