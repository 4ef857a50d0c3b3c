#pragma once
// The weather service's forecast answer on the stand-in's web server:
//
//   GET /data/?areaid=<city>&type=forecast3d&date=<YYYYMMDDhhmm>&appid=<6>&key=<signature>
//
// The 6-character app id names the account (app id of 16 hexadecimal digits and private key);
// the signature must be UrlEncode(Base64(HMAC-SHA1(key, "http://<Host header>/data/?areaid=..
// &type=..&date=..&appid=<whole app id>"))) with lower-case escapes, the type "forecast3d",
// the area id digits, and the date a valid local time no more than a day from the service's.
// Then one line of JSON with the three days of the area; otherwise the text "data error".

#include <ctime>
#include <string>

#include "HttpServer.h"

struct WeatherForecastAccount {
  std::string appId;
  std::string privateKey;
};

class WeatherForecastSite {
 public:
  // The demo account of the stand-in (the program folder's conf/weather.ini of the demo names
  // the same).
  static WeatherForecastAccount DemoAccount();

  explicit WeatherForecastSite(WeatherForecastAccount account) : m_account(std::move(account)) {}

  // The answer at the service's time now.
  HttpResponse Answer(const HttpRequest& request, std::time_t now) const;

  // UrlEncode(Base64(HMAC-SHA1(key, text))) with lower-case escapes; empty on failure.
  static std::string Signature(const std::string& key, const std::string& text);

 private:
  WeatherForecastAccount m_account;
};
