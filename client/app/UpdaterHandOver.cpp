/*
 * Finds, starts and replaces the separate updater programs. ReadOutsidePrograms supplies their
 * settings and OutsideProgramPath turns each into a full path. RunUpdaterIfNewVersion uses the
 * launcher passed to it, while StartUpdater goes through a process-wide one that
 * SetWindowProgramLauncher can replace. SwapDeliveredUpdater puts a delivered updater in place by
 * renaming, and FindRunningProgram looks for a process by its executable's name.
 */
#include "UpdaterHandOver.h"

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <charconv>
#include <memory>
#include <string>
#include <string_view>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "DetachedProgram.h"
#include "ForeignWindowBackend.h"
#include "Log.h"
#include "ProfileIni.h"

OutsidePrograms ReadOutsidePrograms() {
  const QString file = AppPaths::ProgramPath(QStringLiteral("OEMSet"));
  const QString section = QStringLiteral("Programs");
  OutsidePrograms programs;
  // value is both the default and the target, so a key missing from OEMSet keeps the name
  // OutsidePrograms came with.
  const auto read = [&](const char* key, QString& value) {
    value = ProfileIni::GetString(file, section, QString::fromLatin1(key), value);
  };
  read("UpdateAssistant", programs.updateAssistant);
  read("Updater", programs.updater);
  read("DeliveredUpdater", programs.deliveredUpdater);
  read("PreviousUpdater", programs.previousUpdater);
  read("CrashReporter", programs.crashReporter);
  return programs;
}

ProgramLauncher DetachedLauncher() {
  return [](const QString& program, const QStringList& arguments) {
    return StartDetachedProgram(program, arguments);
  };
}

QString OutsideProgramPath(const QString& setting) {
  return QDir::isAbsolutePath(setting) ? QDir::cleanPath(setting) : AppPaths::ProgramPath(setting);
}

namespace {

ProgramLauncher& WindowProgramLauncher() {
  static ProgramLauncher launch = DetachedLauncher();
  return launch;
}

// To the account's log once it is open, else to the program's output.
void Report(const QString& text) {
  if (IsLogOpen()) {
    LogErrorText(__FILE__, __LINE__, text + QStringLiteral("\r\n"));
  } else {
    qWarning("%s", qUtf8Printable(text));
  }
}

}  // namespace

void SetWindowProgramLauncher(ProgramLauncher launch) {
  // Calling an empty std::function would throw, so an empty launcher restores the detached one
  // instead.
  WindowProgramLauncher() = launch ? std::move(launch) : DetachedLauncher();
}

// True means that the updater was started. Failing to raise its window is only reported, because
// the launch has already succeeded by then.
bool StartUpdater(const QString& parameter, UpdaterWindow window) {
  const QString updater = OutsideProgramPath(ReadOutsidePrograms().updater);
  if (!QFileInfo(updater).isExecutable()) {
    Report(QStringLiteral("the updater %1 is absent").arg(updater));
    return false;
  }
  if (!WindowProgramLauncher()(updater, {parameter})) {
    Report(QStringLiteral("the updater %1 cannot be started").arg(updater));
    return false;
  }
  if (window == UpdaterWindow::Leave) return true;
  const QString title = g_strTitleName + QStringLiteral("升级");
  if (!ForeignWindowBackend::Current().RaiseWindowTitled(title))
    Report(QStringLiteral("the window %1 was not brought to the front").arg(title));
  return true;
}

// Returns the first process found whose executable has exactly this base name, or 0 when there is
// none or procRoot cannot be opened.
int FindRunningProgram(const QString& fileName, const QString& procRoot) {
  // Plain directory reads and one readlink per entry: the process table is read at every
  // start, before the first window, and holds hundreds of entries. An entry that is no
  // process folder has no link to read.
  const QByteArray root = QFile::encodeName(procRoot);
  const QByteArray wanted = QFile::encodeName(fileName);
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(root.constData()), closedir);
  if (!folder) return 0;
  std::string link;
  char target[PATH_MAX];
  while (const dirent* entry = readdir(folder.get())) {
    int pid = 0;
    const std::string_view name(entry->d_name);
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // Only whole positive numbers name a process folder: "412" passes, "412x" stops early and
    // "self" does not parse.
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0) continue;
    // The kernel shortens a name in comm to 15 bytes; the executable's link keeps it whole.
    link.assign(root.constData(), root.size()).append("/").append(name).append("/exe");
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    // readlink adds no terminator and cuts silently, so a completely filled buffer may hold a
    // shortened path and is skipped. A process that has just ended or may not be inspected gives
    // -1.
    if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) continue;
    const std::string_view path(target, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (base == std::string_view(wanted.constData(), wanted.size())) return pid;
  }
  return 0;
}

bool RunUpdaterIfNewVersion(const OutsidePrograms& programs, const ProgramLauncher& launch) {
  QFile versionFile(AppPaths::ProgramPath(QStringLiteral("version.txt")));
  if (!versionFile.open(QIODevice::ReadOnly)) return false;
  const QString version = QString::fromUtf8(versionFile.read(255));
  versionFile.close();

  const QString record = AppPaths::DataPath(QStringLiteral("morvask.ini"));
  const QString section = QStringLiteral("morvask");
  // Any difference counts, not only a higher version: a record of "2.1" against a file with "2.0"
  // also starts the assistant.
  if (ProfileIni::GetString(record, section, QStringLiteral("version"), {}, 2048) == version) {
    return false;
  }
  const QString assistant = OutsideProgramPath(programs.updateAssistant);
  if (!QFileInfo(assistant).isExecutable()) {
    qWarning("Start-up: the update assistant %s is absent", qUtf8Printable(assistant));
    return false;
  }
  if (!launch(assistant, {})) {
    qWarning("Start-up: the update assistant %s cannot be started", qUtf8Printable(assistant));
    return false;
  }
  // Recorded only once the assistant has started, so an absent or failing one is tried again at
  // the next start.
  ProfileIni::WriteString(record, section, QStringLiteral("version"), version);
  return true;
}

bool SwapDeliveredUpdater(const OutsidePrograms& programs) {
  const QString delivered = OutsideProgramPath(programs.deliveredUpdater);
  if (!QFileInfo::exists(delivered)) return false;
  const QString updater = OutsideProgramPath(programs.updater);
  const QString previous = OutsideProgramPath(programs.previousUpdater);
  // A rename replaces the file's name only: an updater that still runs keeps its own copy,
  // so no wait for it to end is needed.
  QFile::remove(previous);
  // QFile::rename refuses an existing target, so previous is cleared first and the updater moves
  // aside before the delivered file can take its name. With no updater installed this rename fails
  // and the next one can still succeed.
  QFile::rename(updater, previous);
  if (QFile::rename(delivered, updater)) {
    QFile::remove(previous);
    return true;
  }
  qWarning("Start-up: %s cannot replace the updater", qUtf8Printable(delivered));
  // Gives the old updater its name back, so that a failed swap does not leave it set aside as
  // previous.
  QFile::rename(previous, updater);
  return false;
}
