#pragma once
// The weather service's account and its signed requests. The service's address, the account's
// app id (16 hexadecimal digits) and private key are read from conf/weather.ini in the program
// folder ([weather] Host, AppId, Key), never built into the program. A request is signed with
// HMAC-SHA1 keyed by the private key over the request URL that carries the whole app id; the
// URL sent carries the first 6 characters of the app id and the signature.

#include <QDateTime>
#include <QString>

#include <optional>

struct WeatherAccount {
  QString host;  // host name, optionally ":port"
  QString appId;
  QString privateKey;

  // A host of letters, digits, '.', '-' and ':' and an app id of at least 6 characters.
  bool Usable() const;
};

// The account of the program folder's configuration (empty fields when it is missing).
WeatherAccount LoadWeatherAccount();

// UrlEncode(Base64(HMAC-SHA1(key, text))) of the UTF-8 bytes; nothing when the MAC cannot be
// computed.
std::optional<QString> WeatherSignature(const QString& key, const QString& text);

// The text that the service signs: "http://<host>/data/?areaid=<city>&type=forecast3d&date=
// <YYYYMMDDhhmm>&appid=<app id>".
QString WeatherSignedText(const WeatherAccount& account, const QString& cityCode,
                          const QDateTime& now);
// The request URL: the signed text with the app id cut to 6 characters, then "&key=" and the
// signature; nothing when the account is not usable or the signature cannot be made.
std::optional<QString> WeatherRequestUrl(const WeatherAccount& account, const QString& cityCode,
                                         const QDateTime& now);
