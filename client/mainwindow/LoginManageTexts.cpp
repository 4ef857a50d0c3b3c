/*
 * Turns the account's terminal records into the caption and tip of the login-places indicator and
 * into the texts of the manager window. Both builders skip terminals whose state is 0 and count
 * this computer as one place, so their totals agree for the same list.
 */
#include "LoginManageTexts.h"

#include "LoginNoticeTexts.h"
#include "TimeTexts.h"

namespace {

QString PlaceAndTime(const std::vector<CityRecord>& cities, const LoginTerminalRecord& record) {
  return QStringLiteral("%1 %2").arg(FindCityName(cities, record.locationText),
                                     FormatMessageTime(0, record.loginTime));
}

}  // namespace

LoginPlacesIndicator BuildLoginPlacesIndicator(const std::vector<LoginTerminalRecord>& others,
                                               const QString& productTitle) {
  LoginPlacesIndicator indicator;
  indicator.tip = QStringLiteral("PC ") + productTitle;
  // The count starts at 1 from the struct's default, so an empty list gives "1处登录" and a tip of
  // one line.
  for (const LoginTerminalRecord& other : others) {
    if (other.state == 0) continue;
    ++indicator.count;
    indicator.tip += QStringLiteral("\r\n") + FormatTerminalName(other, productTitle);
  }
  indicator.caption = QStringLiteral("%1处登录").arg(indicator.count);
  return indicator;
}

LoginManageTexts BuildLoginManageTexts(const LoginTerminalRecord& own,
                                       const std::vector<LoginTerminalRecord>& others,
                                       const QString& productTitle,
                                       const std::vector<CityRecord>& cities) {
  LoginManageTexts texts;
  int count = 1;
  for (const LoginTerminalRecord& other : others) {
    if (other.state == 0) continue;
    // Counted before the row limit applies: with seven others signed in the title says 8 while
    // five rows are listed.
    ++count;
    // Every terminal that is signed in gets the next row, so an offline one leaves no gap.
    if (texts.rows.size() < LoginManageTexts::kMaxRows) {
      texts.rows.push_back(LoginManageRow{FormatTerminalName(other, productTitle),
                                          PlaceAndTime(cities, other), other.loginId});
    }
  }
  texts.title = QStringLiteral("多处登录管理(共%1处登录)").arg(count);
  texts.ownName = QStringLiteral("PC %1").arg(productTitle);
  texts.ownPlace = PlaceAndTime(cities, own);
  return texts;
}
