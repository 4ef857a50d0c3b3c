#pragma once
// The program log: one UTF-16LE text file per signed-in account,
// <data folder>/kivuser/<account>/exe_log.txt.
//
// The log exists only after sign-in: until OpenLogFile has run every call does nothing, so
// start-up and login code may log freely. Any thread may log; one entry (header and text) is
// written under the log lock, so entries never interleave. No line end is added: callers end
// their texts with "\r\n". The log never reports its own failures.

#include <QString>
#include <QStringView>

#include <cstdint>

#include "WinFormat.h"

// Opens the account's log (SessionPaths::Account, AppPaths::DataFolder). A log above
// 8,000,000 bytes is first moved aside to exe_log_<seconds since 1970>.txt; a new or empty
// file starts with the byte-order mark FF FE. When the log could not be moved and holds
// 10,000,000 bytes or more, this run writes to <data folder>/exe_log.txt instead, which
// starts with FF FE and the first 65,536 bytes of the oversized log. When the file cannot be
// opened the log is on but writes nothing.
void OpenLogFile();
// Closes the log file; later calls write nothing until OpenLogFile runs again.
void CloseLogFile();
bool IsLogOpen();

// Writes one error entry: "error <yyyy-mm-dd hh:mm:ss> <source file name>:<line> " and the
// text. The source file name is the last component of sourcePath ('/' or '\' separated); a
// null sourcePath gives the header without the source position. A null text writes nothing.
void LogErrorText(const char* sourcePath, std::uint32_t line, QStringView text);
// Writes one information entry: "info  <yyyy-mm-dd hh:mm:ss> " and the text.
void LogInfoText(QStringView text);

// LogError(__FILE__, __LINE__, u"打开文件失败：%s\r\n", path). Without arguments the text is
// written as it stands; with arguments it is a WinFormat format.
template <typename... Args>
void LogError(const char* sourcePath, std::uint32_t line, QStringView text, const Args&... args) {
  if (!IsLogOpen()) return;
  if constexpr (sizeof...(Args) == 0) {
    LogErrorText(sourcePath, line, text);
  } else {
    if (text.isNull()) return;
    LogErrorText(sourcePath, line, WinFormat(text, args...));
  }
}

template <typename... Args>
void LogInfo(QStringView text, const Args&... args) {
  if (!IsLogOpen()) return;
  if constexpr (sizeof...(Args) == 0) {
    LogInfoText(text);
  } else {
    if (text.isNull()) return;
    LogInfoText(WinFormat(text, args...));
  }
}

// The calling thread's last system error (errno) as "<number> - <message>", for log texts.
QString GetLastErrorText();
