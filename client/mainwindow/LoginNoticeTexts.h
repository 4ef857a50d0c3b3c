#pragma once
// Texts of the sign-in notices and of the list of signed-in terminals.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

#include "CityRecord.h"

struct LoginTerminalRecord;

// The greeting for the local time of day: "早安" before 6:00, "早上好" before 8:00, "上午好"
// before 12:00, "中午好" before 13:00, "下午好" before 18:00, then "晚上好"; empty for an
// invalid time.
QString GreetingForHour(const QDateTime& time);
// "MM月DD日 HH:MM" of a time in seconds since 1970, in local time.
QString FormatLoginTime(std::int64_t time);
// "major.minor" of a dotted version text; a text without a dot gives nothing.
QString ShortVersionText(const QString& version);
// The version of a terminal's client: the name that the client-version table gives for the
// version key and terminal kind, cut to its first two dot-separated parts; a name without a
// dot is kept whole; nothing when the table has no such entry.
QString LookupClientVersion(std::uint32_t key, std::int32_t terminalKind);
// What a terminal is called in the list of sign-ins: "手机<title> <version>(<device>)" for
// a phone (its version looked up by the record's version key, the value the server sends
// after the login id), else "PC <title>".
QString FormatTerminalName(const LoginTerminalRecord& record, const QString& title);
// The name of the first city with this id (compared as decimal text), or "未知" (logged).
QString FindCityName(const std::vector<CityRecord>& cities, const QString& cityIdText);
// Device codes 2 to 7 are phones.
bool IsPhoneTerminal(std::int32_t kind);
