#pragma once
// Times and file sizes as the texts the user sees. Times are seconds since 1970 (UTC) shown
// in the machine's local time zone. Stateless and thread-safe.

#include <QString>
#include <QStringView>

#include <cstdint>

// Style 0 "2014-03-05 08:07:09"; 1 "2014年03月05日 08:07:09"; 2 "3月5日 08:07" within the
// current year, else "2013年12月31日 08:07"; any other style gives an empty text.
QString FormatMessageTime(int style, std::int64_t time);
// "2014-03-05 08:07".
QString FormatShortTime(std::int64_t time);
// The local time named by "year-month-day hour:minute:second"; missing fields count as 0.
std::int64_t ParseDateTime(QStringView text);
// "1024B", "1.00KB", "1.50MB", "1.50GB": rounded down to the unit step before printing.
QString FormatFileSize(std::int64_t size);
