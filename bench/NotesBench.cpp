// The notes window over 10,000 notes: opened (the scan that reads and groups them by day, the
// tree built and the first paint), the look at the clock it takes every second with 10,000
// reminders due today and tomorrow, and the full rescan after a change.
//
//   notes_bench [runs]      (default 20; the median and the extremes are printed)

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "BenchAccount.h"
#include "BenchMeasures.h"
#include "NoteAlarmTimes.h"
#include "NoteHost.h"
#include "NoteListDlg.h"
#include "NoteStatements.h"
#include "Sqlite.h"

namespace {

constexpr int kNotes = 10'000;
constexpr double kOpenAimMs = 200;
constexpr double kLookAimMs = 5;

class BenchHost final : public NoteHost {
 public:
  std::int64_t Now() override { return now; }
  QTimeZone TimeZone() override { return QTimeZone::systemTimeZone(); }
  int Ask(QWidget*, const QString&, Buttons) override { return 1; }
  std::int64_t now = std::time(nullptr);
};

// kNotes rows, each starting `first` seconds from now and `step` seconds apart; a tenth of them
// plain notes when mixed. False when they cannot be stored.
bool MakeNotes(const QString& path, std::int64_t now, std::int64_t first, std::int64_t step,
               bool mixed) {
  CSqlite db;
  if (db.Open(path) != 0 || db.Execute(QStringLiteral("DELETE FROM note")) != 0 ||
      db.Execute(QStringLiteral("BEGIN")) != 0)
    return false;
  const QTimeZone zone = QTimeZone::systemTimeZone();
  bool ok = true;
  for (int i = 0; i < kNotes && ok; ++i) {
    const int type = mixed && i % 10 == 0 ? 0 : 1;
    ok = db.Execute(QStringLiteral("INSERT INTO note (type,alarmtime,context,notetime,mode) "
                                   "VALUES(?,?,?,?,0)"),
                    {type, FormatNoteTime(now + first + i * step, zone),
                     QStringLiteral("便签 %1：下午三点在三楼会议室讨论发布计划").arg(i),
                     FormatNoteTime(now, zone)}) == 0;
  }
  return db.Execute(QStringLiteral("COMMIT")) == 0 && ok;
}

using BenchMeasures::Time;

}  // namespace

int main(int argc, char** argv) {
  BenchMeasures::PreferOffscreenPlatform();
  QApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 20);
  QTemporaryDir data;
  if (!BenchAccount::UseBuildSkin() || !BenchAccount::OpenAccount(data)) return 1;
  const QString path = NoteDatabasePath();
  BenchHost host;

  // Spread over the past and the next four weeks, with plain notes among them.
  if (!MakeNotes(path, host.now, -3 * 86'400, 7 * 86'400 * 4 / kNotes, true)) {
    std::printf("the notes could not be stored\n");
    return 1;
  }
  const double open = Time("the window opened with 10,000 notes grouped by day", runs, [&] {
    CNoteListDlg window(host, path);
    window.CreateHidden();
    window.Open();
    (void)window.grab();
  });

  // All of them due today and tomorrow, none in the seconds the looks cover.
  if (!MakeNotes(path, host.now, 3600, 86'400 / kNotes, false)) {
    std::printf("the notes could not be stored\n");
    return 1;
  }
  CNoteListDlg window(host, path);
  window.CreateHidden();
  const double look =
      Time("one look at the clock over 10,000 reminders of today and tomorrow", runs * 10, [&] {
        ++host.now;
        window.CheckReminders();
      });
  Time("one rescan of 10,000 reminders", runs, [&] { window.ScanAlarms(); });
  std::printf("the opening %s the aim of %.0f ms; the look %s the aim of %.0f ms\n",
              open < kOpenAimMs ? "meets" : "misses", kOpenAimMs,
              look < kLookAimMs ? "meets" : "misses", kLookAimMs);
  return 0;
}
