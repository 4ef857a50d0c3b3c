// The weather request's signing chain and URL.

#include <gtest/gtest.h>

#include "WeatherSignature.h"

namespace {

const WeatherAccount kAccount{QStringLiteral("127.0.0.1:8080"), QStringLiteral("5c1e0a9d47b3f286"),
                              QStringLiteral("Tq4wZr8mLx2cVb7nHs1dKf6gPj3yUe")};
const QDateTime kMorning(QDate(2026, 12, 9), QTime(7, 5));

}  // namespace

// HMAC-SHA1, standard Base64 with its padding, and lower-case URL escapes of every character
// that is not a letter or digit.
TEST(WeatherSignature, TheSigningChainGivesTheKnownAnswer) {
  EXPECT_EQ(WeatherSignature(QStringLiteral("key"),
                             QStringLiteral("The quick brown fox jumps over the lazy dog")),
            QStringLiteral("3nybhbi3iqa8ino29wqQcBydtNk%3d"));
}

// The signed text carries the whole app id; the URL sent carries its first 6 characters and
// the signature of that text, after a twelve-digit local time stamp.
TEST(WeatherSignature, TheRequestCarriesTheShortAppIdAndTheSignatureOfTheLongOne) {
  const QString signedText = WeatherSignedText(kAccount, QStringLiteral("101280101"), kMorning);
  EXPECT_EQ(signedText, QStringLiteral("http://127.0.0.1:8080/data/?areaid=101280101&type="
                                       "forecast3d&date=202612090705&appid=5c1e0a9d47b3f286"));
  const std::optional<QString> url =
      WeatherRequestUrl(kAccount, QStringLiteral("101280101"), kMorning);
  ASSERT_TRUE(url);
  const std::optional<QString> signature = WeatherSignature(kAccount.privateKey, signedText);
  ASSERT_TRUE(signature);
  EXPECT_EQ(*url, QStringLiteral("http://127.0.0.1:8080/data/?areaid=101280101&type=forecast3d"
                                 "&date=202612090705&appid=5c1e0a&key=") +
                      *signature);
}

// An account that cannot make a request makes none: no request goes out with an empty key or
// to a host that would change the URL's shape.
TEST(WeatherSignature, AnUnusableAccountMakesNoRequest) {
  struct Case {
    const char* what;
    WeatherAccount account;
  };
  const Case cases[] = {
      {"no host", {QString(), kAccount.appId, kAccount.privateKey}},
      {"a host with a path",
       {QStringLiteral("evil.example/x?"), kAccount.appId, kAccount.privateKey}},
      {"a short app id", {kAccount.host, QStringLiteral("5c1e0"), kAccount.privateKey}},
      {"an app id with a separator",
       {kAccount.host, QStringLiteral("5c1e0a&x=1"), kAccount.privateKey}},
      {"no key", {kAccount.host, kAccount.appId, QString()}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.account.Usable()) << c.what;
    EXPECT_FALSE(WeatherRequestUrl(c.account, QStringLiteral("101010100"), kMorning)) << c.what;
  }
  EXPECT_TRUE(kAccount.Usable());
}
