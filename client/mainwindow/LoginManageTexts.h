#pragma once
// What the manager of simultaneous sign-ins lists: this computer with the place and time of its
// sign-in, then every other terminal of the account that is signed in, each with its place and
// time, and the count of places in the title.

#include <QString>

#include <cstdint>
#include <vector>

#include "CityRecord.h"
#include "SignInValues.h"

struct LoginManageRow {
  QString name;   // "手机<title> <version>(<device>)" or "PC <title>"
  QString place;  // "<city> <time>"
  std::uint32_t loginId = 0;
};

struct LoginManageTexts {
  // The rows the window has.
  static constexpr std::size_t kMaxRows = 5;

  QString title;  // "多处登录管理(共<n>处登录)"
  QString ownName;
  QString ownPlace;
  // The terminals that are signed in, in list order, at most kMaxRows; offline ones have none.
  std::vector<LoginManageRow> rows;
};

// The main window's login-places indicator: "%d处登录" with the number of places the account is
// signed in at (this computer and every other terminal that is signed in), and its tip, one
// line per place, this computer first ("PC <title>").
struct LoginPlacesIndicator {
  int count = 1;
  QString caption;
  QString tip;
};

LoginPlacesIndicator BuildLoginPlacesIndicator(const std::vector<LoginTerminalRecord>& others,
                                               const QString& productTitle);

LoginManageTexts BuildLoginManageTexts(const LoginTerminalRecord& own,
                                       const std::vector<LoginTerminalRecord>& others,
                                       const QString& productTitle,
                                       const std::vector<CityRecord>& cities);
