/*
 * Starts a program by fork and exec, stops it, and reads from /proc which processes and
 * descriptors exist. The pid from SpawnChild links the functions: StopChild reaps it,
 * SessionProcesses takes it as session id when the child leads its own session, and the descriptor
 * lists look under its /proc folder. No state is kept between calls, so the caller holds the pid.
 */
#include "ChildProcess.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

pid_t SpawnChild(std::vector<std::string> arguments, int stdoutFd, int stderrFd,
                 int descriptorLimit, std::vector<std::string>* environment, bool ownSession,
                 int stdinFd) {
  // The pointer lists are built before fork, because allocating memory in the child could hang on
  // a lock that another thread held at that moment.
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (environment) {
    for (std::string& entry : *environment)
      envp.push_back(entry.data());
    envp.push_back(nullptr);
  }
  // Taken before fork, so that the child can tell that its parent died before the death signal was
  // set; that signal would then never come.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid < 0 ? -1 : pid;
  // In the child only calls that are safe after fork() in a threaded process.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
  if (ownSession && setsid() < 0) _exit(127);
  if (stdinFd >= 0 && dup2(stdinFd, STDIN_FILENO) < 0) _exit(127);
  if (stdoutFd >= 0 && dup2(stdoutFd, STDOUT_FILENO) < 0) _exit(127);
  if (stderrFd >= 0 && dup2(stderrFd, STDERR_FILENO) < 0) _exit(127);
  if (descriptorLimit > 0) {
    const rlimit limit{rlim_t(descriptorLimit), rlim_t(descriptorLimit)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(127);
  }
  // argv[0] must be a path, since execve does not search PATH. An empty environment vector gives
  // an empty environment; only a null pointer passes on the test's.
  execve(argv[0], argv.data(), environment ? envp.data() : environ);
  // The caller already has the pid, so a failed exec shows only as exit status 127.
  _exit(127);
}

int StopChild(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

namespace {

// The numeric entries of a folder of /proc.
std::vector<long> NumberedEntries(const std::string& folder) {
  std::vector<long> numbers;
  DIR* listing = opendir(folder.c_str());
  if (!listing) return numbers;
  while (const dirent* entry = readdir(listing)) {
    char* end = nullptr;
    const long number = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0') numbers.push_back(number);
  }
  closedir(listing);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace

// getsid gives -1 for a process that has ended since the listing, which matches no session id.
std::vector<pid_t> SessionProcesses(pid_t session) {
  std::vector<pid_t> found;
  for (const long pid : NumberedEntries("/proc"))
    if (pid > 0 && getsid(static_cast<pid_t>(pid)) == session)
      found.push_back(static_cast<pid_t>(pid));
  return found;
}

std::vector<int> OpenDescriptors(pid_t pid) {
  std::vector<int> found;
  for (const long fd : NumberedEntries("/proc/" + std::to_string(pid) + "/fd"))
    found.push_back(static_cast<int>(fd));
  return found;
}

std::vector<int> SettledDescriptors(pid_t pid) {
  const std::vector<int> standard{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::vector<int> found = OpenDescriptors(pid);
  while (found != standard && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    found = OpenDescriptors(pid);
  }
  // After the deadline the last list is returned as it is, so an inherited descriptor shows up as,
  // say, 0, 1, 2, 7.
  return found;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& prefixes,
                                            const std::vector<std::string>& entries) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (std::none_of(prefixes.begin(), prefixes.end(),
                     [&](const std::string& prefix) { return text.rfind(prefix, 0) == 0; }))
      environment.push_back(text);
  }
  // Added after the filter, so a given entry may bear a removed prefix: "DISPLAY=" drops
  // DISPLAY=:0 and keeps WAYLAND_DISPLAY=x, and a given DISPLAY=:5 stays.
  environment.insert(environment.end(), entries.begin(), entries.end());
  return environment;
}
