#pragma once
// The check that a test process keeps to its own folders. The process's opens of files
// (open, openat, creat, fopen and their 64-bit and checked forms, the mkstemp family, mkdtemp
// and tmpfile), its mkdir calls and its changes of names (unlink, unlinkat, rmdir, remove,
// rename, renameat, renameat2, link, linkat, symlink, symlinkat) are seen on their way to the
// C library, wherever in the process they come from, and the ones outside the folders a test
// may use fail the running test, naming the path.
//
// What counts is where a path really leads: the symbolic links on its way are followed (a link
// inside the test's folder that points out is outside), the last part's own link too where
// the call follows it (an open without O_NOFOLLOW; not an unlink, a rename or a file made anew,
// which act on the link itself).
// - A write (opened for writing, created, truncated, a folder made, a name removed, given,
//   taken or linked) anywhere but in the process's own folder (its data, config, runtime and
//   temporary folders), the screenshot folder of the build, /dev and /proc (the browser engine
//   scores its helpers there).
// - A read of a file at the root of the file system, in the user's home (the folders where a
//   program keeps its data and settings; the font caches there aside) or in another process's
//   part of the system's temporary folder.
// Reads elsewhere (the build's program folder, the source tree, the system's files under /usr,
// /etc, /proc and so on) are free. Opens are counted whether or not they succeed, so that a
// test that tries the wrong path fails even where that path does not exist.
//
// Not seen, because no function of the C library stands in the way: system calls made
// directly (syscall(2), inline system calls, io_uring), the calls the C library makes inside
// itself (opendir's open, and the like), and what only changes a file's attributes (chmod,
// chown, truncate, utimes). A kernel filter (seccomp, Landlock) would see those, but it
// refuses rather than names, and cannot be lifted for the tests of the check or of code that
// must reach outside; the tree's own code goes through the C library. Processes the tests
// start (the stand-in service, proxies) and children of a fork are not covered either: the
// check runs in the test process alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OpenCheck {

struct Folders {
  std::string own;          // the process's folder: data, config, runtime and temporary files
  std::string screenshots;  // <build>/screenshots, where tests leave pictures for review
  std::string home;         // the user's home folder
  std::string systemTemp;   // the system's temporary folder, shared with other processes
  // Where reads are always free although they lie in the home or temporary folder.
  std::vector<std::string> readable;
};

// Starts the check in this process; before it nothing is recorded.
void Start(Folders folders);

// Finds the functions the C library's stand-ins call on to (OpenInterposer.cpp); Start calls
// it, so that the stand-ins are part of every test executable.
void ResolveLibraryFunctions();

// Called by the C library's stand-ins for each open or change of a name: dirfd and path as the
// caller gave them; followLast: whether the call follows a symbolic link in the last part.
void NoteOpen(const char* function, int dirfd, const char* path, bool write,
              bool followLast = true);

// The opens outside recorded since the last call, each as "<function> <path> (write|read)".
std::vector<std::string> TakeOutsideOpens();

// Fails the running test for every open outside recorded during it.
class Listener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo& test) override;
};

}  // namespace OpenCheck

// While one lives, the opens outside are collected here instead of failing the test: for tests
// of the check itself. One at a time.
class ScopedOutsideOpens {
 public:
  ScopedOutsideOpens();
  ~ScopedOutsideOpens();
  ScopedOutsideOpens(const ScopedOutsideOpens&) = delete;
  ScopedOutsideOpens& operator=(const ScopedOutsideOpens&) = delete;

  // The opens collected so far, taken out.
  std::vector<std::string> Take();

 private:
  std::vector<std::string> m_opens;  // guarded by the check's lock
};
