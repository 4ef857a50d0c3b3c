#pragma once
// One weather fetch, run on a worker: the city, the signed request, the download through the
// program's proxy (or the environment's when none is set) and the reply's days.

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

#include "ProxySettings.h"
#include "WeatherCity.h"
#include "WeatherReply.h"
#include "WeatherSignature.h"

struct WeatherFetchInput {
  WeatherAccount account;
  std::shared_ptr<const std::vector<WeatherCity>> cities;
  QString savedCityCode;  // [weather] city of the user's setup.ini
  ProxySettings proxy;
};

struct WeatherFetchResult {
  WeatherCity city;
  WeatherReply reply;
  QDate date;  // the day the fetch ran
};

// The largest answer read; a longer one ends the download and the fetch fails.
inline constexpr std::size_t kMaxWeatherReplyBytes = 64 * 1024;

// The city code of a fetch: the saved code, else "101010100"; the city is its record in the
// list, or the default city (and its code) when the list does not know it.
WeatherCity WeatherFetchCity(const WeatherFetchInput& input);
// One fetch at the given local time; reply.complete tells whether it completed.
WeatherFetchResult FetchWeather(const WeatherFetchInput& input, const QDateTime& now);
