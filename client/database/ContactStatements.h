#pragma once
// Statements over the directory and group tables: since-times of the contact, friend and
// group synchronisation, department names, friends and their groups, the verification log,
// friend verification messages and public groups.

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

#include "PublicGroupFilter.h"
#include "PublicGroupInfo.h"
#include "VerifyMessage.h"

class CSqlite;

// kind 1 present contacts, 2 removed contacts, other kinds all contacts. The first request
// after a change overlaps the previous state by ten minutes (setup.ini [contact]).
std::uint32_t GetContactMaxUpdateTime(const QString& path, std::int32_t kind);
// The answer to a request for the whole contact list (time 0) is stored: nothing was held
// before it to overlap, so the next request for present contacts (kind 1) asks from the newest
// update time it brought.
void NoteWholeContactListStored(const QString& path);
std::uint32_t GetGroupingMaxUpdateTime(const QString& path);
std::uint32_t GetFriendMaxUpdateTime(const QString& path);
std::uint32_t GetGroupingMaxOrder(const QString& path);
std::int64_t GetGroupingMaxPcId(const QString& path);
std::int32_t GetGroupingIdByOrder(std::uint32_t order);
std::uint32_t GetCustomGroupMaxOrder(const QString& path);
std::uint32_t GetPublicGroupMaxUpdateTime();
std::uint32_t GetPublicGroupAdminMaxUpdateTime();

QString GetDepartmentName(std::int32_t departmentId, const QString& path);
// currentOnly 1: friends in force only. True for everyone unless the organisation type is 2.
bool IsFriend(std::uint32_t contactId, std::int32_t currentOnly);
std::int32_t InsertFriend(std::uint32_t friendId, const QString& domain, std::uint32_t updateTime);
void SetFriendState(std::uint32_t friendId, std::uint32_t updateTime);
void ClearFriendState(std::uint32_t friendId, std::uint32_t updateTime);
void SetContactGrouping(std::uint32_t contactId, std::uint32_t groupingSid,
                        std::uint32_t updateTime);
void SetContactsGrouping(const std::vector<std::uint32_t>& contactIds, std::uint32_t groupingSid,
                         std::uint32_t updateTime);
// name -> server id; a name met twice keeps its first id.
void GetGroupingNames(std::map<QString, std::uint32_t>& names);

std::int32_t InsertFriendLog(std::uint32_t logtime, std::uint32_t type, std::uint32_t partner,
                             const QString& remark, std::uint32_t groupsid, std::uint32_t reqid,
                             std::uint32_t opid, std::uint16_t validateType,
                             const QString& groupname, const QString& opname,
                             const QString& groupsynopsis);
bool SetFriendLogType(std::uint32_t id, std::uint32_t type);
// Appends the group verification events (types 31 to 50 except 39), newest first.
bool GetGroupVerifyLogs(std::vector<VerifyMessage>& pending);
// Appends the friend requests of friend_request.db in id order (the peer as partner, the
// type, gid as group, msgtime and remark).
bool ReadFriendRequests(std::vector<VerifyMessage>& requests);
void InsertFriendRequest(std::int32_t peerId, std::int32_t type, std::int32_t groupId,
                         const QString& remark, std::int32_t msgtime);
// With a group id or a time: that one message; with peer and type 0: every message;
// otherwise the messages of that peer and type.
void DeleteFriendRequests(std::int32_t peerId, std::int32_t type, std::int32_t groupId,
                          std::int32_t msgtime);

void GetShownPublicGroupSids(std::vector<std::uint32_t>& sids);
void GetPublicGroups(const PublicGroupFilter& filter, std::vector<PublicGroupInfo>& groups);
std::int32_t InsertPublicGroup(const PublicGroupInfo& group);
// The same on an open connection (inside the caller's transaction); 0 when it failed (logged).
std::int32_t InsertPublicGroup(CSqlite& db, const PublicGroupInfo& group);
bool GetPublicGroupById(std::int32_t id, PublicGroupInfo& group);
bool GetPublicGroupBySid(std::int32_t sid, PublicGroupInfo& group);
std::int32_t GetPublicGroupIdBySid(std::uint32_t sid);
std::int32_t GetPublicGroupIdByOrder(std::uint32_t order);
bool GetPublicGroupAdmins(QString& admins);
