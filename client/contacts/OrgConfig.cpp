#include "OrgConfig.h"

#include "Log.h"
#include "SettingsRoutines.h"
#include "Sqlite.h"
#include "UserFolders.h"

void COrgConfig::Load() {
  CSqlite db;
  m_held.orgType = 2;
  if (db.Open(UserFolders::MainDbPath()) != 0) return;
  if (db.ExecuteQuery(QStringLiteral(
          "select product_type,is_circle,update_time from org_conf where id=1")) != 0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return;
  }
  if (db.NextRow() != 0) return;
  m_held.productType = static_cast<std::uint32_t>(db.GetIntAt(0));
  m_held.isCircle = static_cast<std::uint32_t>(db.GetIntAt(1));
  m_held.updateTime = static_cast<std::uint32_t>(db.GetInt64At(2));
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

COrgConfig::Outcome COrgConfig::Apply(const OrgConfigRecord& record) {
  Outcome outcome;
  outcome.circleChanged = record.isCircle != m_held.isCircle;
  if (record.orgType == m_held.orgType) {
    if (record.updateTime != m_held.updateTime) Store(record);
    outcome.productChanged = record.productType != m_held.productType;
    m_held = {record.productType, record.orgType, record.isCircle, record.updateTime};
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
