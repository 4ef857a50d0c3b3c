#pragma once
// Statements for the recent-contact and recent-conversation lists, the lookups of
// multi-person and group conversations, the do-not-notify lists, the server messages
// already received, since-times, and the per-user rows of departments to show and rights.

#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "ContactPrivileges.h"
#include "SyncTable.h"

class CSqlite;

bool GetRecentContacts(const QString& path, QString& text);
int SaveRecentContacts(const QString& path, const QString& text);
// Fills creator, chat id and members of a multi-person conversation; with a chat id other
// than -1 the members come from its recent group. True when the recent group was found.
bool GetMultiChatMembers(const QString& path, std::int32_t conversationId, std::int32_t& creator,
                         std::int32_t& chatId, QString& members);
QString GetRecentGroupMembers(const QString& path, std::int32_t creator, std::int32_t chatId);
bool GetRecentGroupById(const QString& path, std::int32_t id, std::int32_t& creator,
                        std::int32_t& chatId, QString& members);
std::int32_t GetMultiLogIdByChatId(std::int32_t chatId);
std::int32_t GetMultiLogChatId(std::int32_t conversationId);
// Kinds 7 to 10 (the data line) share one row. The list keeps at most 151 rows after an
// insert. Through the main database's writer while this thread gathers a batch for it
// (WriteOnPath); SaveRecentChatOn writes on an open connection.
void SaveRecentChat(std::int32_t kind, std::uint32_t peerId, std::uint32_t creator,
                    std::uint32_t chatId, std::uint32_t time, const QString& content,
                    const QString& title);
void SaveRecentChatOn(CSqlite& db, std::int32_t kind, std::uint32_t peerId, std::uint32_t creator,
                      std::uint32_t chatId, std::uint32_t time, const QString& content,
                      const QString& title);
void DeleteRecentChat(std::int32_t kind, std::uint32_t peerId, std::uint32_t creator,
                      std::uint32_t chatId);

std::uint32_t GetNoHintMaxUpdateTime();
// type 0 persons, 1 groups; any other type is refused.
void LoadNoHintLists(std::int32_t type, std::vector<std::uint32_t>& ids);
std::int32_t InsertNoHint(std::int32_t type, std::uint32_t id, std::uint32_t time);
void DeleteNoHint(std::int32_t type, std::uint32_t id);

std::uint32_t GetTableMaxUpdateTime(const QString& path, SyncTable table);
std::int64_t GetMaxReceivedGroupSid(const QString& path);
// The id the next request for missed messages names: the newest message id stored together with
// every message received before it (one row of message_sid_recv with type kMissedPointType,
// WriteMissedMessagesPoint). A database without that row names its newest received id
// (GetMaxReceivedGroupSid).
inline constexpr std::int32_t kMissedPointType = 2;
std::int64_t GetMissedMessagesSince(const QString& path);
// Sets that id on an open connection, inside the transaction that stored the messages up to it;
// false when a statement failed (logged).
bool WriteMissedMessagesPoint(CSqlite& db, std::int64_t sid, std::uint32_t time);
// GetMissedMessagesSince for the session's first request: a database without the row is given
// one with that id now, before a message of the session is stored, so that the received ids
// stored while the answer comes never become the point (a write that failed is logged).
std::int64_t FixMissedMessagesPoint(const QString& path);
// Adds the ids of message_sid_recv to the two received-message sets. What the sets hold stays:
// the receive thread records the messages of the session from its start on, before the ids of
// the account's database are loaded (at sign-in) or loaded again (at a re-login).
void LoadReceivedSids(const QString& path);
// Empties both sets, before the receive thread of another sign-in starts.
void ForgetReceivedSids();
// type 0 the messages received on the session, 1 those announced by notices.
bool IsSidInReceivedSet(std::int32_t type, std::int64_t sid);
// An id added to set 1 stays at least two minutes (while its row of message_sid_recv may wait
// to be written, IsMessageSidReceived does not see it); after that it goes once more than the
// 200 newest ids are held, so that the set does not grow with every message of a session.
void AddToReceivedSet(std::int32_t type, std::int64_t sid,
                      std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
// Whether message_sid_recv holds the id, as committed: read through a connection of the calling
// thread's own, kept open (any thread; the receive thread asks for every message).
bool IsMessageSidReceived(std::int64_t sid);
bool CountVisitors();

void SaveShowDepartment(const QString& departmentIds, std::uint32_t time);
// department id -> update time, refilled by GetShowDepartment.
std::map<std::int32_t, std::uint32_t>& ShowDepartmentMap();
std::uint32_t GetShowDepartment();
std::int32_t SaveContactPrivileges(const ContactPrivileges& rights);
void GetContactPrivileges(ContactPrivileges& rights);
