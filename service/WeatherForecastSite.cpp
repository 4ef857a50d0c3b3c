/*
 * Checks a signed forecast request and answers it with three days of canned weather. Answer splits
 * the query into raw fields, compares the plain ones with the account, turns the date into a time
 * and rebuilds the text the client must have signed. Signature runs over that text and its result
 * is compared with the sent key. Each refusal on the way gives the same DataError body, so the
 * caller can't tell which check failed.
 */
#include "WeatherForecastSite.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdlib>
#include <map>
#include <string_view>

namespace {

constexpr std::size_t kSentAppIdLength = 6;
constexpr std::time_t kDateTolerance = 24 * 3600;

// Refusals keep status 200, so a client has to tell them from a forecast by the content type or
// the body.
HttpResponse DataError() {
  return HttpResponse{200, "text/plain; charset=utf-8", "data error"};
}

// The query's fields as they arrived (no decoding: every value the client signs is plain).
std::map<std::string, std::string> RawFields(std::string_view query) {
  std::map<std::string, std::string> fields;
  while (!query.empty()) {
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view field = query.substr(0, end);
    const std::size_t equals = field.find('=');
    // A field without '=' is dropped, later '=' signs stay in the value, and a repeated name keeps
    // its last value: "a=1&b&a=2=3" leaves just a with "2=3".
    if (equals != std::string_view::npos)
      fields[std::string(field.substr(0, equals))] = std::string(field.substr(equals + 1));
    query.remove_prefix(std::min(end + 1, query.size()));
  }
  return fields;
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The local time of "YYYYMMDDhhmm", or -1 when it is not one.
std::time_t LocalTime(const std::string& text) {
  // Twelve digits guarantee that each stoi below gets two or four digits and can't throw.
  if (text.size() != 12 || !AllDigits(text)) return -1;
  std::tm parts{};
  parts.tm_year = std::stoi(text.substr(0, 4)) - 1900;
  parts.tm_mon = std::stoi(text.substr(4, 2)) - 1;
  parts.tm_mday = std::stoi(text.substr(6, 2));
  parts.tm_hour = std::stoi(text.substr(8, 2));
  parts.tm_min = std::stoi(text.substr(10, 2));
  parts.tm_isdst = -1;
  const int month = parts.tm_mon, day = parts.tm_mday;
  // Month 00 passes this test as -1; mktime then turns it into December of the year before, and
  // the comparison with the saved month refuses it.
  if (month > 11 || day < 1 || day > 31 || parts.tm_hour > 23 || parts.tm_min > 59) return -1;
  const std::time_t time = std::mktime(&parts);
  // mktime moves a 31 February on; such a date is not one.
  if (parts.tm_mon != month || parts.tm_mday != day) return -1;
  return time;
}

// The three days of an area: a fixed pattern turned by the area id, so that two areas differ.
std::string ForecastJson(const std::string& areaId) {
  static const char* const kDays[][4] = {{"00", "01", "25", "15"},
                                         {"07", "07", "12", "20"},
                                         {"01", "02", "18", "10"},
                                         {"53", "18", "9", "3"}};
  // An even last digit takes rows 0 to 2, an odd one rows 1 to 3, so i + turn stays within the
  // table. The id must not be empty, which Answer ensures through AllDigits.
  const std::size_t turn = static_cast<std::size_t>(areaId.back() - '0') % 2;
  std::string days;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& day = kDays[i + turn];
    if (!days.empty()) days += ',';
    days += std::string("{\"fa\":\"") + day[0] + "\",\"fb\":\"" + day[1] + "\",\"fc\":\"" + day[2] +
            "\",\"fd\":\"" + day[3] + "\",\"fe\":\"0\",\"ff\":\"0\"}";
  }
  return "{\"c\":{\"c1\":\"" + areaId + "\"},\"f\":{\"f1\":[" + days + "]}}";
}

}  // namespace

WeatherForecastAccount WeatherForecastSite::DemoAccount() {
  return {"5c1e0a9d47b3f286", "Tq4wZr8mLx2cVb7nHs1dKf6gPj3yUe"};
}

std::string WeatherForecastSite::Signature(const std::string& key, const std::string& text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLength = 0;
  if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &macLength))
    return {};
  // Base64 makes 4 characters of each started group of 3 bytes, and EVP_EncodeBlock adds a final
  // zero byte. The 20 bytes of a SHA-1 MAC become 28 characters, the last one '=', which is
  // escaped below as %3d.
  unsigned char base64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(base64, mac, static_cast<int>(macLength));
  static const char kHex[] = "0123456789abcdef";
  std::string encoded;
  for (int i = 0; i < length; ++i) {
    const unsigned char c = base64[i];
    if (std::isalnum(c)) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return encoded;
}

HttpResponse WeatherForecastSite::Answer(const HttpRequest& request, std::time_t now) const {
  std::map<std::string, std::string> fields = RawFields(request.query);
  const auto host = request.headers.find("host");
  if (host == request.headers.end() ||
      fields["appid"] != m_account.appId.substr(0, kSentAppIdLength) ||
      fields["type"] != "forecast3d" || !AllDigits(fields["areaid"]))
    return DataError();
  const std::time_t date = LocalTime(fields["date"]);
  if (date < 0 || std::llabs(static_cast<long long>(date - now)) > kDateTolerance)
    return DataError();
  const std::string signedText = "http://" + host->second + "/data/?areaid=" + fields["areaid"] +
                                 "&type=forecast3d&date=" + fields["date"] +
                                 "&appid=" + m_account.appId;
  const std::string expected = Signature(m_account.privateKey, signedText);
  const std::string& given = fields["key"];
  // An empty expected value means the HMAC failed; without that test a request with no key would
  // match it. The lengths must agree first, because CRYPTO_memcmp reads the same number of bytes
  // from both sides. The sent key still has its escapes, as Signature's result does.
  if (expected.empty() || given.size() != expected.size() ||
      CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0)
    return DataError();
  return HttpResponse{200, "application/json; charset=utf-8", ForecastJson(fields["areaid"])};
}
