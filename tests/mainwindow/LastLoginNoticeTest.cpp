/*
 * Checks the texts, colours and timing of the notice that follows a sign-in. The first two tests
 * call the free text helpers directly with small values; the others fill a LastLoginNotice through
 * SetLoginInfo or ShowTerminalNotice and read its fields back. They share one city table and one
 * fixed date, so the expected strings can be written out in full. Hiding is driven by calling Tick
 * by hand, so no test waits for real time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LastLoginNotice.h"
#include "LoginNoticeTexts.h"
#include "TerminalRecords.h"

namespace {

constexpr std::uint32_t kBeijing = 101;
constexpr std::uint32_t kShanghai = 102;
constexpr std::uint32_t kHangzhou = 201;
constexpr std::uint32_t kAddressA = 0x0A000001;  // 10.0.0.1
constexpr std::uint32_t kAddressB = 0xC0A80102;  // 192.168.1.2

// A row whose first number is 0 is a province; a city row starts with its province's number. Code
// 201 finds {2, 201}, the 2 leads to 浙江, and the place reads "浙江 杭州 ". Beijing and Shanghai are
// listed as both, so their places repeat the name.
const std::vector<CityRecord> kCities = {
    {0, 1, QStringLiteral("北京")}, {1, kBeijing, QStringLiteral("北京")},
    {0, 2, QStringLiteral("浙江")}, {2, kHangzhou, QStringLiteral("杭州")},
    {0, 3, QStringLiteral("上海")}, {3, kShanghai, QStringLiteral("上海")},
};

// Built in local time with a fixed date, so that "03月05日" can be expected in whatever time zone
// the test runs.
QDateTime LocalTime(int hour, int minute) {
  return QDateTime(QDate(2026, 3, 5), QTime(hour, minute));
}

TEST(LoginNoticeTextsTest, GreetsByTheTimeOfDay) {
  struct Case {
    int hour, minute;
    const char* greeting;
  };
  // Each greeting is tried at its first and last minute, so a shifted boundary fails: 7:59 is
  // still 早上好 and 8:00 is already 上午好.
  const Case cases[] = {
      {0, 0, "早安"},    {5, 59, "早安"},    {6, 0, "早上好"},  {7, 59, "早上好"},
      {8, 0, "上午好"},  {11, 59, "上午好"}, {12, 0, "中午好"}, {12, 59, "中午好"},
      {13, 0, "下午好"}, {17, 59, "下午好"}, {18, 0, "晚上好"}, {23, 59, "晚上好"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GreetingForHour(LocalTime(c.hour, c.minute)), QString::fromUtf8(c.greeting))
        << c.hour << ":" << c.minute;
  }
  // An invalid time has no hour to greet by and gives an empty text.
  EXPECT_EQ(GreetingForHour(QDateTime()), QString());
}

TEST(LoginNoticeTextsTest, SmallFormats) {
  EXPECT_EQ(FormatLoginTime(LocalTime(8, 7).toSecsSinceEpoch()), QStringLiteral("03月05日 08:07"));
  struct Version {
    const char* text;
    const char* shortText;
  };
  // Two parts of the version are kept, so "4.2.17" gives "4.2". A text without a dot gives an
  // empty result, not the text itself.
  for (const Version& v :
       {Version{"4.2.17", "4.2"}, Version{"5.0", "5.0"}, Version{"7", ""}, Version{"", ""}}) {
    EXPECT_EQ(ShortVersionText(QString::fromLatin1(v.text)), QString::fromLatin1(v.shortText))
        << v.text;
  }
  LoginTerminalRecord phone;
  // Kind 4 and address 12 together match the version row below, whose "3.1.9" is shortened to 3.1.
  // The kind also decides the (Android) ending.
  phone.terminalKind = 4;
  phone.address = 12;  // the version key
  SignInValues::SetVersionTable({{4, 12, 0, QStringLiteral("3.1.9")}});
  EXPECT_EQ(FormatTerminalName(phone, QStringLiteral("Pelquardo")),
            QStringLiteral("手机Pelquardo 3.1(Android)"));
  // The table is shared through SignInValues, so it is emptied again here; left filled, it would
  // reach later tests.
  SignInValues::SetVersionTable({});
  phone.terminalKind = 1;
  EXPECT_EQ(FormatTerminalName(phone, QStringLiteral("Pelquardo")), QStringLiteral("PC Pelquardo"));
  EXPECT_EQ(FindCityName(kCities, QStringLiteral("201")), QStringLiteral("杭州"));
  // A code that is not in the list and a lookup in an empty list both give 未知, never an empty
  // name.
  EXPECT_EQ(FindCityName(kCities, QStringLiteral("999")), QStringLiteral("未知"));
  EXPECT_EQ(FindCityName({}, QStringLiteral("201")), QStringLiteral("未知"));
}

TEST(LastLoginNoticeTest, ChecksTheRegionAndTheAddressOfTheSignIn) {
  struct Case {
    const char* name;
    std::uint16_t lastKind;
    std::uint32_t lastCity, thisCity;
    std::uint32_t lastAddress, thisAddress;
    const char* check;
    bool warning;
    const char* tip;
    const char* lastPlace;  // second piece of the "上次：" line
    const char* thisPlace;
  };
  // A different region outranks a different address: Beijing to Shanghai with two addresses
  // expects the region warning and an empty tip, since the tip belongs to the address warning. A
  // phone as the previous terminal turns both checks off.
  const Case cases[] = {
      {"same region and address", 0, kHangzhou, kHangzhou, kAddressA, kAddressA, "登录未发现异常",
       false, "", "浙江 杭州 ", "浙江 杭州 "},
      {"same region, another address", 1, kHangzhou, kHangzhou, kAddressA, kAddressB,
       "注意：您的登录IP与上次不同！", true, "上次：10.0.0.1\r\n本次：192.168.1.2", "浙江 杭州 ",
       "浙江 杭州 "},
      {"another region and address: only the region, no tip", 0, kBeijing, kShanghai, kAddressA,
       kAddressB, "注意：您的登录地区与上次不同！", true, "", "北京 北京 ", "上海 上海 "},
      {"another region, same address", 0, kBeijing, kHangzhou, kAddressA, kAddressA,
       "注意：您的登录地区与上次不同！", true, "", "北京 北京 ", "浙江 杭州 "},
      {"a phone before is never questioned", 3, kBeijing, kShanghai, kAddressA, kAddressB,
       "登录未发现异常", false, "", "手机登录 ", "上海 上海 "},
      {"an unknown city is a place unknown, still a different region", 0, 999, kHangzhou, kAddressA,
       kAddressA, "注意：您的登录地区与上次不同！", true, "", "未知 ", "浙江 杭州 "},
  };
  const std::int64_t lastTime = LocalTime(21, 5).toSecsSinceEpoch();
  for (const Case& c : cases) {
    LastLoginNotice notice;
    LastLoginRecord previous;
    previous.terminalKind = c.lastKind;
    previous.locationCode = c.lastCity;
    previous.address = c.lastAddress;
    // The record of the previous sign-in also carries the address of the present one, so both
    // sides of the address check come from it, while the present city is passed separately.
    previous.currentAddress = c.thisAddress;
    previous.loginTime = static_cast<std::uint32_t>(lastTime);
    notice.SetLoginInfo(previous, c.thisCity, QStringLiteral("Ann"), LocalTime(12, 59), kCities);

    EXPECT_EQ(notice.greeting, QStringLiteral("中午好，Ann")) << c.name;
    EXPECT_EQ(notice.checkText, QString::fromUtf8(c.check)) << c.name;
    EXPECT_EQ(notice.checkColor,
              c.warning ? LastLoginNotice::kWarningColor : LastLoginNotice::kLineColor)
        << c.name;
    EXPECT_EQ(notice.CheckPassed(), !c.warning) << c.name;
    EXPECT_EQ(notice.checkTip, QString::fromUtf8(c.tip)) << c.name;
    // From kind 2 upwards the previous terminal is a phone; its piece reads 手机登录 in the phone
    // colour instead of naming a place.
    const COLORREF placeColor =
        c.lastKind >= 2 ? LastLoginNotice::kPhoneColor : LastLoginNotice::kLineColor;
    const std::vector<NoticeTextPiece> lastLine = {
        {QStringLiteral("上次："), LastLoginNotice::kLineColor},
        {QString::fromUtf8(c.lastPlace), placeColor},
        {QStringLiteral("03月05日 21:05"), LastLoginNotice::kLineColor}};
    EXPECT_EQ(notice.lastLine, lastLine) << c.name;
    // This line has no time piece, and its place keeps the line colour even when the previous
    // terminal was a phone.
    const std::vector<NoticeTextPiece> thisLine = {
        {QStringLiteral("本次："), LastLoginNotice::kLineColor},
        {QString::fromUtf8(c.thisPlace), LastLoginNotice::kLineColor}};
    EXPECT_EQ(notice.thisLine, thisLine) << c.name;
  }
}

TEST(LastLoginNoticeTest, ARefillDropsTheAddressTipOfTheShowingBefore) {
  // One object is filled twice, because a leftover tip can only show on a reused notice.
  LastLoginNotice notice;
  LastLoginRecord previous;
  previous.locationCode = kHangzhou;
  previous.address = kAddressA;
  previous.currentAddress = kAddressB;
  notice.SetLoginInfo(previous, kHangzhou, QStringLiteral("Ann"), LocalTime(9, 0), kCities);
  // Makes sure that the first fill really set a tip; otherwise the check after the second fill
  // would prove nothing.
  ASSERT_FALSE(notice.checkTip.isEmpty());
  // Only the present city changes, so the region warning takes over and the address tip has to go,
  // although the addresses still differ.
  notice.SetLoginInfo(previous, kShanghai, QStringLiteral("Ann"), LocalTime(9, 0), kCities);
  EXPECT_TRUE(notice.checkTip.isEmpty());
  EXPECT_EQ(notice.LastInfo().provinceIdText, QStringLiteral("2"));
  EXPECT_EQ(notice.ThisInfo().provinceName, QStringLiteral("上海"));
  // ipText holds the address as one decimal number, unlike the tip, which shows it in dotted form.
  EXPECT_EQ(notice.ThisInfo().ipText, QString::number(kAddressB));
}

TEST(LastLoginNoticeTest, WithoutACityListBothPlacesAreUnknown) {
  LastLoginNotice notice;
  LastLoginRecord previous;
  previous.locationCode = kHangzhou;
  notice.SetLoginInfo(previous, kHangzhou, QStringLiteral("Ann"), LocalTime(9, 0), {});
  EXPECT_EQ(notice.LastInfo().placeText, QStringLiteral("未知"));
  EXPECT_EQ(notice.ThisInfo().placeText, QStringLiteral("未知"));
  // Equal city codes still pass the check when the list can name neither place.
  EXPECT_EQ(notice.checkText, QStringLiteral("登录未发现异常"));
}

TEST(LastLoginNoticeTest, AnnouncesAPhoneSigningInOrOut) {
  struct Case {
    std::uint32_t state;
    std::uint16_t kind;
    const char* title;
    const char* line;
  };
  // State 2 announces a sign-in and state 0 a sign-out, while the kind picks the ending in
  // brackets. The version is passed in as "2.4.1" and shortened to 2.4.
  const Case cases[] = {
      {2, 2, "其它终端登录", "从手机Pelquardo 2.4(iPhone)登录"},
      {0, 5, "其它终端下线", "从手机Pelquardo 2.4(Android)下线"},
      {2, 7, "其它终端登录", "从手机Pelquardo 2.4(Windows Phone)登录"},
  };
  for (const Case& c : cases) {
    LastLoginNotice notice;
    TerminalNotice event;
    event.state = c.state;
    event.kind = c.kind;
    notice.Start(LastLoginNotice::kTerminal);
    notice.ShowTerminalNotice(event, QStringLiteral("Pelquardo"), QStringLiteral("2.4.1"),
                              QStringLiteral("ann@demo"));
    EXPECT_EQ(notice.terminalTitle, QString::fromUtf8(c.title));
    EXPECT_EQ(notice.terminalLine, QString::fromUtf8(c.line));
    EXPECT_EQ(notice.terminalAccount, QStringLiteral("ann@demo"));
    EXPECT_FALSE(notice.CheckPassed());  // the second mode shows the warning hint
  }
}

TEST(LastLoginNoticeTest, HidesAfterTenSecondsUnlessTheCursorRestsOnIt) {
  using Action = LastLoginNotice::TickAction;
  LastLoginNotice notice;
  // Tick is told first whether the notice is visible and then whether the cursor rests on it.
  notice.Start(LastLoginNotice::kLastLogin);
  // Ticks while hidden (before the fade-in) do not count.
  EXPECT_EQ(notice.Tick(false, false), Action::kNone);
  EXPECT_EQ(notice.Tick(true, false), Action::kRepaint);
  // Twenty visible ticks make up the ten seconds, so one tick counts for half a second. The
  // repaint was asked for once, on tick 1.
  for (int tick = 2; tick <= 20; ++tick)
    EXPECT_EQ(notice.Tick(true, false), Action::kNone) << tick;
  // Ten seconds up: the cursor keeps it, and it hides at the first tick after the cursor left.
  EXPECT_EQ(notice.Tick(true, true), Action::kNone);
  EXPECT_EQ(notice.Tick(true, true), Action::kNone);
  EXPECT_EQ(notice.Tick(true, false), Action::kHide);
  // Showing again restarts the count.
  notice.Start(LastLoginNotice::kTerminal);
  // The repaint shows that Start reset the count, which had already run out above.
  EXPECT_EQ(notice.Tick(true, false), Action::kRepaint);
  EXPECT_EQ(notice.Tick(true, false), Action::kNone);
}

}  // namespace
