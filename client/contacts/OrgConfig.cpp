/*
 * Keeps the organisation settings held in memory in step with row 1 of org_conf and turns a
 * received record into instructions for the window. Load fills the held record, and Apply compares
 * new records against it, so Load has to come first. Apply and ConfirmRestart both write through
 * Store.
 */
#include "OrgConfig.h"

#include "Log.h"
#include "SettingsRoutines.h"
#include "Sqlite.h"
#include "UserFolders.h"

void COrgConfig::Load() {
  OrgConfigRecord& held = CurrentOrgConfig();
  CSqlite db;
  // Set before the first early return, so it holds even when the database cannot be opened; the
  // other fields then keep their values.
  held.orgType = 2;
  if (db.Open(UserFolders::MainDbPath()) != 0) return;
  if (db.ExecuteQuery(QStringLiteral(
          "select product_type,is_circle,update_time,priv_q from org_conf where id=1")) != 0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return;
  }
  if (db.NextRow() != 0) return;
  held.productType = static_cast<std::uint32_t>(db.GetIntAt(0));
  held.isCircle = static_cast<std::uint32_t>(db.GetIntAt(1));
  held.updateTime = static_cast<std::uint32_t>(db.GetInt64At(2));
  held.privQ = static_cast<std::uint32_t>(db.GetIntAt(3));
}

bool COrgConfig::Store(const OrgConfigRecord& record) {
  CSqlite db;
  const bool stored =
      db.Open(UserFolders::MainDbPath()) == 0 &&
      db.Execute(QStringLiteral("update org_conf set product_type=?,org_type=?,is_circle=?,"
                                "update_time=? where id=1;"),
                 {record.productType, record.orgType, record.isCircle, record.updateTime}) == 0;
  if (!stored) LogError(__FILE__, __LINE__, u"邮局参数更新数据库失败\r\n");
  return stored;
}

// With orgType 2 held, a first record with orgType 1 gives goOffline and askRestart, and a second
// one is stored and gives quit. The held record stays unchanged on this path, so the repeat still
// counts as a switch.
COrgConfig::Outcome COrgConfig::Apply(const OrgConfigRecord& record) {
  OrgConfigRecord& held = CurrentOrgConfig();
  Outcome outcome;
  outcome.circleChanged = record.isCircle != held.isCircle;
  if (record.orgType == held.orgType) {
    // Compared before the held fields are overwritten below; an unchanged update time saves the
    // database write.
    if (record.updateTime != held.updateTime) Store(record);
    outcome.productChanged = record.productType != held.productType;
    held.productType = record.productType;
    held.orgType = record.orgType;
    held.isCircle = record.isCircle;
    held.privQ = record.privQ;
    held.updateTime = record.updateTime;
    return outcome;
  }
  outcome.goOffline = true;
  if (m_switchAnnounced) {
    Store(record);
    outcome.quit = true;
    return outcome;
  }
  m_switchAnnounced = true;
  outcome.askRestart = true;
  return outcome;
}

void COrgConfig::ConfirmRestart(const OrgConfigRecord& record) {
  Store(record);
}
