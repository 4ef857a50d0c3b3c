#pragma once
// The rows of the message box's tables (msgbox.db), kept in the process-wide message-box
// lists: one entry per conversation or notice source (msgboxmain) and its items
// (msgboxsingle, msgboxmulti).

#include <QString>

#include <cstdint>

// One row of msgboxmain.
struct MsgBoxEntry {
  std::int32_t id = -1;
  std::int32_t log_from = 0;
  std::int32_t reserved1 = -1;
  std::int32_t count = 0;
  std::int32_t type = -1;
  std::int32_t reserved2 = 1;
  std::int32_t buildid = -1;
  std::int32_t meetingid = -1;
  std::int64_t logtimeend = 0;
  QString subject;
  QString bd_rtf;
  QString log_to;
  QString recvsid;
  std::int32_t reserved3 = 0;
  std::int32_t reserved4 = 0;
};

// One row of msgboxsingle or msgboxmulti.
struct MsgBoxItem {
  std::int32_t log_id = 0;
  std::int32_t type = 0;
  std::int32_t reserved1 = 1;
  std::int32_t log_from = 0;
  std::int32_t state = 0;
  std::int64_t logtime = 0;
  std::int64_t file_size = 0;
  std::int32_t file_id = 0;
  QString file_name;
  QString log_to;
  QString content;
  QString style;
  std::int64_t recvsid = 0;
};
