// The date picker's field rules, its value model and the month calendar's grid, by tables.

#include <gtest/gtest.h>

#include <QTime>

#include <string>
#include <vector>

#include "CalendarGrid.h"
#include "DatePickerModel.h"
#include "DateRules.h"

namespace {

// The fallbacks expected below come from this fixed date: year 101 gives 2026, a month outside
// 1..12 gives 12 and a day the month lacks gives 14.
const QDate kToday(2026, 12, 14);

QDateTime At(int y, int m, int d, int h = 0, int mi = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, mi));
}

DateLimits Limits(std::optional<QDateTime> min, std::optional<QDateTime> max) {
  return DateLimits{min, max};
}

// 5 March 2010 12:00 to 10 June 2015 18:00.
const DateLimits kBoth = Limits(At(2010, 3, 5, 12), At(2015, 6, 10, 18));
const DateLimits kNone;

}  // namespace

// Each row is year, month and expected length. 1900 divides by 100 but not by 400, so its February
// has 28 days; 2000 divides by 400 and has 29.
TEST(DateRules, DaysInMonthFollowTheGregorianRule) {
  const int table[][3] = {{2015, 1, 31}, {2015, 4, 30}, {2015, 2, 28},  {2012, 2, 29},
                          {1900, 2, 28}, {2000, 2, 29}, {2015, 11, 30}, {2015, 12, 31}};
  for (const auto& row : table)
    EXPECT_EQ(DaysInMonth(row[0], row[1]), row[2]) << row[0] << "-" << row[1];
}

// Expansion comes first, limits second: 0 to 49 count from 2000, 50 to 99 from 1900, 100 gives
// 2000, while 101 and 1899 give today's year. With kBoth, 75 becomes 1975 and is then raised to
// 2010; 49 becomes 2049 and is cut to 2015.
TEST(DateRules, YearsAsTheUserLeavesThem) {
  struct Case {
    int typed;
    const DateLimits* limits;
    int year;
  };
  const Case cases[] = {
      {12, &kNone, 2012},   {75, &kNone, 1975},   {0, &kNone, 2000},    {49, &kNone, 2049},
      {50, &kNone, 1950},   {100, &kNone, 2000},  {101, &kNone, 2026},  {1899, &kNone, 2026},
      {1900, &kNone, 1900}, {2015, &kNone, 2015}, {0, &kBoth, 2010},    {12, &kBoth, 2012},
      {75, &kBoth, 2010},   {49, &kBoth, 2015},   {2020, &kBoth, 2015},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClampYear(c.typed, *c.limits, kToday), c.year) << c.typed;

  // ClampYearLimits does not expand short years: with no limits 12 stays the year 12, where
  // ClampYear makes it 2012. A year below 1 is raised to 1 even without limits.
  EXPECT_EQ(ClampYearLimits(-3, kNone), 1);
  EXPECT_EQ(ClampYearLimits(12, kNone), 12);
  EXPECT_EQ(ClampYearLimits(12, kBoth), 2010);
  EXPECT_EQ(ClampYearLimits(3000, kBoth), 2015);
}

TEST(DateRules, MonthsAndDays) {
  // ClampDay: a day the month lacks becomes today's day (1 when the month lacks that too).
  EXPECT_EQ(ClampDay(0, {2015, 4, 0}, kNone, kToday), 14);
  // April ends at 30, so 31 is replaced by today's 14 rather than cut to 30; StepDate below cuts
  // or wraps instead.
  EXPECT_EQ(ClampDay(31, {2015, 4, 31}, kNone, kToday), 14);
  EXPECT_EQ(ClampDay(30, {2015, 4, 30}, kNone, kToday), 30);
  // February lacks both 30 and today's 31, which leaves 1.
  EXPECT_EQ(ClampDay(30, {2015, 2, 30}, kNone, QDate(2026, 12, 31)), 1);
  EXPECT_EQ(ClampDay(20, {2015, 6, 20}, kBoth, kToday), 10);
  EXPECT_EQ(ClampDay(2, {2010, 3, 2}, kBoth, kToday), 5);

  // ClampMonth: a month outside 1..12 is the current one; a limit takes over its month.
  EXPECT_EQ(ClampMonth(0, {2015, 0, 5}, kNone, kToday).month, 12);
  EXPECT_EQ(ClampMonth(13, {2015, 13, 5}, kNone, kToday).month, 12);
  EXPECT_EQ(ClampMonth(9, {2015, 9, 5}, kBoth, kToday).month, 6);
  EXPECT_EQ(ClampMonth(1, {2010, 1, 5}, kBoth, kToday).month, 3);
  // The month is valid and stays, but day 0 exists in no month, so ClampMonth also fills in
  // today's 14.
  const MonthAndDay shortened = ClampMonth(4, {2015, 4, 0}, kNone, kToday);
  EXPECT_EQ(shortened.month, 4);
  EXPECT_EQ(shortened.day, 14);

  // Each pair is the typed number and the month made of it. Above 12 the last digit is kept, so 13
  // gives 3, and a last digit of 0 gives 1, as for 20. A plain 0 stays 0.
  const int typedMonths[][2] = {{13, 3}, {20, 1}, {99, 9}, {12, 12}, {1, 1}, {0, 0}};
  for (const auto& row : typedMonths)
    EXPECT_EQ(TypedMonth(row[0]), row[1]) << row[0];
  // The columns are typed day, length of the month and result. A day past the end keeps its last
  // digit, so 31 in a month of 30 gives 1. Unlike a month, a typed 0 becomes 1.
  const int typedDays[][3] = {{35, 31, 5}, {31, 30, 1}, {0, 31, 1}, {29, 28, 9}, {7, 30, 7}};
  for (const auto& row : typedDays)
    EXPECT_EQ(ClampDayTyped(row[0], row[1]), row[2]) << row[0] << " of " << row[1];
}

TEST(DateRules, SteppingWrapsAndStopsAtTheLimits) {
  struct Case {
    // The date after the raw addition, so the stepped field may be out of range, such as month 13
    // or day 0; StepDate puts it right.
    Ymd stepped;
    // Decides how an impossible day is mended: 31 April wraps to 1 when the day was stepped, but
    // is cut to 30 when the month was.
    DateField field;
    const DateLimits* limits;
    Ymd result;
    // Expected when a limit replaced the date, and then it carries that limit's time of day, such
    // as 18:00; empty otherwise.
    std::optional<QDateTime> limitTime;
  };
  const std::vector<Case> cases = {
      // Up on month 12 gives month 1 of the same year; Down on month 1 gives 12.
      {{2015, 13, 5}, DateField::Month, &kNone, {2015, 1, 5}, {}},
      {{2015, 0, 5}, DateField::Month, &kNone, {2015, 12, 5}, {}},
      // Up on day 30 of April gives 1; Down on day 1 gives 30.
      {{2015, 4, 31}, DateField::Day, &kNone, {2015, 4, 1}, {}},
      {{2015, 4, 0}, DateField::Day, &kNone, {2015, 4, 30}, {}},
      // Another field stepped into a shorter month keeps its last day.
      {{2015, 4, 31}, DateField::Month, &kNone, {2015, 4, 30}, {}},
      {{2013, 2, 29}, DateField::Year, &kNone, {2013, 2, 28}, {}},
      {{2013, 2, 31}, DateField::Month, &kNone, {2013, 2, 28}, {}},
      // Beyond a limit the date is the limit's.
      {{2015, 6, 11}, DateField::Day, &kBoth, {2015, 6, 10}, At(2015, 6, 10, 18)},
      {{2016, 1, 1}, DateField::Year, &kBoth, {2015, 6, 10}, At(2015, 6, 10, 18)},
      {{2010, 2, 20}, DateField::Month, &kBoth, {2010, 3, 5}, At(2010, 3, 5, 12)},
  };
  for (const Case& c : cases) {
    const SteppedDate stepped = StepDate(c.stepped, c.field, *c.limits);
    EXPECT_EQ(stepped.date, c.result)
        << c.stepped.year << "-" << c.stepped.month << "-" << c.stepped.day;
    EXPECT_EQ(stepped.limitTime, c.limitTime) << c.stepped.day;
  }
}

TEST(DateRules, StartValueAndLimits) {
  const QDateTime now = At(2015, 6, 12, 9);
  const InitialTime atMax = InitialPickerTime(Limits({}, At(2015, 6, 11, 18)), now);
  EXPECT_EQ(atMax.time, At(2015, 6, 11, 18));
  EXPECT_FALSE(atMax.showsNow);
  EXPECT_EQ(InitialPickerTime(Limits(At(2015, 6, 13), {}), now).time, At(2015, 6, 13));
  const InitialTime atNow = InitialPickerTime(kBoth, At(2012, 1, 1));
  EXPECT_EQ(atNow.time, At(2012, 1, 1));
  EXPECT_TRUE(atNow.showsNow);

  // Both limits are inclusive: 12:00 on the first day is allowed and 11:59 is not, and 18:01 on
  // the last day is already outside.
  EXPECT_TRUE(kBoth.Allows(At(2010, 3, 5, 12)));
  EXPECT_FALSE(kBoth.Allows(At(2010, 3, 5, 11, 59)));
  EXPECT_FALSE(kBoth.Allows(At(2015, 6, 10, 18, 1)));
  EXPECT_FALSE(kBoth.Crossed());
  EXPECT_TRUE(Limits(At(2015, 1, 2), At(2015, 1, 1)).Crossed());
}

namespace {

// One thing the user does to a field: type its whole new text, leave it, press Up or Down.
struct Action {
  enum Kind { Type, Leave, Up, Down } kind;
  DateField field;
  std::string text;
};

struct ModelCase {
  const char* what;
  QDateTime start;
  DateLimits limits;
  std::vector<Action> actions;
  const char* year;
  const char* month;
  const char* day;
};

// Typing a text one character at a time, as the user does.
std::vector<Action> Typing(DateField field, const char* text) {
  // "12" gives two actions, "1" and "12", so the model passes through the half-typed state too. An
  // empty text gives no action at all, which is why the empty-year case spells out its Type
  // action.
  std::vector<Action> actions;
  const std::string all(text);
  for (size_t n = 1; n <= all.size(); ++n)
    actions.push_back({Action::Type, field, all.substr(0, n)});
  return actions;
}

std::vector<Action> Then(std::vector<Action> actions, const Action& last) {
  actions.push_back(last);
  return actions;
}

}  // namespace

TEST(DatePickerModel, TypingLeavingAndStepping) {
  using F = DateField;
  const DateLimits from2010 = Limits(At(2010, 1, 1), {});
  const DateLimits upTo2015 = Limits({}, At(2015, 6, 10, 18));
  // Cases without Leave check what typing alone does. The fourth digit of a year, or the second of
  // a month or day, finishes the field: "13" in the month ends as "03". A two-digit year is
  // followed by Leave, which expands it.
  const std::vector<ModelCase> cases = {
      {"12 leaves as 2012",
       At(2015, 3, 5),
       {},
       Then(Typing(F::Year, "12"), {Action::Leave, F::Year}),
       "2012",
       "03",
       "05"},
      {"75 leaves as 1975",
       At(2015, 3, 5),
       {},
       Then(Typing(F::Year, "75"), {Action::Leave, F::Year}),
       "1975",
       "03",
       "05"},
      {"0000 is 2000", At(2015, 3, 5), {}, Typing(F::Year, "0000"), "2000", "03", "05"},
      {"0000 is clamped to the lower limit", At(2015, 3, 5), from2010, Typing(F::Year, "0000"),
       "2010", "03", "05"},
      {"an empty year leaves as 2000",
       At(2015, 3, 5),
       {},
       {{Action::Type, F::Year, ""}, {Action::Leave, F::Year}},
       "2000",
       "03",
       "05"},
      {"a year past the upper limit is cut at once", At(2015, 3, 5), upTo2015,
       Typing(F::Year, "2016"), "2015", "03", "05"},
      {"non-digits are dropped",
       At(2015, 3, 5),
       {},
       {{Action::Type, F::Day, "1x"}},
       "2015",
       "03",
       "1"},
      {"1 then 3 in the month gives 3",
       At(2015, 3, 5),
       {},
       Typing(F::Month, "13"),
       "2015",
       "03",
       "05"},
      {"day 31 becomes 30 when the month becomes April",
       At(2015, 3, 31),
       {},
       Typing(F::Month, "04"),
       "2015",
       "04",
       "30"},
      {"35 in the day keeps its last digit",
       At(2015, 3, 5),
       {},
       Typing(F::Day, "35"),
       "2015",
       "03",
       "05"},
      {"00 in the day is today's day",
       At(2015, 3, 5),
       {},
       Typing(F::Day, "00"),
       "2015",
       "03",
       "14"},
      {"Up on month 12 gives 1 of the same year",
       At(2015, 12, 5),
       {},
       {{Action::Up, F::Month}},
       "2015",
       "01",
       "05"},
      {"Up on day 30 of April gives 1",
       At(2015, 4, 30),
       {},
       {{Action::Up, F::Day}},
       "2015",
       "04",
       "01"},
      {"Down on day 1 of April gives 30",
       At(2015, 4, 1),
       {},
       {{Action::Down, F::Day}},
       "2015",
       "04",
       "30"},
      {"Up on the month from 31 March gives 30 April",
       At(2015, 3, 31),
       {},
       {{Action::Up, F::Month}},
       "2015",
       "04",
       "30"},
      {"Down on the year stops at 1971",
       At(1971, 5, 5),
       {},
       {{Action::Down, F::Year}},
       "1971",
       "05",
       "05"},
      {"Up past the upper limit gives the limit",
       At(2015, 6, 10),
       upTo2015,
       {{Action::Up, F::Day}},
       "2015",
       "06",
       "10"},
  };
  for (const ModelCase& c : cases) {
    DatePickerModel model;
    // The model's clock is pinned to kToday at 09:00, so typing "00" in the day gives 14 on
    // whatever date the test runs.
    model.m_now = [] { return QDateTime(kToday, QTime(9, 0)); };
    // The limits go in before SetTime, which checks the value against them.
    model.m_limits = c.limits;
    ASSERT_TRUE(model.SetTime(c.start)) << c.what;
    for (const Action& a : c.actions) {
      switch (a.kind) {
        case Action::Type:
          model.Type(a.field, QString::fromStdString(a.text));
          break;
        case Action::Leave:
          model.Leave(a.field);
          break;
        case Action::Up:
        case Action::Down:
          model.Step(a.field, a.kind == Action::Up ? 1 : -1);
          break;
      }
    }
    EXPECT_EQ(model.Text(DateField::Year), QString::fromUtf8(c.year)) << c.what;
    EXPECT_EQ(model.Text(DateField::Month), QString::fromUtf8(c.month)) << c.what;
    EXPECT_EQ(model.Text(DateField::Day), QString::fromUtf8(c.day)) << c.what;
  }
}

TEST(DatePickerModel, SetTimeRefusesValuesOutsideTheLimits) {
  DatePickerModel model;
  model.m_limits = kBoth;
  ASSERT_TRUE(model.SetTime(At(2012, 7, 8, 13, 45)));
  EXPECT_FALSE(model.SetTime(At(2015, 6, 11)));
  EXPECT_FALSE(model.SetTime(At(2010, 3, 5, 11)));
  // A refused value changes nothing: date, time of day and field texts are still those of the
  // accepted call.
  EXPECT_EQ(model.GetTime(), QDateTime(QDate(2012, 7, 8), QTime(13, 45)));
  EXPECT_EQ(model.Text(DateField::Year), u"2012");
  EXPECT_EQ(model.Text(DateField::Month), u"07");
  EXPECT_EQ(model.Text(DateField::Day), u"08");
}

// TakeReport changes state: asking uses up the report, so a second call without a change returns
// false. The order of the calls in this test therefore matters.
TEST(DatePickerModel, ReportsOnlyNewValuesWithinTheLimits) {
  DatePickerModel model;
  model.m_limits = kBoth;
  ASSERT_TRUE(model.SetTime(At(2010, 3, 6, 8)));
  EXPECT_TRUE(model.TakeReport());   // the first value
  EXPECT_FALSE(model.TakeReport());  // unchanged
  // Down to 5 March: the date is the lower limit's, but 08:00 lies before its 12:00.
  model.Step(DateField::Day, -1);
  EXPECT_EQ(model.Text(DateField::Day), u"05");
  EXPECT_FALSE(model.TakeReport());
  model.Step(DateField::Day, 1);
  // Back at 6 March 08:00, the same value as in the first report, it reports again because the
  // step to 5 March came between.
  EXPECT_TRUE(model.TakeReport());
}

TEST(CalendarGrid, FirstWeekdayFormulaAgreesWithTheCalendar) {
  for (int year = 1900; year <= 2100; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // The formula counts from Sunday as 0, while QDate numbers Monday 1 to Sunday 7; the
      // remainder by 7 turns Sunday into 0 and leaves the other days alone.
      ASSERT_EQ(FirstWeekdayOfMonth(year, month), QDate(year, month, 1).dayOfWeek() % 7)
          << year << "-" << month;
    }
  }
}

TEST(CalendarGrid, MarchAndApril2015) {
  // 1 March 2015 was a Sunday: it opens the grid and 28 February is in no cell.
  const CalendarCells march = BuildCalendarCells(2015, 3, 1, kNone);
  EXPECT_EQ(march[0].date, QDate(2015, 3, 1));
  EXPECT_FALSE(march[0].grey);
  EXPECT_TRUE(march[0].selected);
  for (const CalendarCell& cell : march)
    EXPECT_NE(cell.date, QDate(2015, 2, 28));
  // Cell i holds 1 March plus i days, so the month's 31 days end at cell 30, April begins at cell
  // 31 and cell 41 is 11 April.
  EXPECT_EQ(march[30].date, QDate(2015, 3, 31));
  EXPECT_FALSE(march[30].grey);
  EXPECT_EQ(march[31].date, QDate(2015, 4, 1));
  EXPECT_TRUE(march[31].grey);
  EXPECT_EQ(march[41].date, QDate(2015, 4, 11));

  // 1 April 2015 was a Wednesday: cells 0 to 2 are 29, 30 and 31 March in grey.
  const CalendarCells april = BuildCalendarCells(2015, 4, 31, kNone);
  const int greyDays[] = {29, 30, 31};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(april[size_t(i)].date, QDate(2015, 3, greyDays[i]));
    EXPECT_TRUE(april[size_t(i)].grey);
  }
  EXPECT_EQ(april[3].date, QDate(2015, 4, 1));
  EXPECT_FALSE(april[3].grey);
  // The selected day 31 is kept within April.
  EXPECT_EQ(ClampSelectedDay(2015, 4, 31), 30);
  // With 1 April in cell 3, day d sits in cell d + 2, so the 30th is cell 32.
  EXPECT_TRUE(april[32].selected);
  EXPECT_EQ(april[32].date, QDate(2015, 4, 30));
  for (const CalendarCell& cell : april)
    EXPECT_TRUE(cell.enabled);
}

TEST(CalendarGrid, AnUpperLimitOnTenJune) {
  const DateLimits limit = Limits({}, At(2015, 6, 10, 18));
  const CalendarCells june = BuildCalendarCells(2015, 6, 5, limit);
  // The limit is compared by date here: 10 June stays enabled although only its hours up to 18:00
  // are allowed.
  for (const CalendarCell& cell : june)
    EXPECT_EQ(cell.enabled, cell.date <= QDate(2015, 6, 10)) << cell.date.toString().toStdString();
  for (int month = 1; month <= 12; ++month) {
    // A month is greyed when all of it lies outside the limit: June 2015 is partly allowed and
    // stays, July is not. In 2014 every month lies before the limit.
    EXPECT_EQ(IsMonthMenuItemGreyed(month, 2015, limit), month > 6) << month;
    EXPECT_FALSE(IsMonthMenuItemGreyed(month, 2014, limit)) << month;
  }
  const DateLimits lower = Limits(At(2015, 3, 5), {});
  EXPECT_TRUE(IsMonthMenuItemGreyed(2, 2015, lower));
  EXPECT_FALSE(IsMonthMenuItemGreyed(3, 2015, lower));
}

TEST(CalendarGrid, Paging) {
  const DateLimits upper = Limits({}, At(2015, 6, 10, 18));
  const DateLimits lower = Limits(At(2015, 3, 5), {});
  struct Case {
    // The month asked for may be 0 or 13 when paging past the end of a year. The order here is
    // month, year, but MonthPage lists the year first.
    int month, year;
    const DateLimits* limits;
    MonthPage page;
  };
  // An out-of-range month is carried into the year before the limits apply. Month 0 of 1971
  // becomes December 1970, and raising the year to 1971 keeps month 12. A limit replaces both
  // parts, so February 2016 gives June 2015.
  const Case cases[] = {
      {13, 2015, &kNone, {2016, 1}},  // forward from December
      {0, 2016, &kNone, {2015, 12}},  // back from January
      {7, 2015, &upper, {2015, 6}},   // next month from June stays on June
      {6, 2015, &upper, {2015, 6}},  {2, 2016, &upper, {2015, 6}}, {2, 2015, &lower, {2015, 3}},
      {4, 2015, &lower, {2015, 4}},  {5, 1965, &kNone, {1971, 5}},  // nothing before 1971
      {0, 1971, &kNone, {1971, 12}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageCalendar(c.month, c.year, *c.limits), c.page) << c.month << "/" << c.year;
}
