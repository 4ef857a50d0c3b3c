/*
 * Drives the client through its standard input and output. Tell writes a command line, and
 * ReadLines moves whole lines from the pipe into m_lines, the queue where WaitFor and Ask look for
 * their answers. What they do not take stays queued, so callers may ask in another order than the
 * client prints. m_ok is shared by all of them: it is false after a failed start, a Kill or a
 * process found ended, and it stops further waiting.
 */
#include "ClientProcess.h"

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "AppPaths.h"
#include "ProfileIni.h"

ClientProcess::ClientProcess(const QString& program, const QStringList& arguments,
                             const QString& folder, std::uint16_t routePort,
                             const QString& password, const QString& display) {
  const QString runtime = folder + QStringLiteral("-runtime");
  m_errorFile = folder + QStringLiteral("-stderr.txt");
  // mkpath leaves the mode to the umask, so 0700 is set by hand, as a runtime directory needs. On
  // a failure here m_ok stays false and no process is started.
  if (!QDir().mkpath(runtime) || ::chmod(QFile::encodeName(runtime).constData(), 0700) != 0 ||
      !PrepareDataFolder(folder, routePort))
    return;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Both display variables are dropped first, so the client cannot appear on the desktop of
  // whoever runs the test; DISPLAY comes back only with an explicit display.
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                     display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
  if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
  environment.insert(QStringLiteral("PELQUARDO_HOME"), folder);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  // The client keys its files as the program does: a file that one of its processes made must
  // open in the next one (after a restart), which a test's low key cost does not allow.
  environment.remove(QStringLiteral("PQ_TEST_KDF_ITER"));
  m_process.setProcessEnvironment(environment);
  m_process.setStandardErrorFile(m_errorFile);
  m_process.start(program, arguments);
  m_ok = m_process.waitForStarted(30000);
  if (m_ok && !password.isEmpty()) Tell(password.toUtf8());
}

ClientProcess::~ClientProcess() {
  if (m_process.state() == QProcess::NotRunning) return;
  // End of input is the client's signal to finish; kill is the fallback, and the last wait
  // collects the killed process.
  m_process.closeWriteChannel();
  if (!m_process.waitForFinished(30000)) m_process.kill();
  m_process.waitForFinished();
}

void ClientProcess::Kill() {
  m_process.kill();
  m_process.waitForFinished(-1);
  // Later waits still search the queued lines but then give up at once.
  m_ok = false;
}

bool ClientProcess::PrepareDataFolder(const QString& folder, std::uint16_t routePort) {
  const QString server = folder + QStringLiteral("/conf/server.ini");
  const QString debug = folder + QStringLiteral("/fordebug.ini");
  const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  // The chain stops at the first failure. The folder comes before the files in it, and the modes
  // come last because the files must exist by then.
  return AppPaths::MakePrivateFolder(folder + QStringLiteral("/conf")) &&
         ProfileIni::WriteString(server, QStringLiteral("kiv"), QStringLiteral("Host"),
                                 QStringLiteral("127.0.0.1")) &&
         ProfileIni::WriteString(server, QStringLiteral("kiv"), QStringLiteral("Port"),
                                 QString::number(routePort)) &&
         ProfileIni::WriteString(server, QStringLiteral("ProxyServer"), QStringLiteral("ProxyType"),
                                 QStringLiteral("0")) &&
         // The route server named above serves the demo domain, not the provider's.
         ProfileIni::WriteString(debug, QStringLiteral("debug"), QStringLiteral("resetserver"),
                                 QStringLiteral("1")) &&
         QFile::setPermissions(server, ownerOnly) && QFile::setPermissions(debug, ownerOnly);
}

QStringList ClientProcess::PathsOpenToOthers(const QString& folder) {
  QStringList open;
  std::error_code error;
  const auto check = [&](const std::filesystem::path& path) {
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    // A link's own mode says nothing about access to its target, so links are passed over.
    if (std::filesystem::is_symlink(status)) return;
    const auto mode = static_cast<unsigned>(status.permissions());
    // 077 covers the group and other bits: 0600 leaves 0 and passes, while 0640 leaves 040 and is
    // listed as "0640 <path>".
    if ((mode & 077u) == 0) return;
    open << QStringLiteral("%1 %2")
                .arg(mode, 4, 8, QLatin1Char('0'))
                .arg(QString::fromStdString(path.string()));
  };
  const std::filesystem::path top(QFile::encodeName(folder).toStdString());
  // The iterator yields only what lies below the top folder, so the top is checked separately.
  check(top);
  for (auto it = std::filesystem::recursive_directory_iterator(top, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    check(it->path());
  return open;
}

void ClientProcess::Tell(const QByteArray& line) {
  m_process.write(line + '\n');
  // Pushes the buffered line out now, since no event loop may be running to do it.
  m_process.waitForBytesWritten(5000);
}

bool ClientProcess::ReadLines(int timeoutMs) {
  if (!m_process.canReadLine() && !m_process.waitForReadyRead(timeoutMs)) {
    if (m_process.state() == QProcess::NotRunning) m_ok = false;
    return false;
  }
  // Only whole lines are taken. A partial one stays in the process's buffer, so true can mean that
  // no line was added, and callers search again in a loop.
  while (m_process.canReadLine())
    m_lines.push_back(m_process.readLine().trimmed());
  return true;
}

std::optional<QList<QByteArray>> ClientProcess::WaitFor(const QByteArray& word, int number,
                                                        int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (true) {
    // The queue is searched before the clock is looked at, so a line already there is found even
    // with a timeout of 0.
    for (auto line = m_lines.begin(); line != m_lines.end(); ++line) {
      const QList<QByteArray> words = line->split(' ');
      // With word "state" and number 3, the line "state 3 ready" matches and gives "3", "ready". A
      // missing second word counts as 0.
      if (words[0] != word || (number >= 0 && words.value(1).toInt() != number)) continue;
      m_lines.erase(line);
      return words.mid(1);
    }
    const qint64 left = timeoutMs - timer.elapsed();
    if (left <= 0 || !m_ok) return std::nullopt;
    ReadLines(static_cast<int>(left));
  }
}

std::optional<QList<QList<QByteArray>>> ClientProcess::Ask(const QByteArray& command,
                                                           const QByteArray& word, int timeoutMs) {
  Tell(command);
  // Only the command's first word is echoed: "open 12" ends with "done open".
  const QByteArray done = "done " + command.split(' ').front();
  QElapsedTimer timer;
  timer.start();
  while (true) {
    const auto end = std::find_if(m_lines.begin(), m_lines.end(), [&](const QByteArray& line) {
      return line == done || line.startsWith("failed");
    });
    if (end != m_lines.end()) {
      if (*end != done) {
        m_failure = QString::fromUtf8(*end);
        m_lines.erase(end);
        return std::nullopt;
      }
      // The answer's lines come before its end; lines of other kinds stay for later calls.
      QList<QList<QByteArray>> answers;
      std::deque<QByteArray> kept;
      // The queue is rebuilt instead of erased from, since erasing would invalidate end. The
      // closing line matches neither branch and so drops out.
      for (auto line = m_lines.begin(); line != m_lines.end(); ++line) {
        const QList<QByteArray> words = line->split(' ');
        if (line < end && words[0] == word) {
          answers.push_back(words.mid(1));
        } else if (line != end) {
          kept.push_back(*line);
        }
      }
      m_lines = std::move(kept);
      return answers;
    }
    // Each round gets only what is left of the whole time, so unrelated output cannot prolong the
    // wait.
    const qint64 left = timeoutMs - timer.elapsed();
    if (left <= 0 || !m_ok) return std::nullopt;
    ReadLines(static_cast<int>(left));
  }
}
