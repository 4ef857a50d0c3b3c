// The test main's check that a test keeps to its own folders: opens, removals and renames from
// the test itself, from Qt and from the C and C++ libraries reach it, through symbolic links
// to where they lead, and the ones outside are named. None of the paths tried outside exists,
// and none of the calls can create one (the unnamed temporary file aside, gone at its close).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "OpenCheck.h"

namespace {

// A name expected to exist nowhere; the tests append it to various folders.
const std::string kMissing = "pq-open-check-missing";

std::string Home() {
  // HOME must be set: a std::string cannot be built from a null pointer.
  return std::getenv("HOME");
}

// Opens for reading and closes again.
void ReadOpen(const std::string& path) {
  // The open normally fails, and that is enough: the attempt is what gets recorded, not its
  // success.
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) close(fd);
}

}  // namespace

TEST(OpenCheck, OpensOutsideTheTestsFoldersAreNamedWhateverOpensThem) {
  const std::string root = "/" + kMissing;
  // A precondition for the whole table: some cases below remove or rename onto this very path, so
  // it must not be a real file or folder.
  ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(root)));
  const int rootFd = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(rootFd, 0);
  // Links inside the test's folder: to a missing file at the root, and to the root itself.
  const QTemporaryDir own;
  const std::string outLink = own.filePath(QStringLiteral("out-file")).toStdString();
  const std::string outFolder = own.filePath(QStringLiteral("out-folder")).toStdString();
  // Never created, so the rename and the hard link that start from it fail and leave nothing at
  // the root.
  const std::string inside = own.filePath(QStringLiteral("missing")).toStdString();
  ASSERT_EQ(::symlink(root.c_str(), outLink.c_str()), 0);
  ASSERT_EQ(::symlink("/", outFolder.c_str()), 0);
  // One attempt and the text expected for it: the absolute path followed by (read) or (write),
  // where removing, renaming, linking and making a folder count as writes. Through a symbolic link
  // it reads "path -> target".
  struct Case {
    const char* name;
    std::function<void()> open;
    std::string expected;  // how the one open named ends; empty: nothing is named
  };
  // Paths are expected with their .. steps resolved: with a temporary folder /a/b/c, the case that
  // climbs two levels is named as /a/pq-open-check-missing-tmp.
  const Case cases[] = {
      {"open at the root", [&] { ReadOpen(root); }, root + " (read)"},
      {"a file made in a missing root folder",
       [&] {
         // O_CREAT does no harm here: the parent folder is missing, so the call fails and no file
         // appears.
         const int fd = ::open((root + "/file").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
         if (fd >= 0) close(fd);
       },
       root + "/file (write)"},
      {"Qt's file", [&] { QFile(QString::fromStdString(root)).open(QIODevice::ReadOnly); },
       root + " (read)"},
      {"Qt making a folder", [&] { QDir().mkdir(QString::fromStdString(root + "/sub")); },
       root + "/sub (write)"},
      {"the C++ library's stream", [&] { std::ifstream stream(root); }, root + " (read)"},
      {"the C library's stream",
       [&] {
         // Append mode would create the file as well, and fails for the same missing parent
         // folder.
         if (FILE* file = std::fopen((root + "/file").c_str(), "a")) std::fclose(file);
       },
       root + "/file (write)"},
      {"relative to the root's descriptor",
       [&] {
         // The path is relative to a descriptor, so the check has to join it to the folder behind
         // rootFd to arrive at the same absolute path.
         const int fd = ::openat(rootFd, kMissing.c_str(), O_RDONLY);
         if (fd >= 0) close(fd);
       },
       root + " (read)"},
      {"a name removed at the root", [&] { ::unlink(root.c_str()); }, root + " (write)"},
      {"a folder removed at the root", [&] { ::rmdir(root.c_str()); }, root + " (write)"},
      {"the C++ library removing",
       [&] {
         // The overload with an error code reports a failure there instead of throwing out of the
         // case.
         std::error_code error;
         std::filesystem::remove(root, error);
       },
       root + " (write)"},
      {"a rename out of the test's folder", [&] { ::rename(inside.c_str(), root.c_str()); },
       root + " (write)"},
      {"Qt removing a file", [&] { QFile::remove(QString::fromStdString(root)); },
       root + " (write)"},
      {"a hard link made at the root", [&] { ::link(inside.c_str(), root.c_str()); },
       root + " (write)"},
      {"a file made from a template in a missing root folder",
       [&] {
         // mkstemp writes the chosen name into its argument, so it needs a buffer it may change.
         // The expected text still has the XXXXXX, the path as it was passed in.
         std::string pattern = root + "/XXXXXX";
         const int fd = ::mkstemp(pattern.data());
         if (fd >= 0) close(fd);
       },
       root + "/XXXXXX (write)"},
      {"an unnamed file in the C library's temporary folder",
       [&] {
         // The file never has a name, so the folder is what gets reported, with its links resolved
         // by canonicalFilePath.
         if (FILE* file = std::tmpfile()) std::fclose(file);
       },
       QFileInfo(QStringLiteral(P_tmpdir)).canonicalFilePath().toStdString() + " (write)"},
      {"a link inside that points to a file outside",
       [&] {
         // No O_CREAT here: the link points to a missing file at the root, and with that flag the
         // open would create it there.
         const int fd = ::open(outLink.c_str(), O_WRONLY);
         if (fd >= 0) close(fd);
       },
       outLink + " -> " + root + " (write)"},
      {"a file under a link inside that points to a folder outside",
       [&] { ReadOpen(outFolder + "/" + kMissing); },
       outFolder + "/" + kMissing + " -> " + root + " (read)"},
      {"a link inside removed, not what it points to", [&] { ::unlink(outFolder.c_str()); }, ""},
      {"the user's data folder", [&] { ReadOpen(Home() + "/.local/share/" + kMissing); },
       Home() + "/.local/share/" + kMissing + " (read)"},
      {"another process's temporary folder, reached through ..",
       [&] { ReadOpen(QDir::tempPath().toStdString() + "/../../" + kMissing + "-tmp"); },
       QDir::cleanPath(QDir::tempPath() + "/../../").toStdString() + "/" + kMissing +
           "-tmp (read)"},
      {"the test's temporary folder",
       [&] {
         // The folder is made, written to and removed again within the case, so its removal has to
         // go unnamed too. A failing ASSERT leaves only the lambda, not the test.
         QTemporaryDir dir;
         QFile file(dir.filePath(QStringLiteral("written")));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
       },
       ""},
      {"the system's files and /dev/null",
       [&] {
         // Reads of system files go unnamed, even of one that does not exist, and so does opening
         // /dev/null for writing.
         ReadOpen("/proc/self/status");
         ReadOpen("/etc/" + kMissing);
         const int fd = ::open("/dev/null", O_WRONLY);
         if (fd >= 0) close(fd);
       },
       ""},
      {"the program folder and the font cache",
       [&] {
         // PQ_TEST_BINARY_DIR must be set in the environment, like HOME.
         ReadOpen(std::string(std::getenv("PQ_TEST_BINARY_DIR")) + "/Pelquardo/" + kMissing);
         ReadOpen(Home() + "/.cache/fontconfig/" + kMissing);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each case, so a leftover from one is not counted in the next.
    ScopedOutsideOpens outside;
    c.open();
    const std::vector<std::string> named = outside.Take();
    if (c.expected.empty()) {
      // Compared with an empty vector rather than through empty(), so a failure prints the paths
      // that were named.
      EXPECT_EQ(named, std::vector<std::string>{});
    } else {
      // Exactly one entry, also for calls that take two paths, such as rename. The assert also
      // guards the front() below.
      ASSERT_EQ(named.size(), 1u);
      // The function's name first, then the path made absolute.
      EXPECT_TRUE(named.front().ends_with(" " + c.expected)) << named.front();
    }
  }
  close(rootFd);
  // Shows that none of the cases left anything behind at the root.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(root)));
}

TEST(OpenCheck, TheListenerFailsTheTestForEachOpenOutside) {
  // Made without a ScopedOutsideOpens, so both opens stay recorded for the listener to find.
  ReadOpen("/" + kMissing);
  ReadOpen(Home() + "/" + kMissing);
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    // Called by hand, inside the fake reporter, so that the failures it raises land in the array
    // instead of failing this test.
    OpenCheck::Listener().OnTestEnd(*::testing::UnitTest::GetInstance()->current_test_info());
  }
  // Must hold before the loop, which reads the results by index.
  ASSERT_EQ(failures.size(), 2);
  const std::string opened[] = {"/" + kMissing, Home() + "/" + kMissing};
  // The failures are expected in the order of the opens, and as non-fatal ones, each naming one
  // path.
  for (int i = 0; i < 2; ++i) {
    const ::testing::TestPartResult& failure = failures.GetTestPartResult(i);
    EXPECT_TRUE(failure.nonfatally_failed());
    EXPECT_NE(
        std::string(failure.message())
            .find("The test opened a file outside its folders: open " + opened[i] + " (read)"),
        std::string::npos)
        << failure.message();
  }
  // The listener must have emptied the record, or the same two opens would be reported again when
  // this test really ends.
  EXPECT_TRUE(OpenCheck::TakeOutsideOpens().empty());
}
