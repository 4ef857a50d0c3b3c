#pragma once
// The hand-over to the programs beside the client that keep it up to date: the update
// assistant (refuse to start while it runs, start it when a new version has been delivered)
// and the updater (swap in the copy the assistant delivered, start it when the service asks
// for a newer client); and the crash reporter that a crash starts.
//
// They are outside programs. Their names are settings of OEMSet [Programs] in the program
// folder (a relative name lies in the program folder); an absent program is logged and
// skipped. Programs are started without a shell through a launcher that tests replace.

#include <QString>
#include <QStringList>

#include <functional>

struct OutsidePrograms {
  QString updateAssistant = QStringLiteral("Morvask");      // UpdateAssistant
  QString updater = QStringLiteral("Update");               // Updater
  QString deliveredUpdater = QStringLiteral("Update.new");  // DeliveredUpdater
  QString previousUpdater = QStringLiteral("Update.old");   // PreviousUpdater
  QString crashReporter = QStringLiteral("Crelvant");       // CrashReporter
};
OutsidePrograms ReadOutsidePrograms();

// Starts a program with these arguments, detached; false when it could not be started.
using ProgramLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
ProgramLauncher DetachedLauncher();

// The absolute path of a program setting (relative names lie in the program folder).
QString OutsideProgramPath(const QString& setting);

// The launcher of the programs that the windows start (the updater); tests set one of their
// own, an empty one restores the detached start.
void SetWindowProgramLauncher(ProgramLauncher launch);

// Starts the updater with the parameter; with BringForward also brings its window (the
// program's title followed by "升级") to the front when it is shown. An absent updater, or one
// that does not start, is logged and skipped (false); a window that is missing or that the
// desktop keeps back is logged. True when the updater was started.
enum class UpdaterWindow { Leave, BringForward };
bool StartUpdater(const QString& parameter, UpdaterWindow window);

// The id of a process whose executable (the target of <procRoot>/<pid>/exe) has exactly this
// file name, or 0.
int FindRunningProgram(const QString& fileName, const QString& procRoot = QStringLiteral("/proc"));

// Starts the update assistant when <program folder>/version.txt differs from the version it
// last ran for (morvask.ini [morvask] version of the data folder), and records the new
// version. Nothing happens without version.txt; an absent assistant is logged and the version
// is not recorded. True when the assistant was started.
bool RunUpdaterIfNewVersion(const OutsidePrograms& programs, const ProgramLauncher& launch);

// Swaps a delivered updater into place: the previous updater becomes the backup, the
// delivered one the updater, and the backup is removed; when the delivered copy cannot be
// moved the updater is restored from the backup and the delivered copy stays for the next
// start. Nothing happens when no delivered copy exists. True when the delivered copy is in
// place.
bool SwapDeliveredUpdater(const OutsidePrograms& programs);
