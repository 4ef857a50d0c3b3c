/*
 * Checks the texts of the list of an account's sign-ins: the title with its count, the own
 * computer's line and the rows of the other terminals. Both tests hand records made by one helper
 * to BuildLoginManageTexts and compare the struct it returns, so no window is needed. The version
 * table is shared state, which the second test fills before the build and empties afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LoginManageTexts.h"
#include "TimeTexts.h"

namespace {

constexpr std::uint32_t kHangzhou = 201;

const std::vector<CityRecord> kCities = {{0, 2, QStringLiteral("浙江")},
                                         {2, kHangzhou, QStringLiteral("杭州")}};

// The login id also shifts the login time, so id 9 gives 1700000009. The city is stored both as a
// number and as text.
LoginTerminalRecord Terminal(std::int32_t kind, std::int32_t state, std::uint32_t loginId,
                             std::uint32_t city = kHangzhou) {
  LoginTerminalRecord record;
  record.terminalKind = kind;
  record.state = state;
  record.loginId = loginId;
  record.loginTime = 1700000000 + loginId;
  record.locationCode = city;
  record.locationText = QString::number(city);
  return record;
}

TEST(LoginManageTextsTest, ListsTheTerminalsThatAreSignedIn) {
  struct Case {
    const char* name;
    std::vector<LoginTerminalRecord> others;
    int count;
    std::vector<std::uint32_t> rows;  // login ids
  };
  std::vector<LoginTerminalRecord> many;
  for (std::uint32_t id = 1; id <= 7; ++id)
    many.push_back(Terminal(2, 1, id));
  // The own terminal counts too, so no others gives 1 and seven others give 8, while the rows stop
  // at five. A record with state 0 is skipped without leaving a gap.
  const Case cases[] = {
      {"no other terminal", {}, 1, {}},
      {"a phone signed in", {Terminal(4, 2, 9)}, 2, {9}},
      {"a phone that signed out has no row and no count", {Terminal(4, 0, 9)}, 1, {}},
      {"a phone signed out and in again: one row, no gap",
       {Terminal(4, 0, 9), Terminal(4, 2, 10)},
       2,
       {10}},
      {"more than five: five rows, all counted", many, 8, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    const LoginManageTexts texts =
        BuildLoginManageTexts(Terminal(1, 1, 100), c.others, QStringLiteral("Pelquardo"), kCities);
    EXPECT_EQ(texts.title, QStringLiteral("多处登录管理(共%1处登录)").arg(c.count)) << c.name;
    std::vector<std::uint32_t> rows;
    for (const LoginManageRow& row : texts.rows)
      rows.push_back(row.loginId);
    EXPECT_EQ(rows, c.rows) << c.name;
  }
}

TEST(LoginManageTextsTest, NamesEachTerminalWithItsPlaceAndTime) {
  // City 999 is not in kCities, so the place reads 未知 instead of failing.
  LoginTerminalRecord phone = Terminal(3, 2, 9, 999);
  phone.address = 31;  // the version key
  SignInValues::SetVersionTable({{3, 31, 0, QStringLiteral("6.0.2")}});
  const LoginManageTexts texts =
      BuildLoginManageTexts(Terminal(1, 1, 100), {phone}, QStringLiteral("Pelquardo"), kCities);
  EXPECT_EQ(texts.ownName, QStringLiteral("PC Pelquardo"));
  // The expected time goes through FormatMessageTime as well, which keeps the test independent of
  // the time zone.
  EXPECT_EQ(texts.ownPlace, QStringLiteral("杭州 ") + FormatMessageTime(0, 1700000100));
  ASSERT_EQ(texts.rows.size(), 1u);
  EXPECT_EQ(texts.rows[0].name, QStringLiteral("手机Pelquardo 6.0(iPhone)"));
  EXPECT_EQ(texts.rows[0].place, QStringLiteral("未知 ") + FormatMessageTime(0, 1700000009));
  SignInValues::SetVersionTable({});
}

}  // namespace
