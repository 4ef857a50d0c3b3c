#pragma once
// The installer's own log, install_log.txt in the installer folder: UTF-16 little-endian,
// started with a byte-order mark, only appended to. One lock serialises every writer, so lines
// of the wizard and of a worker never interleave. No path of a user's data and no digest goes
// into a line beyond what the callers name.

#include <QString>

namespace InstallLog {

// Opens (creates) the log in the folder; when it cannot be opened, logging is off.
void Open(const QString& installerFolder);
void Close();
// Appends "error <local time> <file>:<line> " and the text (callers end it with "\r\n"); a
// null source file leaves out the file and line.
void Write(const char* sourceFile, unsigned long line, const QString& text);
// The last system error of the calling thread as "<number> - <text>".
QString FormatLastError();

}  // namespace InstallLog

#define PQ_INSTALL_LOG(text) InstallLog::Write(__FILE__, __LINE__, (text))
