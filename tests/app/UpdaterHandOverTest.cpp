/*
 * Covers the hand-over to the outside update programs: finding a running program in a process
 * table, starting the assistant when a new version was delivered, resolving the configured program
 * names, and replacing the updater with its delivered copy. The process table's path and the
 * launcher are passed in as arguments, so the tests use a made-up folder tree and a recording
 * function and start no real program. The remaining state lives in files of the scoped program and
 * data folders, which are checked after each call.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#include "AppTestSupport.h"
#include "ProfileIni.h"
#include "TestSupport.h"
#include "UpdaterHandOver.h"

namespace {

TEST(UpdaterHandOverTest, RunningProgramIsFoundByItsWholeExecutableName) {
  QTemporaryDir proc;
  struct Process {
    const char* pid;
    const char* exe;  // the link's target, or null for no link
  };
  const Process processes[] = {
      {"self", "/opt/pq/Morvask"},       // not a process id
      {"40", "/opt/pq/Morvask-helper"},  // a longer name
      {"41", "/opt/pq/morvask"},         // another case
      {"42", nullptr},                   // a kernel thread has no executable
      {"43", "/opt/pq/Morvask"},
      {"44", "/opt/pq/AssistantWithALongName"},  // longer than the kernel's 15-byte comm
      {"45x", "/opt/pq/Crelvant"},               // a number followed by more: not a process
      {"0", "/opt/pq/Crelvant"},                 // no process has the id 0
  };
  for (const Process& process : processes) {
    // Every entry gets its folder, even without an exe link, so pid 42 is met as a process whose
    // executable can't be read.
    ASSERT_TRUE(QDir().mkpath(proc.filePath(process.pid)));
    if (process.exe) {
      // The link's target need not exist; the name has to come from the link itself, not from the
      // file it points to.
      ASSERT_TRUE(
          QFile::link(process.exe, proc.filePath(QString::fromLatin1(process.pid) + "/exe")));
    }
  }
  // The entries self, 40 and 41 each miss by one trait, which leaves 43 as the only match.
  EXPECT_EQ(FindRunningProgram("Morvask", proc.path()), 43);
  EXPECT_EQ(FindRunningProgram("AssistantWithALongName", proc.path()), 44);
  EXPECT_EQ(FindRunningProgram("Morvas", proc.path()), 0);
  // Crelvant appears only under 45x and 0, neither of which is a process id, so the result is 0
  // for not found.
  EXPECT_EQ(FindRunningProgram("Crelvant", proc.path()), 0);
  // The real process table holds this test program.
  EXPECT_NE(FindRunningProgram(QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName()), 0);
}

// One recorded call of the launcher.
struct Launch {
  QString program;
  QStringList arguments;
};

TEST(UpdaterHandOverTest, AssistantStartsOnceForEachDeliveredVersion) {
  struct Case {
    const char* label;
    const char* version;   // version.txt, or null
    const char* recorded;  // morvask.ini [morvask] version, or null
    bool assistantExists;
    bool started;
    const char* recordedAfter;
  };
  // A start depends on the delivered and recorded texts being different, compared exactly:
  // 2.2.0-RC against 2.2.0-rc counts as new. The recorded version moves on only when the assistant
  // was started.
  const Case cases[] = {
      {"no version.txt", nullptr, nullptr, true, false, nullptr},
      {"never ran", "2.1.0", nullptr, true, true, "2.1.0"},
      {"same version", "2.1.0", "2.1.0", true, false, "2.1.0"},
      {"new version", "2.2.0", "2.1.0", true, true, "2.2.0"},
      {"versions differ in case", "2.2.0-RC", "2.2.0-rc", true, true, "2.2.0-RC"},
      // An absent assistant is skipped and tried again at the next start.
      {"assistant absent", "2.2.0", "2.1.0", false, false, "2.1.0"},
  };
  for (const Case& c : cases) {
    const ScopedProgramFolder program;
    const ScopedDataFolder data;
    if (c.version) {
      ASSERT_TRUE(WriteTextFile(program.file("version.txt"), c.version));
    }
    if (c.recorded) {
      ASSERT_TRUE(WriteTextFile(data.file("morvask.ini"),
                                QStringLiteral("[morvask]\nversion=%1\n").arg(c.recorded)));
    }
    if (c.assistantExists) {
      ASSERT_TRUE(WriteTextFile(program.file("Morvask"), "#!/bin/sh\n"));
      QFile::setPermissions(program.file("Morvask"), QFile::ReadOwner | QFile::ExeOwner);
    }
    std::vector<Launch> launches;
    // Records the call instead of running anything, and returns true to report a successful start.
    const ProgramLauncher launcher = [&](const QString& path, const QStringList& arguments) {
      launches.push_back({path, arguments});
      return true;
    };
    EXPECT_EQ(RunUpdaterIfNewVersion(OutsidePrograms{}, launcher), c.started) << c.label;
    // This has to be an ASSERT, since launches[0] is read below and would be out of range in an
    // empty list.
    ASSERT_EQ(launches.size(), c.started ? 1u : 0u) << c.label;
    if (c.started) {
      EXPECT_EQ(launches[0].program, program.file("Morvask")) << c.label;
      EXPECT_TRUE(launches[0].arguments.isEmpty()) << c.label;
    }
    // Without version.txt nothing may be recorded, which reads back as an empty string. With the
    // assistant absent, 2.1.0 stays, so the next start still sees a difference from 2.2.0.
    EXPECT_EQ(ProfileIni::GetString(data.file("morvask.ini"), "morvask", "version"),
              QString::fromUtf8(c.recordedAfter ? c.recordedAfter : ""))
        << c.label;
  }
}

TEST(UpdaterHandOverTest, ProgramNamesAreSettings) {
  const ScopedProgramFolder program;
  ASSERT_TRUE(WriteTextFile(program.file("OEMSet"),
                            "[Programs]\nUpdateAssistant=/usr/libexec/pq/assistant\n"
                            "Updater=bin/updater\n"));
  const OutsidePrograms programs = ReadOutsidePrograms();
  // An absolute path is used as it stands, while a relative one is taken from the program folder.
  // The delivered updater isn't named in OEMSet and keeps its default, Update.new.
  EXPECT_EQ(OutsideProgramPath(programs.updateAssistant), "/usr/libexec/pq/assistant");
  EXPECT_EQ(OutsideProgramPath(programs.updater), program.file("bin/updater"));
  EXPECT_EQ(OutsideProgramPath(programs.deliveredUpdater), program.file("Update.new"));
}

TEST(UpdaterHandOverTest, DeliveredUpdaterIsSwappedIn) {
  struct Case {
    const char* label;
    const char* updater;    // content of Update, or null
    const char* delivered;  // content of Update.new, or null
    const char* previous;   // content of Update.old, "<folder>" for a folder that blocks it
    bool swapped;
    const char* updaterAfter;
    bool deliveredStays;
  };
  // The swap also has to work when there is no updater to move aside, and when an Update.old from
  // before already holds the backup name.
  const Case cases[] = {
      {"nothing delivered", "v1", nullptr, nullptr, false, "v1", false},
      {"delivered", "v1", "v2", nullptr, true, "v2", false},
      {"stale backup", "v1", "v2", "v0", true, "v2", false},
      {"first updater", nullptr, "v2", nullptr, true, "v2", false},
      // The updater cannot be moved aside: it stays, and so does the delivered copy.
      {"backup blocked", "v1", "v2", "<folder>", false, "v1", true},
  };
  for (const Case& c : cases) {
    const ScopedProgramFolder program;
    if (c.updater) {
      ASSERT_TRUE(WriteTextFile(program.file("Update"), c.updater));
    }
    if (c.delivered) {
      ASSERT_TRUE(WriteTextFile(program.file("Update.new"), c.delivered));
    }
    // Wrapped in QByteArray to compare the text; == on two char pointers would compare addresses.
    if (c.previous && QByteArray(c.previous) == "<folder>") {
      // The file inside keeps the folder from being removed as an empty one, so the name
      // Update.old stays taken and Update can't be renamed to it.
      ASSERT_TRUE(WriteTextFile(program.file("Update.old/keep"), "x"));
    } else if (c.previous) {
      ASSERT_TRUE(WriteTextFile(program.file("Update.old"), c.previous));
    }
    EXPECT_EQ(SwapDeliveredUpdater(OutsidePrograms{}), c.swapped) << c.label;
    // In the blocked case this must still read v1: a swap that can't make its backup may not cost
    // the program its working updater.
    EXPECT_EQ(ReadFileBytes(program.file("Update")), QByteArray(c.updaterAfter)) << c.label;
    EXPECT_EQ(QFile::exists(program.file("Update.new")), c.deliveredStays) << c.label;
    // After a swap no backup remains, whether it was the v1 just moved aside or a stale v0. After
    // a refused swap its state is left unchecked.
    if (c.swapped) {
      EXPECT_FALSE(QFile::exists(program.file("Update.old"))) << c.label;
    }
  }
}

}  // namespace
