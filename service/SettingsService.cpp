/*
 * Stores do-not-notify lists, personal settings and organisation configurations in the directory's
 * database and serves them to clients. A change request is checked, stored with a new time from
 * m_clock, answered to the asking terminal, and then followed by the full list to all the user's
 * sessions. The body builders read the database afresh, so a list sent after a change shows what
 * was stored. A body that does not divide into 32-bit numbers gets no answer.
 */
#include "SettingsService.h"
#include "BodyBytes.h"

#include <vector>

#include "CommandNumbers.h"
#include "FieldRoutines.h"
#include "NumberText.h"
#include "PersonQueries.h"
#include "SqlStatement.h"
#include "Utf8Fields.h"

namespace {

// Items of the personal-settings change 170, sent as {item, value} pairs.
constexpr std::uint32_t kItemAllowTempChat = 1;
constexpr std::uint32_t kItemValidateType = 2;
// The organisation configuration every organisation has until the hook changes it: product
// type 1, organisation type 2, no extra rights, no circle.
constexpr std::uint32_t kOrgConfigTime = 1700000000;
// Not kept in org_config, so the hook cannot change it and OrgConfig adds it to every body.
constexpr std::uint32_t kOrgType = 2;

// Reads the whole body as 32-bit numbers and fails when bytes are left over. An empty body
// succeeds with no values, so callers must check the size before they index.
bool ReadBodyU32s(const InboundPacket& request, std::vector<std::uint32_t>& values) {
  if (request.BodySize() % 4 != 0) return false;
  const std::uint8_t* cursor = request.Body();
  std::size_t remaining = request.BodySize();
  values.resize(remaining / 4);
  for (std::uint32_t& value : values)
    ReadU32(value, remaining, cursor);
  return true;
}

}  // namespace

SettingsService::SettingsService(Directory& directory)
    : m_directory(directory), m_settings(directory) {
  // The three-column key of nohint keeps each target once per user and kind, which the INSERT OR
  // IGNORE below relies on.
  m_directory.Execute(
      "CREATE TABLE IF NOT EXISTS nohint(user_id INTEGER, kind INTEGER, target_id INTEGER, "
      "PRIMARY KEY(user_id, kind, target_id));"
      "CREATE TABLE IF NOT EXISTS nohint_time(user_id INTEGER PRIMARY KEY, update_time INTEGER);"
      "CREATE TABLE IF NOT EXISTS org_config(org_id INTEGER PRIMARY KEY, product_type INTEGER, "
      "priv_q INTEGER, is_circle INTEGER, update_time INTEGER);");
}

void SettingsService::SendNoHintList(ServiceHub& hub, std::uint32_t senderId,
                                     const InboundPacket& /*request*/) {
  hub.Answer(CMDG_NO_HINT_LIST, NoHintList(senderId).Get());
}

void SettingsService::SendSettingsList(ServiceHub& hub, std::uint32_t senderId,
                                       const InboundPacket& /*request*/) {
  hub.Answer(CMDG_PERSONAL_SETTINGS_LIST, SettingsList(senderId).Get());
}

void SettingsService::OnNoHintChange(ServiceHub& hub, std::uint32_t senderId,
                                     const InboundPacket& request) {
  // At least three values are required before 3 is subtracted from the unsigned size, which would
  // otherwise wrap. A count that differs from the ids present gets no answer.
  std::vector<std::uint32_t> values;
  // {transaction, operation, n, n ids}
  if (!ReadBodyU32s(request, values) || values.size() < 3 || values[2] != values.size() - 3) return;
  // Bit 0 is the kind and bit 1 means remove. The body {7, 3, 2, 40, 41} has five values, so its
  // count of 2 fits, and operation 3 removes 40 and 41 from kind 1. Operations above 3 are
  // answered with result 1 and change nothing.
  const std::uint32_t operation = values[1];
  const std::uint32_t time = m_clock.Next();
  std::uint16_t result = 1;
  if (operation <= 3) {
    result = 0;
    const bool remove = (operation & 2) != 0;
    for (std::size_t i = 3; i < values.size(); ++i) {
      // Adding an id already listed or removing one that is absent has no effect and still counts
      // as success.
      SqlStatement change(m_directory.Database(),
                          remove ? "DELETE FROM nohint WHERE user_id=? AND kind=? AND target_id=?"
                                 : "INSERT OR IGNORE INTO nohint(user_id,kind,target_id) "
                                   "VALUES(?,?,?)");
      change.Bind(1, std::int64_t{senderId});
      change.Bind(2, std::int64_t{operation & 1});
      change.Bind(3, std::int64_t{values[i]});
      change.Step();
    }
    SqlStatement stamp(m_directory.Database(),
                       "INSERT OR REPLACE INTO nohint_time(user_id,update_time) VALUES(?,?)");
    stamp.Bind(1, std::int64_t{senderId});
    stamp.Bind(2, std::int64_t{time});
    stamp.Step();
  }
  BodyBytes body;
  body.U32(values[0]).U16(result).U16(0).U32(time);
  hub.Answer(CMDG_NO_HINT_CHANGE_ANSWER, body.Get());
  if (result == 0) hub.SendTo(senderId, CMDG_NO_HINT_LIST, NoHintList(senderId).Get());
}

BodyBytes SettingsService::NoHintList(std::uint32_t userId) const {
  SqlStatement stamp(m_directory.Database(), "SELECT update_time FROM nohint_time WHERE user_id=?");
  stamp.Bind(1, std::int64_t{userId});
  // A user who has never changed the list has no row and gets time 0.
  const auto time = stamp.Step() ? static_cast<std::uint32_t>(stamp.Int(0)) : 0u;
  std::vector<std::uint32_t> lists[2];
  // The table keeps its implicit rowid, which grows with each insert, so ids come back in the
  // order they were added.
  SqlStatement query(m_directory.Database(),
                     "SELECT kind,target_id FROM nohint WHERE user_id=? ORDER BY rowid");
  query.Bind(1, std::int64_t{userId});
  while (query.Step())
    lists[query.Int(0) == 0 ? 0 : 1].push_back(static_cast<std::uint32_t>(query.Int(1)));
  // An empty list still writes its count. With 40 and 41 in kind 0 and nothing in kind 1 the body
  // is time, 2, 40, 41, 0.
  BodyBytes body;
  body.U32(time);
  for (const auto& list : lists)
    body.U32(static_cast<std::uint32_t>(list.size())).U32s(list);
  return body;
}

void SettingsService::OnSettingsChange(ServiceHub& hub, std::uint32_t senderId,
                                       const InboundPacket& request) {
  std::vector<std::uint32_t> values;
  if (!ReadBodyU32s(request, values) || values.empty()) return;
  // A working copy: pairs are applied to it one by one, and it is saved only if all of them pass.
  PersonSetting setting = m_settings.Load(senderId);
  // {item, value} pairs after the transaction number; an unknown item or value refuses all.
  bool accepted = values.size() % 2 == 1 && values.size() > 1;
  // {9, 1, 0, 2, 3} sets allowTempChat to 0 and friendValidateType to 3. With a last value of 4
  // the second pair fails and the first is discarded with it. If an item appears twice, the later
  // value wins.
  for (std::size_t i = 1; accepted && i + 1 < values.size(); i += 2) {
    const std::uint32_t value = values[i + 1];
    if (values[i] == kItemAllowTempChat && value <= 1) {
      setting.allowTempChat = value;
    } else if (values[i] == kItemValidateType && value <= 3) {
      setting.friendValidateType = value;
    } else {
      accepted = false;
    }
  }
  // A refusal reports the time already stored, since nothing changed.
  std::uint32_t time = m_settings.Load(senderId).updateTime;
  if (accepted) {
    time = setting.updateTime = m_clock.Next();
    m_settings.Save(senderId, setting);
  }
  // Here 1 means accepted and 0 refused, the reverse of the result in the do-not-notify answer.
  BodyBytes body;
  body.U32(values[0]).U32(accepted ? 1 : 0).U32(time);
  hub.Answer(CMDG_PERSONAL_SETTINGS_ANSWER, body.Get());
  if (accepted) hub.SendTo(senderId, CMDG_PERSONAL_SETTINGS_LIST, SettingsList(senderId).Get());
}

BodyBytes SettingsService::SettingsList(std::uint32_t userId) const {
  const PersonSetting setting = m_settings.Load(userId);
  const std::vector<std::uint32_t> values = setting.Values();
  BodyBytes body;
  body.U32(setting.updateTime).U32(static_cast<std::uint32_t>(values.size())).U32s(values);
  return body;
}

BodyBytes SettingsService::OrgConfig(std::uint32_t userId) const {
  // The order is product type, organisation type, extra rights, circle. After the hook stores 3, 5
  // and 1, the body is time, 4, 3, 2, 5, 1.
  std::vector<std::uint32_t> values = {1, kOrgType, 0, 0};
  std::uint32_t time = kOrgConfigTime;
  SqlStatement row(m_directory.Database(),
                   "SELECT product_type, priv_q, is_circle, update_time FROM org_config "
                   "WHERE org_id=?");
  // An account without an organisation falls back to id 0, as it does in OnHook, so the row
  // written there is the one read here.
  row.Bind(1, std::int64_t{OrganisationOf(m_directory, userId).value_or(0)});
  if (row.Step()) {
    values = {static_cast<std::uint32_t>(row.Int(0)), kOrgType,
              static_cast<std::uint32_t>(row.Int(1)), static_cast<std::uint32_t>(row.Int(2))};
    time = static_cast<std::uint32_t>(row.Int(3));
  }
  BodyBytes body;
  body.U32(time).U32(static_cast<std::uint32_t>(values.size())).U32s(values);
  return body;
}

void SettingsService::SendOrgConfig(ServiceHub& hub, std::uint32_t senderId,
                                    const InboundPacket& /*request*/) {
  hub.Answer(CMDG_ORG_SETTINGS, OrgConfig(senderId).Get());
}

std::optional<std::string> SettingsService::OnHook(ServiceHub& hub,
                                                   const std::vector<std::string>& words) {
  // The caller must pass at least one word. Nothing is returned for a command that belongs
  // elsewhere, while a recognised one gets an "ok" or "error" text.
  if (words[0] != "org-config") return std::nullopt;
  if (words.size() != 5) return "error usage: org-config <account> <product> <rights> <circle>";
  const auto userId = PersonIdOf(m_directory, words[1]);
  if (!userId) return "error no such account";
  // All three values are parsed before the store, so a bad one leaves the old configuration
  // untouched.
  std::vector<std::uint32_t> values;
  for (std::size_t i = 2; i < 5; ++i) {
    const auto value = ParseNumber<std::uint32_t>(words[i]);
    if (!value) return "error bad value";
    values.push_back(*value);
  }
  // org_id is the primary key, so a repeated command replaces the organisation's row instead of
  // adding another.
  SqlStatement store(m_directory.Database(),
                     "INSERT OR REPLACE INTO org_config(org_id, product_type, priv_q, is_circle, "
                     "update_time) VALUES(?,?,?,?,?)");
  store.Bind(1, std::int64_t{OrganisationOf(m_directory, *userId).value_or(0)});
  for (int i = 0; i < 3; ++i)
    store.Bind(2 + i, std::int64_t{values[static_cast<std::size_t>(i)]});
  store.Bind(5, std::int64_t{m_clock.Next()});
  store.Step();
  // The number is how many sessions of the named account were reached, 0 when it is offline; the
  // configuration is stored either way. Other members of the organisation are sent nothing here
  // and see the change when they ask.
  return "ok " + std::to_string(hub.SendTo(*userId, CMDG_ORG_SETTINGS, OrgConfig(*userId).Get()));
}
