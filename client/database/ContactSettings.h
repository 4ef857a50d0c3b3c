#pragma once
// Small functions between the windows and the per-user database: one statement on a file,
// the user's contact settings, the do-not-notify lists, presence bookkeeping, display names
// and the members of a multi-recipient file send.

#include <QString>

#include <cstdint>
#include <vector>

#include "SqlValue.h"

// Opens the file, runs one statement with its bound values and closes it. False (and the
// error text logged) when the file cannot be opened or the statement fails.
bool ExecuteSqlOnFile(const QString& sql, const QString& path,
                      const std::vector<SqlValue>& params = {});

// which 1: allow_temp_chat, otherwise friend_validate_type of contactset row 1; 2 when the
// row or the database is missing.
std::int32_t LoadContactSettings(std::int32_t which);

// The do-not-notify list of a type: 0 persons, any other type groups.
std::vector<std::uint32_t>& NoHintList(std::int32_t type);
// action 1 unmutes, any other action mutes; writes the row only when the list changed.
void SetMessageNoHint(std::int32_t action, std::int32_t type, std::uint32_t id, std::uint32_t time);
bool IsMessageNoHint(std::int32_t type, std::uint32_t id);

// In presence mode 2, notes a contact whose presence is neither known nor queried yet.
void MarkPresenceQueried(std::int32_t id);

// The display name through the registered contact directory (empty without one).
QString GetContactDisplayName(std::int32_t id);

// Appends the members that received the file of a file_resultlog row to succeed, the
// others to failed.
void GetFileResultMembers(std::int32_t rowId, std::vector<std::int32_t>& succeed,
                          std::vector<std::int32_t>& failed);
