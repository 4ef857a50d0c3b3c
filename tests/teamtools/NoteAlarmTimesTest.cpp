// The next time of a repeating reminder and the note.db time texts, as tables: every repeat
// mode with its month ends and leap days, in a zone without daylight-saving time and across the
// clock changes of one that has them.

#include <gtest/gtest.h>

#include "NoteAlarmTimes.h"
#include "NoteRecord.h"

namespace {

using namespace NoteRepeat;

// Checks how a reminder's saved time text becomes its next time, and how such texts are read and
// written. Table rows hold plain local times; ExpectNext turns "now" into seconds with
// ParseNoteTime, passes it to NextAlarmTime with the alarm and the repeat mode, and compares the
// resulting text. The zone is passed to each of these calls, so the results do not hang on the
// zone of the machine running the tests.
const QTimeZone kShanghai("Asia/Shanghai");
const QTimeZone kBerlin("Europe/Berlin");

// One row: the saved alarm, its repeat mode, the current moment and the alarm expected next. The
// mode is a plain int so that a row can also hold a value that is no known mode.
struct NextCase {
  const char* what;
  const char* alarm;
  int mode;
  const char* now;
  const char* expected;
};

void ExpectNext(const QTimeZone& zone, const std::vector<NextCase>& cases) {
  // Without the zone's data the rows would fail for a reason that has nothing to do with
  // reminders, so the helper stops here. This returns from the helper alone, not from the test
  // that called it.
  ASSERT_TRUE(zone.isValid());
  for (const NextCase& c : cases) {
    const std::int64_t now = ParseNoteTime(QString::fromLatin1(c.now), zone);
    // Compared as std::string so that a failure prints both times as readable text.
    EXPECT_EQ(NextAlarmTime(QString::fromLatin1(c.alarm), c.mode, now, zone).toStdString(),
              c.expected)
        << c.what;
  }
}

// The result is the first time of the series that is not before now. Being due this very second
// still counts as ahead: 09:00:00 stays at 09:00:00, and one second later it moves to the next
// day. An alarm still ahead is returned as it is, except that working days move a Saturday or
// Sunday to the Monday after, as from 17 to 19 May 2014. Without a repeat, or with an unknown
// mode, even a passed alarm comes back unchanged.
TEST(NoteAlarmTimes, NextTimeOfEachRepeatMode) {
  // Weeks are counted from the alarm itself: 26 April plus 14 days gives 10 May, while 22 April
  // plus 14 days is exactly now and is kept. A month without the alarm's day is skipped, not
  // shortened: for the 31st, 1 February leads to 31 March and 10 April to 31 May. Years work the
  // same way for 29 February: after 2096 comes 2104, as 2100 is no leap year.
  ExpectNext(kShanghai, {
                            {"daily, passed today", "2014-05-05 09:00:00", kDaily,
                             "2014-05-06 10:00:00", "2014-05-07 09:00:00"},
                            {"daily, two days old, still ahead today", "2014-05-04 09:00:00",
                             kDaily, "2014-05-06 08:00:00", "2014-05-06 09:00:00"},
                            {"daily, ahead", "2014-05-07 09:00:00", kDaily, "2014-05-06 10:00:00",
                             "2014-05-07 09:00:00"},
                            {"daily, due this second", "2014-05-06 09:00:00", kDaily,
                             "2014-05-06 09:00:00", "2014-05-06 09:00:00"},
                            {"daily, one second late", "2014-05-06 09:00:00", kDaily,
                             "2014-05-06 09:00:01", "2014-05-07 09:00:00"},
                            {"working days, now Friday 10:00", "2014-05-05 09:00:00", kWorkingDays,
                             "2014-05-09 10:00:00", "2014-05-12 09:00:00"},
                            {"working days, now Saturday 08:00", "2014-05-05 09:00:00",
                             kWorkingDays, "2014-05-10 08:00:00", "2014-05-12 09:00:00"},
                            {"working days, now Sunday 08:00", "2014-05-05 09:00:00", kWorkingDays,
                             "2014-05-11 08:00:00", "2014-05-12 09:00:00"},
                            {"working days, now Sunday 10:00", "2014-05-05 09:00:00", kWorkingDays,
                             "2014-05-11 10:00:00", "2014-05-12 09:00:00"},
                            {"working days, now Wednesday 08:00", "2014-05-05 09:00:00",
                             kWorkingDays, "2014-05-07 08:00:00", "2014-05-07 09:00:00"},
                            {"working days, now Wednesday 10:00", "2014-05-05 09:00:00",
                             kWorkingDays, "2014-05-07 10:00:00", "2014-05-08 09:00:00"},
                            {"working days, ahead on a Saturday", "2014-05-17 09:00:00",
                             kWorkingDays, "2014-05-06 10:00:00", "2014-05-19 09:00:00"},
                            {"working days, ahead on a Sunday", "2014-05-11 07:30:00", kWorkingDays,
                             "2014-05-06 10:00:00", "2014-05-12 07:30:00"},
                            {"working days, ahead on a Tuesday", "2014-05-13 09:00:00",
                             kWorkingDays, "2014-05-06 10:00:00", "2014-05-13 09:00:00"},
                            {"weekly, ten days old", "2014-04-26 09:00:00", kWeekly,
                             "2014-05-06 09:00:00", "2014-05-10 09:00:00"},
                            {"weekly, exactly two weeks behind", "2014-04-22 09:00:00", kWeekly,
                             "2014-05-06 09:00:00", "2014-05-06 09:00:00"},
                            {"weekly, ahead", "2014-05-08 09:00:00", kWeekly, "2014-05-06 09:00:00",
                             "2014-05-08 09:00:00"},
                            {"monthly 15th, this month still ahead", "2015-03-15 09:00:00",
                             kMonthly, "2015-05-10 12:00:00", "2015-05-15 09:00:00"},
                            {"monthly 15th, this month passed", "2015-03-15 09:00:00", kMonthly,
                             "2015-05-20 12:00:00", "2015-06-15 09:00:00"},
                            {"monthly 15th, December passed", "2015-03-15 09:00:00", kMonthly,
                             "2015-12-20 12:00:00", "2016-01-15 09:00:00"},
                            {"monthly 31st, 31 January passed", "2014-12-31 09:00:00", kMonthly,
                             "2015-01-31 12:00:00", "2015-03-31 09:00:00"},
                            {"monthly 31st, from 31 January into February", "2015-01-31 09:00:00",
                             kMonthly, "2015-02-01 08:00:00", "2015-03-31 09:00:00"},
                            {"monthly 31st, in April", "2015-03-31 09:00:00", kMonthly,
                             "2015-04-10 12:00:00", "2015-05-31 09:00:00"},
                            {"monthly 31st, 31 July passed", "2015-05-31 09:00:00", kMonthly,
                             "2015-07-31 12:00:00", "2015-08-31 09:00:00"},
                            {"monthly 31st, 31 December passed", "2015-10-31 09:00:00", kMonthly,
                             "2015-12-31 12:00:00", "2016-01-31 09:00:00"},
                            {"monthly 31st, still ahead in March", "2015-01-31 09:00:00", kMonthly,
                             "2015-03-02 12:00:00", "2015-03-31 09:00:00"},
                            {"monthly 30th, 30 January passed", "2014-12-30 09:00:00", kMonthly,
                             "2015-01-30 12:00:00", "2015-03-30 09:00:00"},
                            {"monthly 30th, in February", "2015-01-30 09:00:00", kMonthly,
                             "2015-02-10 12:00:00", "2015-03-30 09:00:00"},
                            {"monthly 30th, 30 December passed", "2015-11-30 09:00:00", kMonthly,
                             "2015-12-30 12:00:00", "2016-01-30 09:00:00"},
                            {"monthly 29th in a leap year", "2015-12-29 09:00:00", kMonthly,
                             "2016-01-29 12:00:00", "2016-02-29 09:00:00"},
                            {"monthly 29th in a common year", "2014-12-29 09:00:00", kMonthly,
                             "2015-01-29 12:00:00", "2015-03-29 09:00:00"},
                            {"yearly 29 February, from 2014", "2012-02-29 09:00:00", kYearly,
                             "2014-03-01 00:00:00", "2016-02-29 09:00:00"},
                            {"yearly 29 February, 2100 skipped", "2092-02-29 09:00:00", kYearly,
                             "2096-03-01 00:00:00", "2104-02-29 09:00:00"},
                            {"yearly 29 February, due later this year", "2012-02-29 09:00:00",
                             kYearly, "2016-01-10 00:00:00", "2016-02-29 09:00:00"},
                            {"yearly 25 December, passed", "2013-12-25 08:30:00", kYearly,
                             "2014-12-26 00:00:00", "2015-12-25 08:30:00"},
                            {"yearly 25 December, ahead this year", "2013-12-25 08:30:00", kYearly,
                             "2014-12-20 00:00:00", "2014-12-25 08:30:00"},
                            {"once, passed", "2014-05-05 09:00:00", kNone, "2014-05-06 10:00:00",
                             "2014-05-05 09:00:00"},
                            {"unknown mode, passed", "2014-05-05 09:00:00", 9,
                             "2014-05-06 10:00:00", "2014-05-05 09:00:00"},
                        });
}

// 2015 in Berlin: the clocks went forward on 29 March (02:00 to 03:00) and back on 25 October
// (03:00 to 02:00). A repeating reminder keeps its time of day on the far side of the change.
TEST(NoteAlarmTimes, KeepsTheTimeOfDayAcrossClockChanges) {
  // These rows fail if days are added as blocks of 24 hours: 27 March 09:00 plus 48 hours is 10:00
  // on 29 March, and 23 October 09:00 plus 48 hours is 08:00 on 25 October. From 17 to 31 March at
  // 09:00 only 335 hours pass, not 336, yet two whole weeks must be counted and the alarm be due
  // now. The monthly row starts on the last day of February and keeps the 28th, not the month's
  // end.
  ExpectNext(kBerlin, {
                          {"daily into summer time", "2015-03-27 09:00:00", kDaily,
                           "2015-03-28 10:00:00", "2015-03-29 09:00:00"},
                          {"daily into winter time", "2015-10-23 09:00:00", kDaily,
                           "2015-10-24 10:00:00", "2015-10-25 09:00:00"},
                          {"weekly into summer time", "2015-03-24 09:00:00", kWeekly,
                           "2015-03-30 10:00:00", "2015-03-31 09:00:00"},
                          {"weekly, whole weeks behind across the change", "2015-03-17 09:00:00",
                           kWeekly, "2015-03-31 09:00:00", "2015-03-31 09:00:00"},
                          {"working days, Friday to Monday into winter time", "2015-10-22 09:00:00",
                           kWorkingDays, "2015-10-23 10:00:00", "2015-10-26 09:00:00"},
                          {"working days, ahead on the Sunday of the change", "2015-03-29 09:00:00",
                           kWorkingDays, "2015-03-20 10:00:00", "2015-03-30 09:00:00"},
                          {"monthly across the change", "2015-02-28 09:00:00", kMonthly,
                           "2015-03-28 10:00:00", "2015-04-28 09:00:00"},
                      });
}

TEST(NoteAlarmTimes, TimeTextsReadAndWrittenInTheZone) {
  struct Case {
    const char* what;
    // A reference is enough, as both zones are constants that live as long as the program.
    const QTimeZone& zone;
    const char* text;
    const char* written;
  } cases[] = {
      {"plain", kShanghai, "2014-05-06 09:00:00", "2014-05-06 09:00:00"},
      {"single digits", kShanghai, "2014-5-6 9:0:0", "2014-05-06 09:00:00"},
      {"day past the month's end carries over", kShanghai, "2015-02-31 09:00:00",
       "2015-03-03 09:00:00"},
      {"seconds missing", kShanghai, "2014-05-06 09:00", "2014-05-06 09:00:00"},
      {"time of day missing", kShanghai, "2014-05-06", "2014-05-06 00:00:00"},
      {"skipped hour of summer time", kBerlin, "2015-03-29 02:30:00", "2015-03-29 03:30:00"},
      {"summer time", kBerlin, "2015-07-01 12:00:00", "2015-07-01 12:00:00"},
  };
  // Each text is read and written back in the same zone, so the expected text shows how a loose
  // input was understood. Missing parts of the time count as zero. 31 February 2015 runs three
  // days past the 28th and becomes 3 March. 02:30 on 29 March does not exist in Berlin and comes
  // out an hour later, as 03:30.
  for (const Case& c : cases) {
    EXPECT_EQ(
        FormatNoteTime(ParseNoteTime(QString::fromLatin1(c.text), c.zone), c.zone).toStdString(),
        c.written)
        << c.what;
  }
  // An empty text reads as zero and not as an error, so a caller has to treat zero as no time.
  EXPECT_EQ(ParseNoteTime(u"", kShanghai), 0);
  // Shanghai is eight hours ahead of UTC, so its 09:00 is 01:00 UTC and the number is 28800
  // seconds smaller.
  EXPECT_EQ(ParseNoteTime(u"2014-05-06 09:00:00", kShanghai) -
                ParseNoteTime(u"2014-05-06 09:00:00", QTimeZone::utc()),
            -8 * 3600);
  // Hour and minute are padded to two digits and the seconds are zero, which gives the same form
  // that FormatNoteTime writes.
  EXPECT_EQ(NoteAlarmText(QDate(2014, 5, 6), 9, 5), QStringLiteral("2014-05-06 09:05:00"));
}

// The date comes from the second text and the time of day stays that of the first. Both need a
// date and a time: if either has a date alone, the first text is left as it was, as the last two
// rows show.
TEST(NoteAlarmTimes, ReplaceDatePartPutsTheOtherDateBeforeTheTime) {
  struct Case {
    const char* text;
    const char* other;
    const char* result;
  } cases[] = {
      {"2014-05-05 09:00:00", "2014-05-06 10:11:12", "2014-05-06 09:00:00"},
      {"2014-05-05", "2014-05-06 10:11:12", "2014-05-05"},
      {"2014-05-05 09:00:00", "2014-05-06", "2014-05-05 09:00:00"},
  };
  for (const Case& c : cases) {
    // A new string for each row, because the call changes its first argument in place.
    QString text = QString::fromLatin1(c.text);
    ReplaceDatePart(text, QString::fromLatin1(c.other));
    // Both inputs are printed on a failure, since these rows have no description of their own.
    EXPECT_EQ(text.toStdString(), c.result) << c.text << " / " << c.other;
  }
}

}  // namespace
