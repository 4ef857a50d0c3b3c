#pragma once
// How the main window applies what the synchronisation with the server brings back: contacts
// that no longer exist on the server, the own account removed, the answers to the
// synchronisation requests that are applied on the user-interface thread, and the muted
// conversations read again from the database. Also the synchronisation requests themselves,
// which the user can start again. UI thread.

#include <cstdint>
#include <set>
#include <vector>

#include "ConnectionMessages.h"
#include "WinTypes.h"

class ChatWindows;

namespace SyncResults {

// The text the own account's removal takes the user offline with.
inline constexpr char16_t kAccountDeletedText[] = u"您的帐号已被删除，如有疑问，请联系管理员。";

// What applying the server's list of existing contacts did.
struct DeletionOutcome {
  bool databaseOpened = false;
  // The stored contacts (type not 0) missing from the list, now marked removed.
  std::vector<std::int32_t> deleted;
  bool ownAccountDeleted = false;
};

// The server listed every contact that still exists (answer to command 67) at time t: each
// stored contact missing from the list becomes removed (type 0, update time t) in one
// transaction. When none is missing, the removed rows are stamped with t and setup.ini
// [contact] deltime becomes t. An empty list removes nothing (logged): a server always lists
// at least the user's own organisation.
DeletionOutcome MarkDeletedContacts(const QString& mainDb, const QString& setupIni,
                                    std::uint32_t timeStamp,
                                    const std::set<std::uint32_t>& existing, std::int32_t ownId);

// Marks the own row removed (type 0); nothing is shown.
bool MarkOwnAccountRemoved(const QString& mainDb, std::int32_t ownId);

// The requests of a new synchronisation, in the order the server expects them; nothing while
// the own presence is offline (0). The visitor session list goes between the friends and the
// pending visitors. True when they were sent.
bool RequestSync(std::int32_t ownPresence);

// Applies a relayed answer by its command (an answer of any other command is dropped). The
// answer to a temporary conversation (75) goes to the one-to-one window of its peer.
void ApplySyncAnswer(WPARAM command, const PacketCopy& packet, const ChatWindows& windows);

// Both lists of muted conversations (persons and groups) read again from the database.
void ReloadNoHintLists();

}  // namespace SyncResults
