/*
 * Formats times, versions, terminal names and city names for the sign-in notice and the list of
 * terminals. The functions keep no state of their own, and missing data yields an empty text or a
 * fallback instead of an error result.
 */
#include "LoginNoticeTexts.h"

#include <QStringList>

#include "Log.h"
#include "SignInValues.h"
#include "TextHelpers.h"

QString GreetingForHour(const QDateTime& time) {
  if (!time.isValid()) return {};
  const QTime local = time.toLocalTime().time();
  const int minutes = local.hour() * 60 + local.minute();
  struct Band {
    int below;
    const char16_t* greeting;
  };
  // The bounds are exclusive minutes of the day in ascending order, because the first match wins:
  // 11:59 is 719 and gives "上午好", 12:00 is 720 and gives "中午好".
  static constexpr Band kBands[] = {{360, u"早安"},   {480, u"早上好"},  {720, u"上午好"},
                                    {780, u"中午好"}, {1080, u"下午好"}, {1440, u"晚上好"}};
  for (const Band& band : kBands) {
    if (minutes < band.below) return QString::fromUtf16(band.greeting);
  }
  return {};
}

QString FormatLoginTime(std::int64_t time) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(time).toLocalTime();
  return QStringLiteral("%1月%2日 %3")
      .arg(local.date().month(), 2, 10, QLatin1Char('0'))
      .arg(local.date().day(), 2, 10, QLatin1Char('0'))
      .arg(local.time().toString(QStringLiteral("HH:mm")));
}

QString ShortVersionText(const QString& version) {
  const QStringList parts = version.split(QLatin1Char('.'));
  // "4.4.1" gives "4.4", while "4" alone gives an empty text; LookupClientVersion keeps such a
  // name instead.
  if (parts.size() < 2) return {};
  return parts[0] + QLatin1Char('.') + parts[1];
}

bool IsPhoneTerminal(std::int32_t kind) {
  return kind >= 2 && kind <= 7;
}

QString LookupClientVersion(std::uint32_t key, std::int32_t terminalKind) {
  const QString name = SignInValues::FindVersionName(key, static_cast<std::uint16_t>(terminalKind));
  const QStringList parts = name.split(QLatin1Char('.'));
  if (parts.size() < 2) return name;
  return parts[0] + QLatin1Char('.') + parts[1];
}

QString FormatTerminalName(const LoginTerminalRecord& record, const QString& title) {
  if (!IsPhoneTerminal(record.terminalKind)) return QStringLiteral("PC %1").arg(title);
  // The kind is 2 to 7 here, so narrowing it to 16 bits loses nothing.
  return QStringLiteral("手机%1 %2(%3)")
      .arg(title, LookupClientVersion(record.address, record.terminalKind),
           GetDeviceTypeName(static_cast<std::uint16_t>(record.terminalKind)));
}

QString FindCityName(const std::vector<CityRecord>& cities, const QString& cityIdText) {
  for (const CityRecord& city : cities) {
    // Comparing as text means that an empty id or one with leading zeros matches no city.
    if (QString::number(city.cityId) == cityIdText) return city.name;
  }
  LogError(__FILE__, __LINE__, u"没有找到城市\r\n");
  return QStringLiteral("未知");
}
