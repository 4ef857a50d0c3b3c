#pragma once
// One friend or group verification event of table friendlog.

#include <QString>

#include <cstdint>

#include "ColumnTable.h"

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

// The fields by column name (ColumnTable.h).
inline constexpr Column<VerifyMessage> kVerifyMessageColumns[] = {
    {u"id", &VerifyMessage::id},           {u"type", &VerifyMessage::type},
    {u"partner", &VerifyMessage::partner}, {u"groupsid", &VerifyMessage::groupsid},
    {u"reqid", &VerifyMessage::reqid},     {u"opid", &VerifyMessage::opid},
    {u"remark", &VerifyMessage::remark},   {u"groupname", &VerifyMessage::groupname},
    {u"opname", &VerifyMessage::opname},   {u"groupsynopsis", &VerifyMessage::groupsynopsis},
    {u"logtime", &VerifyMessage::logtime},
};
