#pragma once
// A public group as the join window shows it: what the group search returns for a group.

#include <QString>

#include <cstdint>

struct GroupApplyInfo {
  std::uint32_t sid = 0;
  QString name;
  QString synopsis;
  std::uint16_t validateType = 0;  // 0 anyone may join, 1 verification, 2 nobody
  std::uint32_t masterId = 0;
  QString masterName;
};
