// pelquardo-demo [--out <folder>] [--data <folder>] [--account <account>]
//                [--password <password>] [--timeout-s <seconds>]
//                [--generate-org <people> [--org-shape plain|real]] [--open-received 0|1]
//
// Starts the built stand-in service (beside this program) on free loopback ports with the demo
// organisation in a fresh data folder (default <build>/demo-data), writes the client's
// conf/server.ini there so that the client reaches it, gives the demo account alice a few
// stored messages with bob (DemoHistory.h), and starts the built client
// (<build>/Pelquardo/Pelquardo) with the account on the command line and its password on an
// inherited pipe ("--password-fd"), which signs the account in at once. Without a display (neither
// DISPLAY nor WAYLAND_DISPLAY) the client runs on the offscreen platform, records each window it
// shows in the output folder (default <build>/demo), prints their paths and how far it got, and
// ends after the main window has shown the organisation that arrived after sign-in, the account's
// conversation with bob, with a line and an emoticon sent to him, and, for alice, the recent
// pane with the three messages the service kept for her and the message manager on her
// conversation with bob;
// a client that has not ended after the time limit is stopped. The service dies with this
// program on every path (the kernel sends it SIGTERM when its parent ends). The exit status
// is the client's.
//
// --generate-org serves a generated organisation of that many people instead of the demo one
// (the service's generator, shaped by --org-shape; its accounts are user00001@bench.pelquardo
// ..., password bench1234, and the account signed in is the first unless --account says
// otherwise); without a display the client then ends once the main window has been recorded
// with the organisation. --open-received 1 writes pop=1 into the account's settings before it signs
// in, so that a received message opens its conversation window. The service's route and login ports
// are printed on the launcher's first line.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "AppPaths.h"
#include "DemoHistory.h"
#include "ProfileIni.h"
#include "UserFolders.h"

extern char** environ;

namespace {

const QString kDemoAccount = QStringLiteral("alice@demo.pelquardo");
const QString kDemoColleague = QStringLiteral("bob@demo.pelquardo");
const QString kGeneratedAccount = QStringLiteral("user00001@bench.pelquardo");

struct Options {
  QString out;
  QString data;
  QString account;   // empty: the first account of the organisation served
  QString password;  // empty: that organisation's password
  int timeoutSeconds = 120;
  int generatedPeople = 0;  // 0: the demo organisation
  QString orgShape = QStringLiteral("plain");
  bool openReceived = false;
};

struct Child {
  pid_t pid = -1;
  int stdoutFd = -1;  // read end of its standard output, when captured
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return false;
    const QString value = QString::fromLocal8Bit(argv[++i]);
    if (name == "--out") {
      options.out = value;
    } else if (name == "--data") {
      options.data = value;
    } else if (name == "--account") {
      options.account = value;
    } else if (name == "--password") {
      options.password = value;
    } else if (name == "--timeout-s") {
      options.timeoutSeconds = value.toInt();
    } else if (name == "--generate-org") {
      options.generatedPeople = value.toInt();
      if (options.generatedPeople <= 0) return false;
    } else if (name == "--org-shape") {
      options.orgShape = value;
      if (value != u"plain" && value != u"real") return false;
    } else if (name == "--open-received") {
      if (value != u"0" && value != u"1") return false;
      options.openReceived = value == u"1";
    } else {
      return false;
    }
  }
  if (options.account.isEmpty())
    options.account = options.generatedPeople > 0 ? kGeneratedAccount : kDemoAccount;
  if (options.password.isEmpty())
    options.password =
        options.generatedPeople > 0 ? QStringLiteral("bench1234") : QStringLiteral("demo1234");
  return options.timeoutSeconds > 0;
}

// The descriptor on which the client reads its password ("--password-fd").
constexpr int kPasswordFd = 3;

// A pipe's read end that holds the text and then ends, close-on-exec; -1 when none could be
// made. The text fits the pipe's buffer, so nothing waits for a reader.
int PipeWith(const std::string& text) {
  int fds[2] = {-1, -1};
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const bool written = write(fds[1], text.data(), text.size()) == ssize_t(text.size());
  close(fds[1]);
  if (written) return fds[0];
  close(fds[0]);
  return -1;
}

// Starts a program; with captureStdout its standard output comes back through a pipe, and an
// inherited descriptor (not -1) is the child's kPasswordFd. The child gets SIGTERM when this
// process ends, however it ends.
Child Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& overrides,
            bool captureStdout, int inherited = -1) {
  // Everything the child needs is prepared before fork: this process may have threads.
  std::vector<std::string> environment = overrides;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('=') + 1);
    bool replaced = false;
    for (const std::string& override : overrides)
      replaced = replaced || override.rfind(name, 0) == 0;
    if (!replaced) environment.push_back(text);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  if (captureStdout && pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    if (captureStdout) dup2(pipeFds[1], STDOUT_FILENO);
    // dup2 leaves the copy open across exec; a descriptor that is kPasswordFd already is
    // opened for it instead.
    if (inherited == kPasswordFd) fcntl(kPasswordFd, F_SETFD, 0);
    if (inherited >= 0 && inherited != kPasswordFd) dup2(inherited, kPasswordFd);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (captureStdout) close(pipeFds[1]);
  if (pid < 0) {
    if (captureStdout) close(pipeFds[0]);
    return {};
  }
  return {pid, captureStdout ? pipeFds[0] : -1};
}

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct ServicePorts {
  unsigned route = 0;
  unsigned login = 0;
};

// The port of the service's line "<name> 127.0.0.1:<port>" once the whole line is in the
// text; 0 before.
unsigned PortOfLine(const std::string& text, const std::string& name) {
  const std::string prefix = name + " 127.0.0.1:";
  const std::size_t line = text.find(prefix);
  if (line == std::string::npos || text.find('\n', line) == std::string::npos) return 0;
  return static_cast<unsigned>(std::strtoul(text.c_str() + line + prefix.size(), nullptr, 10));
}

// Reads the service's lines until the route and login ports are known; 0 for one it did not
// report.
ServicePorts ReadPorts(int fd, long long deadlineMs) {
  std::string text;
  ServicePorts ports;
  while (NowMs() < deadlineMs) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(deadlineMs - NowMs())) <= 0) break;
    char buffer[512];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
    ports = {PortOfLine(text, "route"), PortOfLine(text, "login")};
    if (ports.route != 0 && ports.login != 0) break;
  }
  return ports;
}

// Writes a generated organisation of that many people into the directory file with the
// service's generator; false when it did not end well.
bool GenerateOrganisation(const QString& build, const std::string& directory, int people,
                          const QString& shape) {
  const Child generator =
      Spawn({QFile::encodeName(build + "/standin-service").toStdString(), "--generate-org",
             std::to_string(people), "--db", directory, "--org-shape", shape.toStdString()},
            {}, false);
  if (generator.pid < 0) return false;
  int status = 0;
  return waitpid(generator.pid, &status, 0) == generator.pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// Waits for the child until the deadline; its exit status (128 + signal when killed), or -1
// when it is still running.
int WaitFor(pid_t pid, long long deadlineMs) {
  int status = 0;
  while (true) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 || NowMs() >= deadlineMs) return -1;
    // A child ends on its own time: poll its state a few times a second.
    pollfd none{};
    poll(&none, 0, 100);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Stop(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

bool WriteClientSettings(const QString& home, unsigned routePort) {
  const QString server = home + QStringLiteral("/conf/server.ini");
  const QString debug = home + QStringLiteral("/fordebug.ini");
  return QDir().mkpath(home + QStringLiteral("/conf")) &&
         ProfileIni::WriteString(server, QStringLiteral("kiv"), QStringLiteral("Host"),
                                 QStringLiteral("127.0.0.1")) &&
         ProfileIni::WriteString(server, QStringLiteral("kiv"), QStringLiteral("Port"),
                                 QString::number(routePort)) &&
         ProfileIni::WriteString(server, QStringLiteral("ProxyServer"), QStringLiteral("ProxyType"),
                                 QStringLiteral("0")) &&
         // The demo domain is served by the route server named above, not by the provider's.
         ProfileIni::WriteString(debug, QStringLiteral("debug"), QStringLiteral("resetserver"),
                                 QStringLiteral("1")) &&
         // Offscreen no key can be grabbed: the demo records the sign-in's windows, not the
         // hot-key warning (its "以后不再提示" ticked), whose box would wait for an answer.
         ProfileIni::WriteString(home + QStringLiteral("/startset.ini"), QStringLiteral("HotKey"),
                                 QStringLiteral("warn"), QStringLiteral("1"));
}

// A received message opens its conversation window: the account's setting, written into its
// user folder before its first sign-in (the folder's other files come from their templates).
bool WriteOpenReceived(const QString& home, const QString& account) {
  if (!UserFolders::IsValidAccountName(account)) return false;
  const QString folder = home + QStringLiteral("/kivuser/") + account;
  return QDir().mkpath(folder) &&
         ProfileIni::WriteString(folder + QStringLiteral("/setup.ini"), QStringLiteral("BaseSetup"),
                                 QStringLiteral("pop"), QStringLiteral("1"));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QString build = QCoreApplication::applicationDirPath();
  Options options;
  options.out = build + QStringLiteral("/demo");
  options.data = build + QStringLiteral("/demo-data");
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: pelquardo-demo [--out <folder>] [--data <folder>] [--account <account>]\n"
                 "                      [--password <password>] [--timeout-s <seconds>]\n"
                 "                      [--generate-org <people> [--org-shape plain|real]]\n"
                 "                      [--open-received 0|1]\n");
    return 2;
  }
  const bool headless =
      qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");

  // A throw-away data folder: the service's directory and the client's files.
  QDir(options.data).removeRecursively();
  const QString home = options.data + QStringLiteral("/client");
  if (!QDir().mkpath(home)) {
    std::fprintf(stderr, "pelquardo-demo: cannot create %s\n", qUtf8Printable(home));
    return 1;
  }
  if (headless) {
    QDir(options.out).removeRecursively();
    QDir().mkpath(options.out);
  }

  const std::string directory = QFile::encodeName(options.data + "/directory.db").toStdString();
  if (options.generatedPeople > 0 &&
      !GenerateOrganisation(build, directory, options.generatedPeople, options.orgShape)) {
    std::fprintf(stderr, "pelquardo-demo: the organisation of %d people was not generated\n",
                 options.generatedPeople);
    return 1;
  }
  Child service = Spawn({QFile::encodeName(build + "/standin-service").toStdString(), "--db",
                         // The demo's waiting messages are the demo organisation's.
                         directory, "--demo-messages", options.generatedPeople > 0 ? "0" : "1"},
                        {}, true);
  if (service.pid < 0) {
    std::fprintf(stderr, "pelquardo-demo: cannot start the stand-in service\n");
    return 1;
  }
  const ServicePorts ports = ReadPorts(service.stdoutFd, NowMs() + 30000);
  if (ports.route == 0 || ports.login == 0 || !WriteClientSettings(home, ports.route) ||
      (options.openReceived && !WriteOpenReceived(home, options.account))) {
    std::fprintf(stderr, "pelquardo-demo: the stand-in service did not start\n");
    Stop(service.pid);
    return 1;
  }
  std::printf(
      "stand-in service: route server 127.0.0.1:%u, login server 127.0.0.1:%u, data in %s\n",
      ports.route, ports.login, qUtf8Printable(options.data));
  std::fflush(stdout);
  // The client's program folder and its data folder, for the demo account's stored messages.
  AppPaths::SetProgramFolder(build + QStringLiteral("/Pelquardo"));
  AppPaths::SetDataFolder(home);
  QString seedError;
  if (options.generatedPeople == 0 && options.account == kDemoAccount &&
      !SeedDemoHistory(options.data + QStringLiteral("/directory.db"), options.account,
                       kDemoColleague, seedError)) {
    std::fprintf(stderr, "pelquardo-demo: no stored messages for the demo: %s\n",
                 qUtf8Printable(seedError));
    Stop(service.pid);
    return 1;
  }

  std::vector<std::string> environment{"PELQUARDO_HOME=" + QFile::encodeName(home).toStdString()};
  if (headless) {
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("PELQUARDO_DEMO_SHOTS=" + QFile::encodeName(options.out).toStdString());
    environment.push_back("PELQUARDO_REPORT_PAINT=1");
  }
  // The walk through the demo's windows needs the demo's people; with a generated organisation
  // the main window, once recorded with the organisation, ends the program.
  if (headless && options.generatedPeople == 0) {
    environment.push_back("PELQUARDO_DEMO_GROUP=All hands");
    environment.push_back("PELQUARDO_DEMO_CHAT=bob");
    environment.push_back("PELQUARDO_DEMO_LINE=你好，bob [/:微笑]");
    // A small file that the conversation with bob offers him.
    const QString offered = options.data + QStringLiteral("/季度计划.txt");
    QFile file(offered);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(QByteArray("plan\n").repeated(300));
      file.close();
      environment.push_back("PELQUARDO_DEMO_FILE=" + QFile::encodeName(offered).toStdString());
    }
    // Then the window opens its history pane on the stored conversation.
    environment.push_back("PELQUARDO_DEMO_HISTORY=1");
    // The service keeps three messages for alice (service/DemoMessages.cpp); after them the
    // message manager opens on her stored conversation with bob.
    if (options.account == kDemoAccount) {
      environment.push_back("PELQUARDO_DEMO_WAITING=3");
      environment.push_back("PELQUARDO_DEMO_MANAGER=1");
    }
  }
  const std::string client = QFile::encodeName(build + "/Pelquardo/Pelquardo").toStdString();
  // The password comes through an inherited pipe: the process list shows the account only.
  const int password = PipeWith(options.password.toStdString() + "\n");
  const Child program = password < 0 ? Child{}
                                     : Spawn({client, options.account.toStdString(),
                                              "--password-fd", std::to_string(kPasswordFd)},
                                             environment, false, password);
  if (password >= 0) close(password);
  if (program.pid < 0) {
    Stop(service.pid);
    return 1;
  }
  // With a person at the screen the client runs as long as they like.
  int status = WaitFor(program.pid, headless ? NowMs() + options.timeoutSeconds * 1000LL
                                             : std::numeric_limits<long long>::max());
  if (status < 0) {
    std::fprintf(stderr, "pelquardo-demo: the client did not end within %d s\n",
                 options.timeoutSeconds);
    Stop(program.pid);
    status = 1;
  }
  Stop(service.pid);
  close(service.stdoutFd);
  return status;
}
