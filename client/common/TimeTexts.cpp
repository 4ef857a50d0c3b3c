/*
 * Turns seconds since 1970 into local-time texts, parses such a text back into seconds, and prints
 * byte counts with a unit. Formatting goes through one conversion to calendar fields and a shared
 * time-of-day part, while parsing reads numbers and separators in turn and lets mktime combine the
 * fields.
 */
#include "TimeTexts.h"

#include <ctime>

#include "WinFormat.h"

namespace {

std::tm LocalTime(std::int64_t time) {
  const auto seconds = static_cast<std::time_t>(time);
  std::tm local{};
  // localtime_r fills the caller's struct; localtime would share one static buffer between
  // threads.
  localtime_r(&seconds, &local);
  return local;
}

QString TimeOfDay(const std::tm& local, bool withSeconds) {
  return withSeconds ? WinFormat(u"%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec)
                     : WinFormat(u"%02d:%02d", local.tm_hour, local.tm_min);
}

// Reads what "%d" of scanf reads: blanks, an optional sign, digits. False when there is no
// number at pos.
bool ReadNumber(QStringView text, qsizetype& pos, int& value) {
  while (pos < text.size() && text[pos].isSpace())
    ++pos;
  qsizetype i = pos;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  const qsizetype digitsStart = i;
  long long number = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && number < 1'000'000'000) {
    number = number * 10 + (text[i++].unicode() - u'0');
  }
  // A sign without digits fails here with value untouched, so the field in ParseDateTime keeps its
  // 0.
  if (i == digitsStart) return false;
  value = static_cast<int>(negative ? -number : number);
  pos = i;
  return true;
}

}  // namespace

QString FormatMessageTime(int style, std::int64_t time) {
  const std::tm local = LocalTime(time);
  const int year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
  switch (style) {
    case 0:
      return WinFormat(u"%d-%02d-%02d %s", year, month, day, TimeOfDay(local, true));
    case 1:
      return WinFormat(u"%d年%02d月%02d日 %s", year, month, day, TimeOfDay(local, true));
    case 2: {
      const std::tm now = LocalTime(std::time(nullptr));
      // Compares local calendar years, not elapsed time: on 1 January a message from the evening
      // before already shows its year.
      if (local.tm_year < now.tm_year) {
        return WinFormat(u"%d年%d月%d日 %s", year, month, day, TimeOfDay(local, false));
      }
      return WinFormat(u"%d月%d日 %s", month, day, TimeOfDay(local, false));
    }
    default:
      return {};
  }
}

QString FormatShortTime(std::int64_t time) {
  const std::tm local = LocalTime(time);
  return WinFormat(u"%d-%02d-%02d %s", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   TimeOfDay(local, false));
}

std::int64_t ParseDateTime(QStringView text) {
  // year - month - day hour : minute : second; a field that cannot be read ends the parse.
  static const char16_t kSeparators[] = {u'-', u'-', u' ', u':', u':'};
  int fields[6] = {};
  qsizetype pos = 0;
  for (int i = 0; i < 6; ++i) {
    if (!ReadNumber(text, pos, fields[i])) break;
    if (i == 5) break;
    const char16_t separator = kSeparators[i];
    if (separator == u' ') {
      // A blank in the format matches any white space, also none.
      while (pos < text.size() && text[pos].isSpace())
        ++pos;
    } else if (pos < text.size() && text[pos] == separator) {
      ++pos;
    } else {
      break;
    }
  }
  std::tm local{};
  // tm counts years from 1900 and months from 0, and mktime carries out-of-range fields over:
  // "2014" alone gives month -1 and day 0, which is 30 November 2013.
  local.tm_year = fields[0] - 1900;
  local.tm_mon = fields[1] - 1;
  local.tm_mday = fields[2];
  local.tm_hour = fields[3];
  local.tm_min = fields[4];
  local.tm_sec = fields[5];
  // -1 makes mktime work out whether daylight saving time applies on that date; 0 would declare
  // that it does not.
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local));
}

QString FormatFileSize(std::int64_t size) {
  if (size < 0) return WinFormat(u"%dB", size);
  // The shift drops the bytes below a whole megabyte: 1,610,612,736 gives 1536 and prints
  // "1.50GB". The comparison is strict, so exactly 1,073,741,824 prints "1024.00MB".
  if (size > 1'073'741'824) return WinFormat(u"%.2fGB", static_cast<double>(size >> 20) / 1024);
  if (size > 1'048'576) return WinFormat(u"%.2fMB", static_cast<double>(size >> 10) / 1024);
  if (size > 1024) return WinFormat(u"%.2fKB", static_cast<double>(size) / 1024);
  return WinFormat(u"%dB", size);
}
