// The install and removal workers over a payload with nested files, in a temporary home.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

#include "Edition.h"
#include "InstallProcess.h"
#include "InstallRecord.h"
#include "InstallerFixture.h"
#include "LegacySystem.h"
#include "PayloadManifest.h"
#include "ProgramRun.h"
#include "TestSupport.h"
#include "UninstallProcess.h"

namespace {

// Runs the real install and removal workers on their own threads against a payload and a home
// below a temporary root, then compares the files, the install record, the menu entries and the
// reported progress with what is expected. A test builds a payload with its manifest, creates the
// target folder, and passes both to Install() or Installed(); Remove() then works from the record
// that the install left in the same fixture paths. Reports are collected by a ReportRecorder, a
// new one for each run, so percentages and results of two runs do not mix.
const QStringList kNestedPayload = {QStringLiteral("Pelquardo"), QStringLiteral("skin/a.png"),
                                    QStringLiteral("skin/deep/b.png")};

// Stands in for the system's older-product handling: it reports no older product, accepts the
// image component, and counts removal requests so that a test can tell whether the worker
// delegated the removal.
class RecordingLegacy : public LegacySystem {
 public:
  QString OlderProductFolder() const override { return QString(); }
  void RemoveOlderProduct() override { ++removals; }
  bool RegisterImageComponent(const QString& /*installFolder*/) override { return true; }
  int removals = 0;
};

// GoogleTest builds a new object of this class for each test, so the temporary home and the
// removal count start afresh, while an install and a removal within one test share them.
class InstallWorkers : public ::testing::Test {
 protected:
  // Runs an install of the payload into the folder and waits for its result.
  void Install(ReportRecorder& recorder, const QString& payload, const QString& target,
               int edition = 3) {
    // The worker lives on the stack, so Wait() has to come before the end of this function;
    // otherwise its thread could still be using a destroyed object. All fields are set before
    // Start() because the thread reads them from then on.
    CInstallProcess worker;
    worker.m_pWnd = &recorder;
    worker.m_strSource = payload;
    worker.m_strTarget = target;
    worker.m_paths = fixture.paths;
    worker.m_pLegacy = &legacy;
    worker.m_nEdition = edition;
    worker.Start();
    worker.Wait();
    // The end of the thread is not taken as proof that its result has reached the recorder, so
    // that is awaited separately. A timeout is recorded as a failure but does not stop the caller,
    // which therefore checks Result() for null before using it.
    EXPECT_TRUE(WaitUntil([&] { return recorder.HasResult(); }));
  }
  // True when an install of the payload into the folder succeeded.
  bool Installed(const QString& payload, const QString& target) {
    ReportRecorder recorder;
    Install(recorder, payload, target);
    // The value 1 means success and 0 means failure; a result that never arrived counts as not
    // installed.
    return recorder.Result() != nullptr && recorder.Result()->value == 1;
  }
  void Remove(ReportRecorder& recorder, const QString& folder, bool removeUserData,
              bool oldProduct = false) {
    CUninstallProcess worker;
    worker.m_pWnd = &recorder;
    worker.m_strInstallFolder = folder;
    worker.m_bRemoveUserData = removeUserData;
    worker.m_bOldProduct = oldProduct;
    worker.m_paths = fixture.paths;
    worker.m_pLegacy = &legacy;
    worker.Start();
    worker.Wait();
    // As in Install(), the result is awaited after the thread has ended, while the recorder is
    // still alive in the caller.
    EXPECT_TRUE(WaitUntil([&] { return recorder.HasResult(); }));
  }
  QString Target() const { return fixture.Root() + QStringLiteral("/home/opt/tewuk/Pelquardo"); }
  QString MenuEntry(const QString& stem) const {
    return fixture.paths.applications + QLatin1Char('/') +
           InstallPaths::EntryFileName(QStringLiteral("Pelquardo"), stem);
  }

  InstallerFixture fixture;
  RecordingLegacy legacy;
};

TEST_F(InstallWorkers, CopiesANestedPayloadAndWritesTheRecordAndValidMenuEntries) {
  const QString payload = fixture.MakePayload(QStringLiteral("payload"), kNestedPayload);
  ASSERT_TRUE(QDir().mkpath(Target()));
  ReportRecorder recorder;
  Install(recorder, payload, Target());
  ASSERT_NE(recorder.Result(), nullptr);
  EXPECT_EQ(recorder.Result()->value, 1);
  // Three files share the first 90 percent, 30 each; 96 and 100 belong to the steps after the
  // copy.
  EXPECT_EQ(recorder.Percentages(), (std::vector<int>{30, 60, 90, 96, 100}));
  for (const ReportRecorder::Report& report : recorder.reports) {
    EXPECT_EQ(report.message, WorkerReport::kInstallMessage);
  }
  EXPECT_EQ(recorder.Statuses().first(),
            QStringLiteral("复制 ") + Target() + QStringLiteral("/Pelquardo"));
  EXPECT_EQ(ReadFileBytes(Target() + QStringLiteral("/skin/deep/b.png")),
            QByteArray("content of skin/deep/b.png"));
  // The manifest file steers the install but is not itself installed.
  EXPECT_FALSE(QFileInfo::exists(Target() + QStringLiteral("/payload.sha256")));

  const auto record = InstallRecord::Read(fixture.paths.RecordPath(QStringLiteral("Pelquardo")));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->uninstallString, QLatin1Char('"') + Target() + QStringLiteral("/Install\""));
  EXPECT_EQ(record->displayIcon, QLatin1Char('"') + Target() + QStringLiteral("/Pelquardo\""));
  EXPECT_EQ(record->displayVersion, QStringLiteral("1.0.0"));
  EXPECT_EQ(record->publisher, QStringLiteral("tewuk"));
  EXPECT_EQ(record->urlInfoAbout, QStringLiteral("https://example.invalid/"));
  // The uninstall command holds a quoted program path inside the install folder, and
  // InstallFolderOf() must lead back from it to that folder.
  EXPECT_EQ(InstallRecord::InstallFolderOf(record->uninstallString), Target());
  // Order matters in this comparison: folders come first, parents before children and marked by a
  // trailing slash, and then the files.
  EXPECT_EQ(record->manifest,
            (QStringList{QStringLiteral("skin/"), QStringLiteral("skin/deep/"),
                         QStringLiteral("Pelquardo"), QStringLiteral("skin/a.png"),
                         QStringLiteral("skin/deep/b.png")}));

  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  // A missing validator fails the test instead of skipping it, so the machine running the tests
  // needs that tool.
  ASSERT_FALSE(validator.isEmpty()) << "desktop-file-utils is not installed";
  for (const QString& stem : {QStringLiteral("Pelquardo"), QStringLiteral("Uninstall")}) {
    ASSERT_TRUE(QFileInfo::exists(MenuEntry(stem))) << qPrintable(stem);
    QProcess validate;
    validate.start(validator, {MenuEntry(stem)});
    ASSERT_TRUE(validate.waitForFinished());
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().constData();
  }
  // The program path is quoted in the Exec line, which keeps it one argument even if the install
  // folder contains spaces.
  EXPECT_TRUE(ReadFileBytes(MenuEntry(QStringLiteral("Pelquardo")))
                  .contains(("Exec=\"" + Target() + "/Pelquardo\"").toUtf8()));
}

// The client folder of this build as a payload: its files linked, not copied, into the folder
// (a copy where the file system cannot link), with the manifest beside them.
QString ClientPayload(const QString& folder) {
  const QString client = BuildPath(QStringLiteral("Pelquardo"));
  QDirIterator it(client, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString from = it.next();
    // Cutting off the length of the client path leaves the leading slash in place:
    // /b/client/skin/a.png with the client folder /b/client becomes the payload folder plus
    // /skin/a.png.
    const QString to = folder + from.mid(client.size());
    EXPECT_TRUE(QDir().mkpath(QFileInfo(to).absolutePath()));
    // link() returns 0 on success. A linked file shares its data with the build's own file, so
    // nothing may modify the payload's files in place.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
      EXPECT_TRUE(QFile::copy(from, to)) << qPrintable(from);
    }
  }
  // The manifest is written after the loop so that it covers every file placed in the folder; a
  // file added later would make the install refuse the payload.
  EXPECT_TRUE(PayloadManifest::Write(folder));
  return folder;
}

// The client of this build, installed by the worker, starts from the install folder to its
// login window, with its data in a home of its own.
TEST_F(InstallWorkers, TheInstalledClientStartsFromTheInstallFolderToItsLoginWindow) {
  const QString payload = ClientPayload(fixture.Root() + QStringLiteral("/payload"));
  ASSERT_TRUE(QDir().mkpath(Target()));
  ASSERT_TRUE(Installed(payload, Target()));
  // The client's data goes into a folder beside the install, which lets the last check find what
  // this very run created.
  const QString home = fixture.Root() + QStringLiteral("/data");
  QProcessEnvironment environment = HeadlessClientEnvironment(home);
  environment.insert(QStringLiteral("PELQUARDO_REPORT_PAINT"), QStringLiteral("1"));
  const QString program = Target() + QStringLiteral("/Pelquardo");
  const ProgramRun run =
      RunProgram(program, {}, environment, fixture.Root(), QStringLiteral("painted CLoginDlg"));
  ASSERT_TRUE(run.finished) << run.out.toStdString() << run.err.toStdString();
  // The process ran the installed program, not the build's.
  EXPECT_TRUE(run.maps.contains(program.toUtf8())) << run.maps.toStdString();
  EXPECT_FALSE(run.maps.contains(BuildPath(QStringLiteral("Pelquardo/Pelquardo")).toUtf8()));
  EXPECT_TRUE(QFileInfo(home + QStringLiteral("/kivuser")).isDir());
}

// The copy fills 0 to 90 percent in steps of 90 / files, rounded down.
TEST_F(InstallWorkers, ReportsTheCopyPercentagesOfSevenFilesAndOfAnEmptyPayload) {
  struct Case {
    QStringList files;
    std::vector<int> percentages;
  };
  // Multiplying comes before dividing: the second of seven files gives 2 * 90 / 7 = 25 and the
  // seventh exactly 90, whereas adding a rounded step of 12 would end at 84. With no files the
  // copy reports nothing and progress begins at 96.
  const Case cases[] = {
      {{"1", "2", "3", "4", "5", "6", "7"}, {12, 25, 38, 51, 64, 77, 90, 96, 100}},
      {{}, {96, 100}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString payload = fixture.MakePayload(QStringLiteral("payload%1").arg(n), c.files);
    // The number is raised here, after the payload name has used it, so both names of a case carry
    // the same number and no case sees the folders of another.
    const QString target = fixture.Root() + QStringLiteral("/target%1/Pelquardo").arg(n++);
    ASSERT_TRUE(QDir().mkpath(target));
    ReportRecorder recorder;
    Install(recorder, payload, target);
    EXPECT_EQ(recorder.Percentages(), c.percentages);
    // Each file brings one status line and the steps after the copy bring two, so seven files give
    // 9 and an empty payload still gives 2.
    EXPECT_EQ(recorder.Statuses().size(), c.files.size() + 2);
    ASSERT_NE(recorder.Result(), nullptr);
    EXPECT_EQ(recorder.Result()->value, 1);
    EXPECT_TRUE(QFileInfo::exists(MenuEntry(QStringLiteral("Uninstall"))));
  }
}

TEST_F(InstallWorkers,
       FailsWithStringSixtyFourOnBadStartValuesACopyFailureOrAPayloadOffItsManifest) {
  const QString payload = fixture.MakePayload(QStringLiteral("payload"), kNestedPayload);
  {
    ReportRecorder recorder;
    // An empty target must still end in a reported failure, not in a worker that stays silent.
    Install(recorder, payload, QString());
    ASSERT_NE(recorder.Result(), nullptr);
    EXPECT_EQ(recorder.Result()->value, 0);
    EXPECT_EQ(recorder.Result()->text, QStringLiteral("安装失败"));
  }
  {
    // A destination that cannot be replaced (a folder holding a file) stops the copy there.
    ASSERT_TRUE(QDir().mkpath(Target() + QStringLiteral("/skin/a.png/inner")));
    ReportRecorder recorder;
    Install(recorder, payload, Target());
    ASSERT_NE(recorder.Result(), nullptr);
    EXPECT_EQ(recorder.Result()->value, 0);
    EXPECT_EQ(recorder.Result()->text, QStringLiteral("安装失败"));
    // The first file is copied and reported at 30; the second meets the folder of the same name,
    // so neither 60 nor the later steps follow.
    EXPECT_EQ(recorder.Percentages(), (std::vector<int>{30}));
    EXPECT_TRUE(QFileInfo::exists(Target() + QStringLiteral("/Pelquardo")));  // copied before stays
    // The record and the menu entries come after the copy, so a copy that stops early leaves
    // neither behind.
    EXPECT_FALSE(QFileInfo::exists(fixture.paths.RecordPath(QStringLiteral("Pelquardo"))));
    EXPECT_FALSE(QFileInfo::exists(MenuEntry(QStringLiteral("Pelquardo"))));
  }
  // A payload file changed after its manifest, or a file the manifest does not list: nothing is
  // copied.
  for (const char* change : {"tamper", "extra"}) {
    const QString other = fixture.MakePayload(QStringLiteral("other-") + change, kNestedPayload);
    // MakePayload() has already written the manifest at this point. One round overwrites a listed
    // file, so its content no longer matches, and the other adds a file that the manifest does not
    // know.
    fixture.WriteFile(QStringLiteral("other-") + change +
                          (QString(change) == "tamper" ? "/skin/a.png" : "/added"),
                      "changed");
    const QString target =
        fixture.Root() + QStringLiteral("/t-") + change + QStringLiteral("/Pelquardo");
    ASSERT_TRUE(QDir().mkpath(target));
    ReportRecorder recorder;
    Install(recorder, other, target);
    ASSERT_NE(recorder.Result(), nullptr);
    EXPECT_EQ(recorder.Result()->value, 0) << change;
    // An empty target shows that the whole payload is checked before the first file is copied, not
    // file by file along the way.
    EXPECT_TRUE(InstallerFixture::Listing(target).isEmpty()) << change;
  }
}

// An install whose record cannot be written could never be repaired or removed: it fails.
TEST_F(InstallWorkers, AnInstallWhoseRecordCannotBeWrittenFails) {
  const QString payload = fixture.MakePayload(QStringLiteral("payload"), kNestedPayload);
  ASSERT_TRUE(QDir().mkpath(Target()));
  // A plain file with this name prevents the folder of the same name from being created, and the
  // record's path runs through that folder.
  fixture.WriteFile(QStringLiteral("home/share/tewuk"), "a file where the record folder belongs");
  ReportRecorder recorder;
  Install(recorder, payload, Target());
  ASSERT_NE(recorder.Result(), nullptr);
  EXPECT_EQ(recorder.Result()->value, 0);
  EXPECT_EQ(recorder.Result()->text, QStringLiteral("安装失败"));
  // The 96 without a 100 places the failure after the complete copy: the files are in place, yet
  // the install counts as failed.
  EXPECT_EQ(recorder.Percentages(), (std::vector<int>{30, 60, 90, 96}));
}

// An edition's menu entries replace the ones an older release of it left.
TEST_F(InstallWorkers, TheMenuEntriesOfAnEditionReplaceItsStaleOnes) {
  const QString payload = fixture.MakePayload(QStringLiteral("payload"), {QStringLiteral("TN")});
  const QString target = fixture.Root() + QStringLiteral("/home/opt/tewuk/VantorixQ");
  ASSERT_TRUE(QDir().mkpath(target));
  // This name has no part for the program, unlike the two names expected below, so a plain
  // overwrite would not get rid of it.
  fixture.WriteFile(QStringLiteral("home/share/applications/tewuk-vantorixq.desktop"),
                    "[Desktop Entry]\n");
  ReportRecorder recorder;
  Install(recorder, payload, target, 2);
  ASSERT_NE(recorder.Result(), nullptr);
  EXPECT_EQ(recorder.Result()->value, 1);
  QStringList entries =
      QDir(fixture.paths.applications).entryList({QStringLiteral("*.desktop")}, QDir::Files);
  // Both lists must be in the same order, so the result does not depend on how the directory is
  // listed.
  entries.sort();
  EXPECT_EQ(entries, (QStringList{QStringLiteral("tewuk-vantorixq-tn.desktop"),
                                  QStringLiteral("tewuk-vantorixq-uninstall.desktop")}));
  EXPECT_TRUE(QFileInfo::exists(fixture.paths.RecordPath(QStringLiteral("VantorixQ"))));
}

TEST_F(InstallWorkers, ARepairRestoresADeletedFileKeepsExtraFilesAndNeverWritesThroughALink) {
  const QString payload = fixture.MakePayload(QStringLiteral("payload"), kNestedPayload);
  ASSERT_TRUE(QDir().mkpath(Target()));
  ASSERT_TRUE(Installed(payload, Target()));
  ASSERT_TRUE(QFile::remove(Target() + QStringLiteral("/skin/a.png")));
  // This file is in no manifest, so a repair has to leave it as it is.
  fixture.WriteFile(QStringLiteral("home/opt/tewuk/Pelquardo/login.db"), "user's");
  // A link in the install folder that points out of it is replaced, not written through.
  fixture.WriteFile(QStringLiteral("outside/victim"), "keep");
  // QFile::link() does not replace an existing file, so the installed program has to go before the
  // link can take its name.
  ASSERT_TRUE(QFile::remove(Target() + QStringLiteral("/Pelquardo")));
  ASSERT_TRUE(QFile::link(fixture.Root() + QStringLiteral("/outside/victim"),
                          Target() + QStringLiteral("/Pelquardo")));

  ReportRecorder recorder;
  Install(recorder, payload, Target());
  ASSERT_NE(recorder.Result(), nullptr);
  EXPECT_EQ(recorder.Result()->value, 1);
  EXPECT_EQ(ReadFileBytes(Target() + QStringLiteral("/skin/a.png")),
            QByteArray("content of skin/a.png"));
  EXPECT_EQ(ReadFileBytes(Target() + QStringLiteral("/login.db")), QByteArray("user's"));
  // The link itself must be gone, with a regular file in its place; opening the path for writing
  // would have followed the link and overwritten the file outside.
  EXPECT_FALSE(QFileInfo(Target() + QStringLiteral("/Pelquardo")).isSymLink());
  EXPECT_EQ(ReadFileBytes(fixture.Root() + QStringLiteral("/outside/victim")), QByteArray("keep"));
}

TEST_F(InstallWorkers, RemovalDeletesTheManifestKeepsUserDataAndLeavesNothingOutsideBehind) {
  const QString payload = fixture.MakePayload(QStringLiteral("payload"), kNestedPayload);
  ASSERT_TRUE(QDir().mkpath(Target()));
  ASSERT_TRUE(Installed(payload, Target()));
  fixture.WriteFile(QStringLiteral("home/opt/tewuk/Pelquardo/account/1.db"), "data");
  fixture.WriteFile(QStringLiteral("home/opt/tewuk/Pelquardo/kivuser/2.db"), "data");
  // A folder of the manifest replaced by a link to a folder outside holding a same-named file,
  // and a hard link from outside to an installed file.
  fixture.WriteFile(QStringLiteral("outside/deep/b.png"), "outside");
  // The real folder is removed so that the link can take its name. The manifest still lists
  // skin/deep/b.png, a path that now leads to the file outside.
  ASSERT_TRUE(QDir(Target() + QStringLiteral("/skin/deep")).removeRecursively());
  ASSERT_TRUE(QFile::link(fixture.Root() + QStringLiteral("/outside/deep"),
                          Target() + QStringLiteral("/skin/deep")));
  // A hard link is a second name for the same data, so it reveals a removal that empties or
  // overwrites a file instead of just deleting its name.
  ASSERT_EQ(::link(QFile::encodeName(Target() + QStringLiteral("/Pelquardo")).constData(),
                   QFile::encodeName(fixture.Root() + QStringLiteral("/outside/hard")).constData()),
            0);
  const QStringList outsideBefore =
      InstallerFixture::Listing(fixture.Root() + QStringLiteral("/outside"));

  ReportRecorder recorder;
  Remove(recorder, Target(), false);
  ASSERT_NE(recorder.Result(), nullptr);
  EXPECT_EQ(recorder.Result()->value, 1);
  // Three files listed: 10 + 30, 60, 90; then 100 once more with the result.
  EXPECT_EQ(recorder.Percentages(), (std::vector<int>{4, 7, 10, 40, 70, 100, 100}));
  // The listing shows skin/deep but nothing below it, so it does not descend into the link. The
  // two data folders stay because the removal was asked to keep user data.
  EXPECT_EQ(InstallerFixture::Listing(Target()),
            (QStringList{QStringLiteral("account"), QStringLiteral("account/1.db"),
                         QStringLiteral("kivuser"), QStringLiteral("kivuser/2.db"),
                         QStringLiteral("skin"), QStringLiteral("skin/deep")}))
      << "the link skin/deep is no folder of the manifest's, so skin is not empty";
  EXPECT_EQ(InstallerFixture::Listing(fixture.Root() + QStringLiteral("/outside")), outsideBefore);
  EXPECT_EQ(ReadFileBytes(fixture.Root() + QStringLiteral("/outside/hard")),
            QByteArray("content of Pelquardo"));
  EXPECT_EQ(ReadFileBytes(fixture.Root() + QStringLiteral("/outside/deep/b.png")),
            QByteArray("outside"));
  EXPECT_FALSE(QFileInfo::exists(fixture.paths.RecordPath(QStringLiteral("Pelquardo"))));
  EXPECT_FALSE(QFileInfo::exists(MenuEntry(QStringLiteral("Pelquardo"))));
  EXPECT_FALSE(QFileInfo::exists(MenuEntry(QStringLiteral("Uninstall"))));
}

TEST_F(InstallWorkers, RemovalWithUserDataEmptiesTheFolderAndTheHomeIsAsBefore) {
  const QString payload = fixture.MakePayload(
      QStringLiteral("payload"), {QStringLiteral("Pelquardo"), QStringLiteral("skin/a.png")});
  // The parent folder is made before the snapshot because removal deletes the install folder but
  // keeps its parent; made later, it would show up as a difference.
  ASSERT_TRUE(QDir().mkpath(fixture.Root() + QStringLiteral("/home/opt/tewuk")));
  const QStringList homeBefore =
      InstallerFixture::Listing(fixture.Root() + QStringLiteral("/home"));
  ASSERT_TRUE(QDir().mkpath(Target()));
  ASSERT_TRUE(Installed(payload, Target()));
  // The capital A is deliberate input: this spelling has to count as a user-data folder too, or
  // the install folder could not end up empty.
  fixture.WriteFile(QStringLiteral("home/opt/tewuk/Pelquardo/Account/1.db"), "data");
  fixture.WriteFile(QStringLiteral("home/opt/tewuk/Pelquardo/kivuser/2.db"), "data");
  // A menu entry copied to the desktop was not placed there by the worker, but it has to disappear
  // with the program; the comparison at the end excuses the Desktop folder alone.
  fixture.WriteFile(
      QStringLiteral("home/Desktop/") + InstallPaths::EntryFileName("Pelquardo", "Pelquardo"),
      "[Desktop Entry]\n");

  ReportRecorder recorder;
  Remove(recorder, Target(), true);
  ASSERT_NE(recorder.Result(), nullptr);
  EXPECT_EQ(recorder.Result()->value, 1);
  // Four entries: two files of the manifest and the two user-data folders.
  EXPECT_EQ(recorder.Percentages(), (std::vector<int>{4, 7, 10, 32, 55, 77, 100, 100}));
  EXPECT_FALSE(QFileInfo::exists(Target()));
  QStringList homeAfter = InstallerFixture::Listing(fixture.Root() + QStringLiteral("/home"));
  // What the first install made on the way and keeps: the folders of the record and the menu.
  for (const char* kept :
       {"share", "share/applications", "share/tewuk", "share/tewuk/uninstall", "Desktop"}) {
    homeAfter.removeAll(QString::fromLatin1(kept));
  }
  // This cache may or may not appear, depending on the tools of the machine; removeAll() does
  // nothing when the entry is absent.
  homeAfter.removeAll(QStringLiteral("share/applications/mimeinfo.cache"));
  EXPECT_EQ(homeAfter, homeBefore);
}

TEST_F(InstallWorkers, RemovalRefusesAFolderTheRecordDoesNotNameAndBadStartValues) {
  const QString payload = fixture.MakePayload(QStringLiteral("payload"), kNestedPayload);
  ASSERT_TRUE(QDir().mkpath(Target()));
  ASSERT_TRUE(Installed(payload, Target()));
  fixture.WriteFile(QStringLiteral("home/precious"), "keep");
  // The first folder exists and even contains the install, but it is not the one the record names;
  // the second is empty. User-data removal is switched on, so a mistaken acceptance would do the
  // most damage and be noticed.
  for (const QString& folder : {fixture.Root() + QStringLiteral("/home"), QString()}) {
    ReportRecorder recorder;
    Remove(recorder, folder, true);
    ASSERT_NE(recorder.Result(), nullptr);
    EXPECT_EQ(recorder.Result()->value, 0);
    EXPECT_EQ(recorder.Result()->text, QStringLiteral("卸载失败"));
  }
  EXPECT_EQ(ReadFileBytes(fixture.Root() + QStringLiteral("/home/precious")), QByteArray("keep"));
  // The genuine install and its record must survive both refusals, so that a proper removal
  // remains possible.
  EXPECT_TRUE(QFileInfo::exists(Target() + QStringLiteral("/Pelquardo")));
  EXPECT_TRUE(QFileInfo::exists(fixture.paths.RecordPath(QStringLiteral("Pelquardo"))));
}

TEST_F(InstallWorkers, TheOlderProductIsRemovedByItsOwnUninstallerOnly) {
  fixture.WriteFile(QStringLiteral("old/account/x"), "x");
  fixture.WriteFile(QStringLiteral("old/Vantorix"), "x");
  ReportRecorder recorder;
  Remove(recorder, fixture.Root() + QStringLiteral("/old"), false, true);
  EXPECT_EQ(legacy.removals, 1);
  // No file is deleted by the worker itself, so the 4, 7, 10 and per-file steps of a normal
  // removal are missing.
  EXPECT_EQ(recorder.Percentages(), (std::vector<int>{100}));
  EXPECT_EQ(InstallerFixture::Listing(fixture.Root() + QStringLiteral("/old")),
            (QStringList{QStringLiteral("Vantorix"), QStringLiteral("account"),
                         QStringLiteral("account/x")}));
}

// A worker started with the auto-delete flag belongs to its thread: it reports and goes.
TEST_F(InstallWorkers, AnAutoDeletingWorkerReportsItsResult) {
  ReportRecorder recorder;
  // The test neither waits for the worker nor deletes it, and must not touch the pointer after
  // Start(), since the object may already be gone. The recorder is declared first and outlives the
  // wait for the result.
  auto* worker = new CUninstallProcess;
  worker->m_pWnd = &recorder;
  worker->m_bAutoDelete = true;
  worker->Start();
  ASSERT_TRUE(WaitUntil([&] { return recorder.HasResult(); }));
  // No install folder was set, so the expected result is a failure; what counts is that it arrives
  // although the worker deletes itself.
  EXPECT_EQ(recorder.Result()->value, 0);
}

}  // namespace
