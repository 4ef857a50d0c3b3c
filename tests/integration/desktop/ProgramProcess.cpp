#include "ProgramProcess.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "ChildProcess.h"
#include "ClientProcess.h"
#include "ProfileIni.h"
#include "ReadyHelper.h"
#include "TestSupport.h"

namespace {

std::string Encoded(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace

ProgramProcess::ProgramProcess(const QString& folder, const QString& account,
                               const QString& password, const std::string& display,
                               std::uint16_t routePort)
    : m_folder(folder), m_data(folder + QStringLiteral("/data")), m_account(account) {
  const QString runtime = folder + QStringLiteral("/runtime");
  for (const QString& made : {runtime, folder + QStringLiteral("/config"),
                              folder + QStringLiteral("/share"), folder + QStringLiteral("/cache")})
    if (!QDir().mkpath(made) || ::chmod(QFile::encodeName(made).constData(), 0700) != 0) return;
  if (!ClientProcess::PrepareDataFolder(m_data, routePort)) return;
  // Two programs on one display want the same global keys: the second one's are taken, and
  // its warning (its "以后不再提示" ticked here) would wait for an answer no test gives.
  if (!ProfileIni::WriteString(m_data + QStringLiteral("/startset.ini"), QStringLiteral("HotKey"),
                               QStringLiteral("warn"), QStringLiteral("1")))
    return;
  // Without what decides the display, the session bus, the folders and the key cost of the
  // program in the test's environment.
  std::vector<std::string> environment = EnvironmentWithout(
      {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "DBUS_SESSION_BUS_ADDRESS=",
       "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "PELQUARDO_",
       "PQ_TEST_KDF_ITER=", "XAUTHORITY="},
      {
          "DISPLAY=" + display,
          "QT_QPA_PLATFORM=xcb",
          "PELQUARDO_HOME=" + Encoded(m_data),
          "XDG_RUNTIME_DIR=" + Encoded(runtime),
          "XDG_CONFIG_HOME=" + Encoded(folder + QStringLiteral("/config")),
          "XDG_DATA_HOME=" + Encoded(folder + QStringLiteral("/share")),
          "XDG_CACHE_HOME=" + Encoded(folder + QStringLiteral("/cache")),
          "XAUTHORITY=" + Encoded(runtime + QStringLiteral("/no-xauthority")),
      });
  const int output = ::open(QFile::encodeName(folder + QStringLiteral("/output.txt")).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // The password waits in a pipe that the program reads as its standard input; it fits the
  // pipe's buffer, so nothing waits for the reader.
  Pipe input;
  const QByteArray line = password.toUtf8() + '\n';
  const bool written = input.write >= 0 && ::write(input.write, line.constData(), line.size()) ==
                                               static_cast<ssize_t>(line.size());
  input.CloseWrite();
  if (output >= 0 && written)
    m_pid = SpawnChild({Encoded(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                                QStringLiteral("/Pelquardo/Pelquardo")),
                        Encoded(account), "--password-fd", "0"},
                       output, output, 0, &environment, true, input.read);
  if (output >= 0) ::close(output);
}

ProgramProcess::~ProgramProcess() {
  Stop();
}

QString ProgramProcess::UserFolder() const {
  return m_data + QStringLiteral("/kivuser/") + m_account;
}

QString ProgramProcess::Output() const {
  return QString::fromUtf8(ReadFileBytes(m_folder + QStringLiteral("/output.txt")));
}

void ProgramProcess::Stop() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
  // What the program started runs on in its session; it goes too.
  for (const pid_t left : SessionProcesses(m_pid))
    kill(left, SIGKILL);
  m_pid = -1;
}
