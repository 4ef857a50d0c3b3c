// Stand-ins for the C library's functions that open, make, remove or rename files, defined in the
// test executable so that every caller in the process (the tests, the program's libraries, Qt,
// SQLite, the C++ library) reaches them first. Each tells the open check of the path and then
// calls the function it stands in for (the next definition: the sanitizer's interceptor or the
// C library itself). The test executables export these names (tests/CMakeLists.txt).

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "OpenCheck.h"

namespace {

// The function a stand-in calls on to, found once: its first caller may come before main.
template <typename Fn>
class Next {
 public:
  // Being constexpr, the constructor lets the compiler fill in the g_ objects below as constants,
  // before any initializer runs. A library that opens a file from its own initializer therefore
  // finds the name already set.
  explicit constexpr Next(const char* name) : m_name(name) {}
  // An empty pointer means the function has not been found yet. Two threads that both see it empty
  // both look the name up and store the same address, so no lock is taken. A lookup that fails
  // stores null again and is repeated at the next call.
  Fn Get() {
    Fn function = m_function.load(std::memory_order_acquire);
    if (function == nullptr) {
      function = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, m_name));
      m_function.store(function, std::memory_order_release);
    }
    return function;
  }

 private:
  // Kept as a pointer, not copied, so the text must outlive the object; the objects below pass
  // string literals.
  const char* m_name;
  std::atomic<Fn> m_function{nullptr};
};

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using CheckedOpenFn = int (*)(const char*, int);
using CheckedOpenAtFn = int (*)(int, const char*, int);
using CreatFn = int (*)(const char*, mode_t);
using FopenFn = FILE* (*)(const char*, const char*);
using FreopenFn = FILE* (*)(const char*, const char*, FILE*);
using MkdirFn = int (*)(const char*, mode_t);
using MkdirAtFn = int (*)(int, const char*, mode_t);
using PathFn = int (*)(const char*);
using PathAtFn = int (*)(int, const char*, int);
using TwoPathsFn = int (*)(const char*, const char*);
using TwoPathsAtFn = int (*)(int, const char*, int, const char*);
using TwoPathsAtFlagsFn = int (*)(int, const char*, int, const char*, int);
using Renameat2Fn = int (*)(int, const char*, int, const char*, unsigned int);
using SymlinkAtFn = int (*)(const char*, int, const char*);
using TemplateFn = int (*)(char*);
using TemplateIntFn = int (*)(char*, int);
using TemplateIntIntFn = int (*)(char*, int, int);
using MkdtempFn = char* (*)(char*);
using TmpfileFn = FILE* (*)();

Next<OpenFn> g_open("open");
Next<OpenFn> g_open64("open64");
Next<OpenAtFn> g_openat("openat");
Next<OpenAtFn> g_openat64("openat64");
Next<CheckedOpenFn> g_open2("__open_2");
Next<CheckedOpenFn> g_open64_2("__open64_2");
// This holds the checked form of openat, not the Linux call openat2, which takes other arguments.
Next<CheckedOpenAtFn> g_openat2("__openat_2");
Next<CheckedOpenAtFn> g_openat64_2("__openat64_2");
Next<CreatFn> g_creat("creat");
Next<CreatFn> g_creat64("creat64");
Next<FopenFn> g_fopen("fopen");
Next<FopenFn> g_fopen64("fopen64");
Next<FreopenFn> g_freopen("freopen");
Next<FreopenFn> g_freopen64("freopen64");
Next<MkdirFn> g_mkdir("mkdir");
Next<MkdirAtFn> g_mkdirat("mkdirat");
Next<PathFn> g_unlink("unlink");
Next<PathAtFn> g_unlinkat("unlinkat");
Next<PathFn> g_rmdir("rmdir");
Next<PathFn> g_remove("remove");
Next<TwoPathsFn> g_rename("rename");
Next<TwoPathsAtFn> g_renameat("renameat");
// On a C library that lacks this function the pointer stays null, and CallNext fails the call with
// ENOSYS.
Next<Renameat2Fn> g_renameat2("renameat2");
Next<TwoPathsFn> g_link("link");
Next<TwoPathsAtFlagsFn> g_linkat("linkat");
Next<TwoPathsFn> g_symlink("symlink");
Next<SymlinkAtFn> g_symlinkat("symlinkat");
Next<TemplateFn> g_mkstemp("mkstemp");
Next<TemplateFn> g_mkstemp64("mkstemp64");
Next<TemplateIntFn> g_mkostemp("mkostemp");
Next<TemplateIntFn> g_mkostemp64("mkostemp64");
Next<TemplateIntFn> g_mkstemps("mkstemps");
Next<TemplateIntFn> g_mkstemps64("mkstemps64");
Next<TemplateIntIntFn> g_mkostemps("mkostemps");
Next<TemplateIntIntFn> g_mkostemps64("mkostemps64");
Next<MkdtempFn> g_mkdtemp("mkdtemp");
Next<TmpfileFn> g_tmpfile("tmpfile");
Next<TmpfileFn> g_tmpfile64("tmpfile64");

// O_RDONLY is zero, so the access mode has to be masked and compared rather than tested as a bit.
// O_RDONLY | O_CREAT counts as writing, since it can make a file. O_TMPFILE includes the
// O_DIRECTORY bit, so all its bits are compared: a plain O_RDONLY | O_DIRECTORY open of a folder
// stays a read.
bool Writes(int flags) {
  return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0 ||
         (flags & O_TMPFILE) == O_TMPFILE;
}

// "r" and "rb" are reads; "w", "ab" and "r+" are writes, the last because of its plus sign. A null
// mode counts as a read and never reaches strpbrk.
bool Writes(const char* mode) {
  return mode != nullptr && std::strpbrk(mode, "wa+") != nullptr;
}

// Whether an open with these flags follows a symbolic link in the path's last part.
bool FollowsLast(int flags) {
  // O_CREAT with O_EXCL demands a new name, so the system refuses a link there instead of
  // following it. Both bits are needed: O_WRONLY | O_CREAT gives true, O_WRONLY | O_CREAT | O_EXCL
  // gives false.
  return (flags & O_NOFOLLOW) == 0 && (flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL);
}

// The mode argument that follows the flags when they create a file.
mode_t TakeMode(int flags, va_list& arguments) {
  // The same two cases in which the C library itself reads a mode. Callers may leave the argument
  // out otherwise, and reading one that was not passed is undefined.
  const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  // Read as unsigned int, the type the argument has after the promotions of a variadic call. The
  // zero for other opens is passed on but has no effect there.
  return creates ? static_cast<mode_t>(va_arg(arguments, unsigned int)) : 0;
}

// Calls on to the next definition; without one the call fails as the system would.
template <typename Fn, typename Failed, typename... Args>
auto CallNext(Next<Fn>& next, Failed failed, Args... arguments) {
  // The return type is deduced from both return statements, so failed must have exactly the type
  // the function returns: -1 for int, but a cast null pointer for FILE* or char*, as a bare
  // nullptr would not compile.
  const Fn function = next.Get();
  if (function == nullptr) {
    errno = ENOSYS;
    return failed;
  }
  // Nothing runs after this call, so the errno that the next function sets reaches the caller
  // unchanged.
  return function(arguments...);
}

int OpenAt(Next<OpenAtFn>& next, const char* name, int dirfd, const char* path, int flags,
           mode_t mode) {
  OpenCheck::NoteOpen(name, dirfd, path, Writes(flags), FollowsLast(flags));
  return CallNext(next, -1, dirfd, path, flags, mode);
}

// AT_FDCWD tells the check that a relative path starts at the current folder, as it does for open.
int Open(Next<OpenFn>& next, const char* name, const char* path, int flags, mode_t mode) {
  OpenCheck::NoteOpen(name, AT_FDCWD, path, Writes(flags), FollowsLast(flags));
  return CallNext(next, -1, path, flags, mode);
}

// A file made from a template (its last part is new: a link there is not followed), with the
// arguments after the template.
template <typename Fn, typename Failed, typename... Args>
auto MakeFromTemplate(Next<Fn>& next, const char* name, Failed failed, char* pattern,
                      Args... arguments) {
  // The note must come first: the next function overwrites the X characters in pattern with the
  // name it chose. The check thus sees the template text, whose folder is already the final one.
  OpenCheck::NoteOpen(name, AT_FDCWD, pattern, true, false);
  return CallNext(next, failed, pattern, arguments...);
}

// A name removed, given or taken: the entry itself changes, a link there is not followed.
void NoteEntry(const char* name, int dirfd, const char* path) {
  // The write flag is true even when a name is only removed, because the folder's content changes.
  OpenCheck::NoteOpen(name, dirfd, path, true, false);
}

}  // namespace

void OpenCheck::ResolveLibraryFunctions() {
  g_open.Get(), g_open64.Get(), g_openat.Get(), g_openat64.Get();
  g_open2.Get(), g_open64_2.Get(), g_openat2.Get(), g_openat64_2.Get();
  g_creat.Get(), g_creat64.Get(), g_fopen.Get(), g_fopen64.Get();
  g_freopen.Get(), g_freopen64.Get(), g_mkdir.Get(), g_mkdirat.Get();
  g_unlink.Get(), g_unlinkat.Get(), g_rmdir.Get(), g_remove.Get();
  g_rename.Get(), g_renameat.Get(), g_renameat2.Get(), g_link.Get(), g_linkat.Get();
  g_symlink.Get(), g_symlinkat.Get(), g_mkstemp.Get(), g_mkstemp64.Get(), g_mkostemp.Get();
  g_mkostemp64.Get(), g_mkstemps.Get(), g_mkstemps64.Get(), g_mkostemps.Get();
  g_mkostemps64.Get(), g_mkdtemp.Get(), g_tmpfile.Get(), g_tmpfile64.Get();
}

extern "C" {

// The optional mode is unpacked here and passed on as an ordinary argument, because a va_list
// cannot be handed to another variadic function. The other three variadic opens work the same way.
int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = TakeMode(flags, arguments);
  va_end(arguments);
  return Open(g_open, "open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = TakeMode(flags, arguments);
  va_end(arguments);
  return Open(g_open64, "open64", path, flags, mode);
}

// dirfd goes to the check along with the path, since a relative path starts at that folder and not
// at the current one.
int openat(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = TakeMode(flags, arguments);
  va_end(arguments);
  return OpenAt(g_openat, "openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = TakeMode(flags, arguments);
  va_end(arguments);
  return OpenAt(g_openat64, "openat64", dirfd, path, flags, mode);
}

// The checked forms that fortified callers use for opens without a mode.
int __open_2(const char* path, int flags) {
  // There is no mode to take. The C library ends the process when a checked form gets flags that
  // create a file, so for a valid call Writes depends on the access mode and O_TRUNC.
  OpenCheck::NoteOpen("__open_2", AT_FDCWD, path, Writes(flags));
  return CallNext(g_open2, -1, path, flags);
}

int __open64_2(const char* path, int flags) {
  OpenCheck::NoteOpen("__open64_2", AT_FDCWD, path, Writes(flags));
  return CallNext(g_open64_2, -1, path, flags);
}

int __openat_2(int dirfd, const char* path, int flags) {
  OpenCheck::NoteOpen("__openat_2", dirfd, path, Writes(flags));
  return CallNext(g_openat2, -1, dirfd, path, flags);
}

int __openat64_2(int dirfd, const char* path, int flags) {
  OpenCheck::NoteOpen("__openat64_2", dirfd, path, Writes(flags));
  return CallNext(g_openat64_2, -1, dirfd, path, flags);
}

int creat(const char* path, mode_t mode) {
  // creat has no flags to examine: it stands for O_WRONLY | O_CREAT | O_TRUNC, so it is a write in
  // every case.
  OpenCheck::NoteOpen("creat", AT_FDCWD, path, true);
  return CallNext(g_creat, -1, path, mode);
}

int creat64(const char* path, mode_t mode) {
  OpenCheck::NoteOpen("creat64", AT_FDCWD, path, true);
  return CallNext(g_creat64, -1, path, mode);
}

FILE* fopen(const char* path, const char* mode) {
  // The mode text picks the overload of Writes that looks for letters, not the one for open flags.
  OpenCheck::NoteOpen("fopen", AT_FDCWD, path, Writes(mode));
  return CallNext(g_fopen, static_cast<FILE*>(nullptr), path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  OpenCheck::NoteOpen("fopen64", AT_FDCWD, path, Writes(mode));
  return CallNext(g_fopen64, static_cast<FILE*>(nullptr), path, mode);
}

FILE* freopen(const char* path, const char* mode, FILE* stream) {
  // The C library accepts a null path here, meaning the stream's present file with a new mode; the
  // check is handed the path as it came.
  OpenCheck::NoteOpen("freopen", AT_FDCWD, path, Writes(mode));
  return CallNext(g_freopen, static_cast<FILE*>(nullptr), path, mode, stream);
}

FILE* freopen64(const char* path, const char* mode, FILE* stream) {
  OpenCheck::NoteOpen("freopen64", AT_FDCWD, path, Writes(mode));
  return CallNext(g_freopen64, static_cast<FILE*>(nullptr), path, mode, stream);
}

// noexcept repeats what the C library's header declares for this function. A definition with a
// different exception specification would not compile, which is why open and fopen go without it.
int mkdir(const char* path, mode_t mode) noexcept {
  OpenCheck::NoteOpen("mkdir", AT_FDCWD, path, true);
  return CallNext(g_mkdir, -1, path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode) noexcept {
  OpenCheck::NoteOpen("mkdirat", dirfd, path, true);
  return CallNext(g_mkdirat, -1, dirfd, path, mode);
}

int unlink(const char* path) noexcept {
  NoteEntry("unlink", AT_FDCWD, path);
  return CallNext(g_unlink, -1, path);
}

int unlinkat(int dirfd, const char* path, int flags) noexcept {
  // The flags only choose between removing a file and removing a folder (AT_REMOVEDIR). Either way
  // the entry goes, so the check is not told of them.
  NoteEntry("unlinkat", dirfd, path);
  return CallNext(g_unlinkat, -1, dirfd, path, flags);
}

int rmdir(const char* path) noexcept {
  NoteEntry("rmdir", AT_FDCWD, path);
  return CallNext(g_rmdir, -1, path);
}

int remove(const char* path) noexcept {
  NoteEntry("remove", AT_FDCWD, path);
  return CallNext(g_remove, -1, path);
}

int rename(const char* from, const char* to) noexcept {
  // Both names are noted, since the old one disappears and the new one appears or is replaced.
  // Either of them outside the allowed folders matters, so neither note may be dropped.
  NoteEntry("rename", AT_FDCWD, from);
  NoteEntry("rename", AT_FDCWD, to);
  return CallNext(g_rename, -1, from, to);
}

int renameat(int fromDirfd, const char* from, int toDirfd, const char* to) noexcept {
  // Each name goes with its own folder descriptor; the two may differ.
  NoteEntry("renameat", fromDirfd, from);
  NoteEntry("renameat", toDirfd, to);
  return CallNext(g_renameat, -1, fromDirfd, from, toDirfd, to);
}

int renameat2(int fromDirfd, const char* from, int toDirfd, const char* to,
              unsigned int flags) noexcept {
  // Whatever the flags ask for, even an exchange of the two files, both entries count as written.
  NoteEntry("renameat2", fromDirfd, from);
  NoteEntry("renameat2", toDirfd, to);
  return CallNext(g_renameat2, -1, fromDirfd, from, toDirfd, to, flags);
}

// A hard link gives the file a new name: the new name is written; the file it names may lie
// anywhere a read may.
int link(const char* from, const char* to) noexcept {
  // Linux does not follow a symbolic link in the last part of the old name: the new name is given
  // to the link itself.
  OpenCheck::NoteOpen("link", AT_FDCWD, from, false, false);
  NoteEntry("link", AT_FDCWD, to);
  return CallNext(g_link, -1, from, to);
}

int linkat(int fromDirfd, const char* from, int toDirfd, const char* to, int flags) noexcept {
  // linkat follows a link in the old name only on request: flags of 0 give false here,
  // AT_SYMLINK_FOLLOW gives true.
  OpenCheck::NoteOpen("linkat", fromDirfd, from, false, (flags & AT_SYMLINK_FOLLOW) != 0);
  NoteEntry("linkat", toDirfd, to);
  return CallNext(g_linkat, -1, fromDirfd, from, toDirfd, to, flags);
}

// A symbolic link's target is only text until something opens through it.
int symlink(const char* target, const char* path) noexcept {
  NoteEntry("symlink", AT_FDCWD, path);
  return CallNext(g_symlink, -1, target, path);
}

int symlinkat(const char* target, int dirfd, const char* path) noexcept {
  // dirfd belongs to path, not to target, which is why it stands between them.
  NoteEntry("symlinkat", dirfd, path);
  return CallNext(g_symlinkat, -1, target, dirfd, path);
}

int mkstemp(char* pattern) {
  return MakeFromTemplate(g_mkstemp, "mkstemp", -1, pattern);
}

int mkstemp64(char* pattern) {
  return MakeFromTemplate(g_mkstemp64, "mkstemp64", -1, pattern);
}

int mkostemp(char* pattern, int flags) {
  // The flags only add to an open that is for reading and writing anyway, so they need no call to
  // Writes.
  return MakeFromTemplate(g_mkostemp, "mkostemp", -1, pattern, flags);
}

int mkostemp64(char* pattern, int flags) {
  return MakeFromTemplate(g_mkostemp64, "mkostemp64", -1, pattern, flags);
}

int mkstemps(char* pattern, int suffixLength) {
  // suffixLength counts the characters after the X characters: 4 for "logXXXXXX.txt". The check
  // sees the whole name, suffix included.
  return MakeFromTemplate(g_mkstemps, "mkstemps", -1, pattern, suffixLength);
}

int mkstemps64(char* pattern, int suffixLength) {
  return MakeFromTemplate(g_mkstemps64, "mkstemps64", -1, pattern, suffixLength);
}

int mkostemps(char* pattern, int suffixLength, int flags) {
  // The suffix length comes before the flags. Both are int, so the compiler would not notice a
  // swap.
  return MakeFromTemplate(g_mkostemps, "mkostemps", -1, pattern, suffixLength, flags);
}

int mkostemps64(char* pattern, int suffixLength, int flags) {
  return MakeFromTemplate(g_mkostemps64, "mkostemps64", -1, pattern, suffixLength, flags);
}

char* mkdtemp(char* pattern) noexcept {
  // The function returns its template or null, so the failure value is a null char pointer and not
  // -1.
  return MakeFromTemplate(g_mkdtemp, "mkdtemp", static_cast<char*>(nullptr), pattern);
}

// The C library makes the file in its own temporary folder, whatever TMPDIR says.
FILE* tmpfile() {
  // There is no path argument to note, so the folder itself is noted as written.
  OpenCheck::NoteOpen("tmpfile", AT_FDCWD, P_tmpdir, true);
  return CallNext(g_tmpfile, static_cast<FILE*>(nullptr));
}

FILE* tmpfile64() {
  OpenCheck::NoteOpen("tmpfile64", AT_FDCWD, P_tmpdir, true);
  return CallNext(g_tmpfile64, static_cast<FILE*>(nullptr));
}

}  // extern "C"
