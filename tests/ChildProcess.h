#pragma once
// Programs that tests start beside themselves (the stand-in service, proxies). A child started
// here is killed by the kernel when the test process ends in any way, so that a test that hangs
// and is killed leaves no server behind holding its output open.

#include <sys/types.h>

#include <string>
#include <vector>

// Starts arguments[0] with these arguments; its standard output and error go to the given
// descriptors (-1 keeps the test's own). A descriptorLimit above 0 becomes the child's
// RLIMIT_NOFILE. With environment ("NAME=value" entries) the child has that environment
// instead of the test's; with ownSession it leads a session of its own, whose id is its pid,
// so that what it starts can be found after it ended (SessionProcesses). A stdinFd (not -1)
// becomes its standard input. The child's pid, or -1 when it could not be started.
pid_t SpawnChild(std::vector<std::string> arguments, int stdoutFd = -1, int stderrFd = -1,
                 int descriptorLimit = 0, std::vector<std::string>* environment = nullptr,
                 bool ownSession = false, int stdinFd = -1);

// The test's own environment without every entry that begins with one of the prefixes
// ("DISPLAY=", "PELQUARDO_"), then the given entries: for SpawnChild's environment.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& prefixes,
                                            const std::vector<std::string>& entries);

// Sends SIGTERM and waits for the child: its exit status as waitpid gives it.
int StopChild(pid_t pid);

// The processes of the session with this id, as /proc lists them.
std::vector<pid_t> SessionProcesses(pid_t session);

// The open descriptors of a process, in increasing order, as /proc lists them.
std::vector<int> OpenDescriptors(pid_t pid);
// The open descriptors of a process that has just reached exec, once only the standard three
// are left or the time (5 s) has run out: right after exec the loader opens and closes the
// program's libraries, while a descriptor the program inherited never goes.
std::vector<int> SettledDescriptors(pid_t pid);
