/*
 * Reads and changes the friend validation type, which is kept both on the server and in the local
 * contactset row.
 */
#include "FriendValidation.h"

#include <ctime>

#include "ContactSettings.h"
#include "Log.h"
#include "SettingsRequests.h"
#include "StatementSupport.h"

int LoadFriendValidationType() {
  return LoadContactSettings(2);
}

bool SaveFriendValidationType(int type) {
  if (type < 1 || type > 3) return false;
  // Sent before the local write, so a false result after this point means only that the row was
  // not stored; the request has already gone out.
  SendPersonalSettings({2, static_cast<std::uint32_t>(type)});
  const auto now = static_cast<std::uint32_t>(std::time(nullptr));
  if (!ExecuteSqlOnFile(
          QStringLiteral("update contactset set friend_validate_type=?,update_time=? where id=1;"),
          MainDatabasePath(), {type, now})) {
    LogError(__FILE__, __LINE__, u"profile: friend validation not stored\r\n");
    return false;
  }
  return true;
}
