/*
 * Applies the service's settings answers to the local database and tells the windows about them.
 * Both list answers share one body form, which is read and checked whole before anything is
 * written. How many values arrived decides which fields are taken, so shorter answers still work.
 * Stored update times decide whether the personal settings are rewritten and whether an
 * organisation row already exists; the organisation values themselves go to the main window as a
 * heap record.
 */
#include "SettingsRoutines.h"

#include <optional>
#include <vector>

#include "AppChannel.h"
#include "ContactSettings.h"
#include "CopyFields.h"
#include "FieldRoutines.h"
#include "Log.h"
#include "PostQueue.h"
#include "RecentStatements.h"
#include "StatementSupport.h"

namespace {

// The vote right's code of message 3139.
constexpr WPARAM kVoteRightEvent = 7;

struct ValueList {
  std::uint32_t updateTime = 0;
  std::vector<std::uint32_t> values;
};

// The body {update time, n, n values}; nothing when it is cut.
std::optional<ValueList> ReadValueList(const PacketCopy& copy) {
  CopyBody body = ReassembledBody(copy);
  ValueList list;
  std::uint32_t count = 0;
  // The count is checked against the bytes left after both numbers were read, before the vector is
  // sized by it. With 10 bytes left, at most 2 values pass. Dividing avoids the overflow that
  // count * 4 could have, and the check is why the reads below need no test of their own.
  if (!ReadU32(list.updateTime, body.remaining, body.cursor) ||
      !ReadU32(count, body.remaining, body.cursor) || count > body.remaining / 4)
    return std::nullopt;
  list.values.resize(count);
  for (std::uint32_t& value : list.values)
    ReadU32(value, body.remaining, body.cursor);
  return list;
}

// The update_time of row 1 of a settings table: nothing when there is no row or the query
// failed (logged).
std::optional<std::uint32_t> StoredUpdateTime(const QString& sql) {
  std::optional<std::uint32_t> time;
  ForEachRow(MainDatabasePath(), sql, {},
             [&](const CSqlite& db) { time = static_cast<std::uint32_t>(db.GetInt64At(0)); });
  return time;
}

// Needs at least 8 values, which the caller checks, since values[7] is read at once.
void SaveRights(const std::vector<std::uint32_t>& values, std::uint32_t updateTime) {
  PostToAppCenter(kMsgVoteEvent, kVoteRightEvent, static_cast<LPARAM>(values[7]));
  ContactPrivileges rights;
  // The present rights are loaded first because the whole record is saved again below: an answer
  // of 8 values changes only the vote right and the update time, and the two further rights go
  // back as loaded.
  GetContactPrivileges(rights);
  rights.vote = static_cast<std::int32_t>(values[7]);
  if (values.size() >= 9) rights.affiche_send = static_cast<std::int32_t>(values[8]);
  if (values.size() >= 10) rights.affiche_delete = static_cast<std::int32_t>(values[9]);
  rights.update_time = static_cast<std::int32_t>(updateTime);
  SaveContactPrivileges(rights);
}

}  // namespace

OrgConfigRecord& CurrentOrgConfig() {
  static OrgConfigRecord current;
  return current;
}

void OnPersonalSettingAck(const PacketCopy& copy) {
  const std::uint32_t transactionId = CopyU32(copy, 12);
  const std::uint32_t updateTime = CopyU32(copy, 20);
  // Here 1 means success and 0 failure. On success only the update time is written; other codes
  // are ignored.
  switch (CopyU32(copy, 16)) {
    case 0:
      LogError(__FILE__, __LINE__, u"失败：服务器更新个人设置transid=%lu,update_time=%lu\r\n",
               transactionId, updateTime);
      break;
    case 1:
      if (!ExecuteSqlOnFile(u"update contactset set update_time=? where id=1;"_qs,
                            MainDatabasePath(), {updateTime}))
        LogError(__FILE__, __LINE__, u"更新个人设置更新时间失败\r\n");
      break;
    default:
      break;
  }
}

void OnPersonalSetting(const PacketCopy& copy) {
  const auto list = ReadValueList(copy);
  if (!list) return;
  const std::vector<std::uint32_t>& values = list->values;
  std::optional<std::uint32_t> stored =
      StoredUpdateTime(u"SELECT update_time FROM contactset where id=1;"_qs);
  // Without a stored time a row is inserted if both settings arrived. Time 0 then stands for
  // "never updated", so the update below normally runs as well and writes the same values to row
  // 1.
  if (!stored) {
    if (values.size() >= 2)
      ExecuteSqlOnFile(
          u"insert into contactset(allow_temp_chat,friend_validate_type,update_time) "
          u"values (?,?,?);"_qs,
          MainDatabasePath(), {values[0], values[1], list->updateTime});
    stored = 0;
  }
  // Equal times mean the stored settings are current. With a single value only allow_temp_chat is
  // changed and friend_validate_type keeps its content.
  if (*stored != list->updateTime && !values.empty()) {
    const bool written =
        values.size() >= 2
            ? ExecuteSqlOnFile(
                  u"update contactset set allow_temp_chat=?,friend_validate_type=?,"
                  u"update_time=? where id=1;"_qs,
                  MainDatabasePath(), {values[0], values[1], list->updateTime})
            : ExecuteSqlOnFile(
                  u"update contactset set allow_temp_chat=?,update_time=? where id=1;"_qs,
                  MainDatabasePath(), {values[0], list->updateTime});
    if (!written) LogError(__FILE__, __LINE__, u"更新个人设置更新失败\r\n");
  }
  // The rights are saved even when the update time is unchanged, as they are not part of the
  // comparison above.
  if (values.size() >= 8) SaveRights(values, list->updateTime);
}

void OnOrgConfig(const PacketCopy& copy) {
  const auto list = ReadValueList(copy);
  if (!list) return;
  const std::vector<std::uint32_t>& values = list->values;
  auto record = std::make_unique<OrgConfigRecord>();
  // Values missing from a short answer get defaults: product type 1, the others 0. The second
  // value, values[1], is not used.
  record->productType = values.size() > 0 ? values[0] : 1;
  record->privQ = values.size() > 2 ? values[2] : 0;
  record->isCircle = values.size() > 3 ? values[3] : 0;
  // Every sign-in records organisation type 2, and the friend logic depends on it.
  record->orgType = 2;
  record->updateTime = list->updateTime;
  if (StoredUpdateTime(u"SELECT update_time FROM org_conf where id=1;"_qs)) {
    OrgConfigRecord current = CurrentOrgConfig();
    // The new time is copied into the local copy before comparing, so an answer that differs only
    // in its time counts as unchanged and posts nothing.
    current.updateTime = record->updateTime;
    if (current == *record) return;
    // The record's ownership moves into the post, so it must not be used afterwards. This path
    // leaves the org_conf row as it is.
    PostToWindow(GetMainWindowHandle(), kMsgOrgConfigNotice, kNoticeOrgConfig, std::move(record));
    return;
  }
  // With no row yet, the values are stored here first and the main window gets the sub-code for a
  // first configuration.
  ExecuteSqlOnFile(
      u"insert into org_conf(product_type,org_type,priv_q,is_circle,update_time) "
      u"values (?,?,?,?,?);"_qs,
      MainDatabasePath(),
      {record->productType, record->orgType, record->privQ, record->isCircle, record->updateTime});
  PostToWindow(GetMainWindowHandle(), kMsgOrgConfigNotice, kNoticeOrgConfigFirst,
               std::move(record));
}
