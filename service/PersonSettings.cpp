/*
 * Loads and saves one settings row per user and lays the settings out for the answer. The
 * constructor creates the table, so Load and Save can rely on it. Nothing is cached: Load reads
 * the row afresh, and Save writes the whole of it.
 */
#include "PersonSettings.h"

#include "Directory.h"
#include "SqlStatement.h"

std::vector<std::uint32_t> PersonSetting::Values() const {
  // Ten positions, zero unless set below; the defaults give 1, 2, 0, 0, 0, 0, 0, 1, 0, 0.
  std::vector<std::uint32_t> values(10, 0);
  values[0] = allowTempChat;
  values[1] = friendValidateType;
  values[7] = vote;
  values[8] = afficheSend;
  values[9] = afficheDelete;
  return values;
}

PersonSettings::PersonSettings(Directory& directory) : m_directory(directory) {
  m_directory.Execute(
      "CREATE TABLE IF NOT EXISTS person_setting(user_id INTEGER PRIMARY KEY, "
      "allow_temp_chat INTEGER, friend_validate_type INTEGER, vote INTEGER, "
      "affiche_send INTEGER, affiche_delete INTEGER, update_time INTEGER)");
}

PersonSetting PersonSettings::Load(std::uint32_t userId) const {
  SqlStatement query(m_directory.Database(),
                     "SELECT allow_temp_chat,friend_validate_type,vote,affiche_send,"
                     "affiche_delete,update_time FROM person_setting WHERE user_id=?");
  query.Bind(1, std::int64_t{userId});
  // Starts with the struct's defaults, which are what the caller gets when there is no row.
  PersonSetting setting;
  if (query.Step()) {
    setting.allowTempChat = static_cast<std::uint32_t>(query.Int(0));
    setting.friendValidateType = static_cast<std::uint32_t>(query.Int(1));
    setting.vote = static_cast<std::uint32_t>(query.Int(2));
    setting.afficheSend = static_cast<std::uint32_t>(query.Int(3));
    setting.afficheDelete = static_cast<std::uint32_t>(query.Int(4));
    setting.updateTime = static_cast<std::uint32_t>(query.Int(5));
  }
  return setting;
}

void PersonSettings::Save(std::uint32_t userId, const PersonSetting& setting) {
  // REPLACE swaps the entire row, so a caller changing one setting must pass the others too, for
  // instance from Load. The update time is also taken as given, not from the clock.
  SqlStatement save(m_directory.Database(),
                    "INSERT OR REPLACE INTO person_setting(user_id,allow_temp_chat,"
                    "friend_validate_type,vote,affiche_send,affiche_delete,update_time) "
                    "VALUES(?,?,?,?,?,?,?)");
  const std::int64_t values[] = {userId,
                                 setting.allowTempChat,
                                 setting.friendValidateType,
                                 setting.vote,
                                 setting.afficheSend,
                                 setting.afficheDelete,
                                 setting.updateTime};
  // SQL parameters count from 1, the array from 0. The array's order and length must match the
  // column list above.
  for (int i = 0; i < 7; ++i)
    save.Bind(i + 1, values[i]);
  save.Step();
}
