/*
 * Fetches the weather for the saved city, or the default one, in a single blocking pass: choose
 * the city, build the URL, download, parse. Each failure is logged and shows as a reply that was
 * never filled in or is not complete.
 */
#include "WeatherFetch.h"

#include "HttpHelpers.h"
#include "Log.h"

namespace {

constexpr long kConnectTimeoutMs = 5000;
constexpr long kStallTimeoutSeconds = 5;

}  // namespace

WeatherCity WeatherFetchCity(const WeatherFetchInput& input) {
  const QString code =
      input.savedCityCode.isEmpty() ? DefaultWeatherCity().cityId : input.savedCityCode;
  return input.cities ? FindWeatherCity(*input.cities, code) : DefaultWeatherCity();
}

WeatherFetchResult FetchWeather(const WeatherFetchInput& input, const QDateTime& now) {
  WeatherFetchResult result;
  // Date and city are set before the first early return, so a failed result still tells what it
  // was for.
  result.date = now.date();
  result.city = WeatherFetchCity(input);
  const std::optional<QString> url = WeatherRequestUrl(input.account, result.city.cityId, now);
  if (!url) {
    LogError(__FILE__, __LINE__, u"weather: no usable service account\r\n");
    return result;
  }
  HttpGetOptions options;
  options.maxBytes = kMaxWeatherReplyBytes;
  options.proxy = &input.proxy;
  options.connectTimeoutMs = kConnectTimeoutMs;
  options.stallTimeoutSeconds = kStallTimeoutSeconds;
  QByteArray body;
  if (!HttpGetBody(*url, body, options)) {
    LogError(__FILE__, __LINE__, u"weather: request failed: %s\r\n", RedactedUrl(*url));
    return result;
  }
  // The hour passed to the parser comes from the same now as the date and the URL.
  result.reply = ParseWeatherReply(QString::fromUtf8(body).trimmed(), now.time().hour());
  if (!result.reply.complete) LogError(__FILE__, __LINE__, u"weather: unusable answer\r\n");
  return result;
}
