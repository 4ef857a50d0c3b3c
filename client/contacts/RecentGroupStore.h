#pragma once
// The multi-person conversations in table recentgroup, keyed by (creator, conversation
// number): stored with their members, members added and removed (the signed-in user never
// added), touched by activity and deleted. A change by the conversation's creator unbinds it
// from the contact groups it was bound to. UI thread.

#include <QString>

#include <cstdint>
#include <vector>

class CContactStore;

namespace RecentGroupStore {

// "creator yyyy-mm-dd hh:mm:ss" of the conversation's number read as a local time.
QString DefaultName(const QString& creatorName, std::uint32_t chatId);
// Stores the conversation with exactly these members (each once); a new row is named after its
// creator, or with the given name when the creator is unknown.
bool Save(CContactStore& store, const std::vector<std::int32_t>& members, std::int32_t createId,
          std::int32_t chatId, const QString& name);
// Adds the members of the comma-separated text that are missing.
bool AddMembers(CContactStore& store, std::int32_t createId, std::int32_t chatId,
                const QString& members);
// Removes one member; when it is the signed-in user the conversation goes.
bool RemoveMember(CContactStore& store, std::int32_t createId, std::int32_t chatId,
                  std::int32_t member);
void Touch(std::int32_t createId, std::int32_t chatId);
void Delete(CContactStore& store, std::int32_t createId, std::int32_t chatId);

}  // namespace RecentGroupStore
