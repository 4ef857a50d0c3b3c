#pragma once
// The user's contact groups in table customgroup of user.db: single groups by row id or name,
// the creation of an empty group with a client-made key (pc_id) that no other group holds, the
// comparison of member texts, the unbinding of a conversation, and the read of every group by
// key that the server's list is applied against. Every local change is reported to the server
// (requests 98 and 100), whose answers confirm the rows. UI thread.

#include <QString>

#include <cstdint>
#include <map>

#include "CustomGroupRequests.h"

namespace ContactGroupStore {

bool GetById(std::int32_t id, ContactGroupRecord& group);
bool FindByName(const QString& name, ContactGroupRecord& group);
// A key for a group created now: the creation time, or the next number above it that no
// stored group holds (two groups never share a key, even of the same name).
std::uint32_t NewPcId(std::uint32_t now);
// Creates an empty group at the end of the order and sends it to the server; the new row id,
// or -1 for an empty name or a failed insert.
std::int32_t Create(const QString& name, std::uint32_t now);
// The same ids the same number of times, in any order; empty pieces do not count.
bool IsSameMemberList(const QString& a, const QString& b);
// Unbinds the conversation from every group bound to it and reports the groups; the number of
// groups unbound.
int ClearChat(std::uint32_t chatId);
// Binds a group to a new multi-person conversation of the signed-in user (creator) started
// now: a conversation number that neither a stored conversation of the creator nor another
// group holds (two groups bound in the same second get two conversations). The number, or 0
// when the group could not be written.
std::uint32_t BindNewChat(std::int32_t groupId, std::int32_t creator, std::uint32_t now);
// Every group under its key; false when there is none.
bool LoadAll(std::map<std::uint32_t, ContactGroupRecord>& groups);

}  // namespace ContactGroupStore
