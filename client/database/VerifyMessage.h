#pragma once
// One friend or group verification event of table friendlog.

#include <QString>

#include <cstdint>

struct VerifyMessage {
  std::int32_t id = 0;
  std::int32_t type = 0;  // 13-30 friend events, 31-50 group events
  std::int32_t groupsid = 0;
  std::int32_t partner = 0;
  std::int32_t opid = 0;
  std::int32_t reqid = 0;
  std::int32_t logtime = 0;
  QString remark;
  QString groupsynopsis;
  QString groupname;
  QString opname;
};
