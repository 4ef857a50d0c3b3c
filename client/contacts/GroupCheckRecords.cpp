#include "GroupCheckRecords.h"

#include <algorithm>
#include <optional>

#include "ContactSettings.h"
#include "ContactStatements.h"
#include "Log.h"
#include "ProfileIni.h"
#include "PublicGroupInfo.h"
#include "StatementSupport.h"
#include "UserFolders.h"

namespace {

QString SetupIni() {
  return UserFolders::UserFolder() + QStringLiteral("/setup.ini");
}

}  // namespace

GroupVerifyFiling CGroupCheckRecords::File(std::int32_t type, const GroupVerifyFields& fields,
                                           std::uint32_t time, bool quiet, std::int32_t ownId) {
  const auto applicant = static_cast<std::int32_t>(fields.operatorId);
  const bool own = ownId != 0 && applicant == ownId;
  PublicGroupInfo group;
  const bool groupStored = GetPublicGroupBySid(static_cast<std::int32_t>(fields.groupSid), group);
  const bool agreed = fields.answer == 0;
  if (type == kJoinRequest && own) type = kOwnJoinRequest;
  if (type == kJoinAnswered) {
    if (!agreed && own && (!groupStored || !IsIdInGroup(group, applicant))) return {};
    if (groupStored && agreed && !IsIdInGroup(group, applicant)) type = kMemberJoined;
    if (type == kJoinAnswered && groupStored && IsIdInGroup(group, ownId)) {
      // A member sees the answer only as the request settled.
      if (agreed) HandleCheckResult(0, fields.requestId, 0, fields.operatorId);
      return {};
    }
  }
  VerifyMessage record;
  record.type = type;
  record.groupsid = static_cast<std::int32_t>(fields.groupSid);
  record.partner =
      static_cast<std::int32_t>(type == kInvitation ? fields.partnerId : fields.operatorId);
  record.opid = applicant;
  record.reqid = static_cast<std::int32_t>(fields.requestId);
  record.logtime = static_cast<std::int32_t>(time);
  record.opname = fields.operatorName;
  record.groupname = fields.groupName;
  if (record.groupname.isEmpty() && groupStored) record.groupname = group.name;
  if (type == kInvitation)
    record.groupsynopsis = fields.text;
  else
    record.remark = fields.text;
  if (type == kJoinAnswered)
    record.remark = agreed ? QStringLiteral("同意") : QStringLiteral("拒绝");
  record.id = InsertFriendLog(time, static_cast<std::uint32_t>(type),
                              static_cast<std::uint32_t>(record.partner), record.remark,
                              fields.groupSid, fields.requestId, fields.operatorId, 0,
                              record.groupname, record.opname, record.groupsynopsis);
  if (record.id == 0) LogError(__FILE__, __LINE__, u"group verification not filed\r\n");
  if (type == kOwnJoinRequest) return {type, record.id, false, false};
  GroupVerifyFiling filing = AddGroupVerifyRecord(record, quiet);
  if (filing.kept && ((type == kJoinAnswered && agreed) || type == kMemberJoined))
    HandleCheckResult(0, fields.requestId, 0, fields.operatorId);
  Changed();
  return filing;
}

GroupVerifyFiling CGroupCheckRecords::AddGroupVerifyRecord(const VerifyMessage& record,
                                                           bool quiet) {
  GroupVerifyFiling filing{record.type, record.id, false, false};
  const bool repeated =
      std::any_of(m_records.begin(), m_records.end(), [&](const VerifyMessage& kept) {
        return kept.reqid == record.reqid && kept.opid == record.opid;
      });
  if (repeated) return filing;
  m_records.push_back(record);
  filing.kept = true;
  if (record.type != kOwnJoinRequest && !quiet) {
    ++m_unread;
    WriteUnreadCount();
    filing.counted = true;
  }
  return filing;
}

bool CGroupCheckRecords::IsIdInGroup(const PublicGroupInfo& group, std::int32_t id) {
  if (id == 0) return false;
  if (static_cast<std::int32_t>(group.master) == id) return true;
  return group.member.split(u',').contains(QString::number(id));
}

void CGroupCheckRecords::Load() {
  m_records.clear();
  ReadFriendRequests(m_records);
  SortByStamp();
  std::vector<VerifyMessage> groups;
  GetGroupVerifyLogs(groups);
  m_records.insert(m_records.end(), groups.begin(), groups.end());
  const QString stored = ProfileIni::GetString(SetupIni(), QStringLiteral("CheckMsg"),
                                               QStringLiteral("Num"), QStringLiteral("99999"));
  m_unread = stored == u"99999" ? static_cast<int>(m_records.size()) : stored.toInt();
  Changed();
}

bool CGroupCheckRecords::LowerUnreadCount() {
  if (m_unread <= 0) return false;
  --m_unread;
  WriteUnreadCount();
  return true;
}

bool CGroupCheckRecords::FileFriendMessage(const FriendVerifyEvent& event) {
  const auto partner = static_cast<std::int32_t>(event.contactId);
  const auto type = static_cast<std::int32_t>(event.type);
  const auto time = static_cast<std::int32_t>(event.time);
  const bool repeated =
      std::any_of(m_records.begin(), m_records.end(), [&](const VerifyMessage& kept) {
        return kept.partner == partner && kept.type == type && kept.logtime == time;
      });
  if (repeated) {
    LogError(__FILE__, __LINE__, u"repeat friend msg!\r\n");
    return false;
  }
  VerifyMessage record;
  record.partner = partner;
  record.type = type;
  record.groupsid = static_cast<std::int32_t>(event.requestId);
  record.logtime = time;
  record.remark = event.text;
  m_records.push_back(record);
  ++m_unread;
  WriteUnreadCount();
  InsertFriendRequest(partner, type, record.groupsid, event.text, time);
  SortByStamp();
  Changed();
  return true;
}

void CGroupCheckRecords::Keep(const VerifyMessage& record) {
  m_records.push_back(record);
  Changed();
}

void CGroupCheckRecords::SortByStamp() {
  std::stable_sort(
      m_records.begin(), m_records.end(), [](const VerifyMessage& a, const VerifyMessage& b) {
        return static_cast<std::uint32_t>(a.logtime) > static_cast<std::uint32_t>(b.logtime);
      });
}

bool CGroupCheckRecords::SetMessageHandled(std::int32_t recordId, std::int32_t type) {
  const auto record = std::find_if(m_records.begin(), m_records.end(),
                                   [&](const VerifyMessage& m) { return m.id == recordId; });
  if (record == m_records.end()) return false;
  record->type = type;
  const bool written =
      SetFriendLogType(static_cast<std::uint32_t>(record->id), static_cast<std::uint32_t>(type));
  Changed();
  return written;
}

namespace {

bool IsGroupRecord(const VerifyMessage& record) {
  return record.type >= 31 && record.type <= 50;
}

void DeleteStored(const VerifyMessage& record) {
  if (IsGroupRecord(record))
    ExecuteSqlOnFile(QStringLiteral("delete from friendlog where id=?"), MainDatabasePath(),
                     {record.id});
  else
    DeleteFriendRequests(record.partner, record.type, record.groupsid, record.logtime);
}

}  // namespace

void CGroupCheckRecords::Dismiss(const VerifyMessage& request) {
  const auto record = std::find_if(m_records.begin(), m_records.end(), [&](const VerifyMessage& m) {
    return m.partner == request.partner && m.logtime == request.logtime &&
           m.type == request.type && m.groupsid == request.groupsid;
  });
  DeleteStored(request);
  if (record == m_records.end()) return;
  m_records.erase(record);
  Changed();
}

void CGroupCheckRecords::DismissAll() {
  for (const VerifyMessage& record : m_records)
    if (IsGroupRecord(record)) DeleteStored(record);
  DeleteFriendRequests(0, 0, 0, 0);
  m_records.clear();
  Changed();
}

bool CGroupCheckRecords::HandleCheckResult(std::uint16_t result, std::uint32_t key,
                                           std::uint16_t answer, std::uint32_t userId) {
  const auto record = std::find_if(m_records.begin(), m_records.end(), [&](const VerifyMessage& m) {
    return static_cast<std::uint32_t>(m.reqid) == key;
  });
  const bool written = record != m_records.end() && Settle(record, result, answer, userId);
  Changed();
  return written;
}

std::optional<std::uint32_t> CGroupCheckRecords::AwaitAnswer(std::int32_t recordId) {
  const auto record = std::find_if(m_records.begin(), m_records.end(),
                                   [&](const VerifyMessage& m) { return m.id == recordId; });
  if (record == m_records.end() || (record->type != kInvitation && record->type != kJoinRequest))
    return std::nullopt;
  const bool awaited = std::any_of(m_awaited.begin(), m_awaited.end(),
                                   [&](const AwaitedAnswer& a) { return a.recordId == recordId; });
  if (awaited) return std::nullopt;
  const auto id =
      static_cast<std::uint32_t>(record->type == kInvitation ? record->groupsid : record->reqid);
  m_awaited.push_back({id, recordId});
  return id;
}

bool CGroupCheckRecords::ApplyAnswerResult(std::uint16_t result, std::uint32_t id,
                                           std::uint16_t answer) {
  const auto awaited = std::find_if(m_awaited.begin(), m_awaited.end(),
                                    [&](const AwaitedAnswer& a) { return a.id == id; });
  if (awaited == m_awaited.end()) {
    LogError(__FILE__, __LINE__, u"verification result %u for %u awaited by no record\r\n", result,
             id);
    return false;
  }
  const std::int32_t recordId = awaited->recordId;
  m_awaited.erase(awaited);
  const auto record = std::find_if(m_records.begin(), m_records.end(),
                                   [&](const VerifyMessage& m) { return m.id == recordId; });
  if (record == m_records.end()) {
    LogError(__FILE__, __LINE__, u"verification record %d answered but gone\r\n", recordId);
    return false;
  }
  const bool written = Settle(record, result, answer, 0);
  Changed();
  return written;
}

bool CGroupCheckRecords::Settle(std::vector<VerifyMessage>::iterator record, std::uint16_t result,
                                std::uint16_t answer, std::uint32_t userId) {
  // An invitation is answered by its invitee: 1 says the user is a member now, 4 that the
  // invitation was accepted before.
  const bool joined =
      answer == 0 && (result == 0 || (record->type == kInvitation && (result == 1 || result == 4)));
  std::optional<std::int32_t> settledGroup;
  if (joined) settledGroup = record->groupsid;
  if (record->type == kInvitation && joined) record->type = kInvitationSettled;
  if (record->type == kJoinRequest) {
    if (result == 0)
      record->type = answer == 0 ? kJoinApproved : kJoinRefused;
    else if (result == 3)
      record->type = kJoinRefused;
    else if (result == 4)
      record->type = kJoinApproved;
  }
  bool written = SetFriendLogType(static_cast<std::uint32_t>(record->id),
                                  static_cast<std::uint32_t>(record->type));
  if (settledGroup) {
    for (VerifyMessage& other : m_records) {
      if (other.groupsid != *settledGroup) continue;
      if (other.type == kInvitation) other.type = kInvitationSettled;
      if (other.type == kJoinRequest && userId != 0 &&
          static_cast<std::uint32_t>(other.opid) == userId)
        other.type = kJoinApproved;
      written = SetFriendLogType(static_cast<std::uint32_t>(other.id),
                                 static_cast<std::uint32_t>(other.type));
    }
  }
  return written;
}

void CGroupCheckRecords::ResetUnreadCount() {
  m_unread = 0;
  WriteUnreadCount();
}

void CGroupCheckRecords::WriteUnreadCount() const {
  if (!ProfileIni::WriteString(SetupIni(), QStringLiteral("CheckMsg"), QStringLiteral("Num"),
                               QString::number(m_unread)))
    LogError(__FILE__, __LINE__, u"setup.ini [CheckMsg] not written\r\n");
}

void CGroupCheckRecords::Changed() const {
  if (m_changed) m_changed();
}

QString CGroupCheckRecords::FormatCheckMessage(const QString& first, const QString& second,
                                               std::int32_t type, const QString& answer) {
  switch (type) {
    case 31:
    case 35:
    case 36:
      return QStringLiteral("%1邀请您加入群 %2").arg(first, second);
    case 32:
    case 37:
    case 38:
      return QStringLiteral("%1申请加入您所在的群 %2").arg(first, second);
    case 33:
      return QStringLiteral("%1%2了您的加群申请").arg(first, answer);
    case 34:
      return QStringLiteral("%1已加入 %2").arg(first, second);
    default:
      return {};
  }
}
