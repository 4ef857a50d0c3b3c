/*
 * Runs the launcher against a private X server, finds its two children by walking /proc, and then
 * lets a benchmark watch the client from outside through its output, its /proc figures and its
 * windows. Start has to succeed first: it sets m_client, by which ShownWindows tells the client's
 * windows from others. The launcher's output gathers in m_output, which WaitForLine and ReadOutput
 * add to and nothing empties. The two window calls each open an X connection of their own and
 * close it before they return.
 */
#include "XvfbProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdio>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr int kStartTimeoutMs = 60000;

// The pid of the launcher's child of that name, or none.
std::optional<pid_t> ChildOf(qint64 launcher, const QByteArray& name) {
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const int pid = entry.toInt(&number);
    if (!number) continue;
    // A process that ended since the listing reads as empty text, has no ')' and is skipped.
    const QByteArray stat = XvfbProgram::ReadProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    // The name may itself hold spaces or parentheses, so the last ')' ends it. In "812 (Pelquardo)
    // S 640 ..." close is 14, the text before it ends with "(Pelquardo", and the fields start at
    // "S", which makes fields[1] the parent, 640. The "(" in the comparison keeps out longer names
    // with the same ending.
    if (close < 0 || !stat.mid(0, close).endsWith("(" + name)) continue;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() > 1 && fields[1].toLongLong() == launcher) return pid;
  }
  return std::nullopt;
}

}  // namespace

// Members are destroyed in reverse order of declaration, so after this body the launcher object
// goes first, then the X server, and the data folder is removed last.
XvfbProgram::~XvfbProgram() {
  Stop(m_launcher);
  // The client and the service, told to end when the launcher ended, may still write into the
  // data folder: the folder goes once both have ended (at most 10 s).
  QElapsedTimer clock;
  clock.start();
  // One clock serves both waits: a client that takes 9 s leaves the service 1 s. A pid of 0 was
  // not found and is not waited for.
  for (const pid_t pid : {m_client, m_service}) {
    while (pid != 0 && clock.elapsed() < 10000) {
      const QByteArray stat = ReadProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
      const int close = stat.lastIndexOf(')');
      // No stat means the process is gone; state Z means it has ended and only waits for its
      // parent to collect it, so it writes no more.
      if (close < 0 || stat.mid(close + 2, 1) == "Z") break;
      QThread::msleep(50);
    }
  }
}

bool XvfbProgram::Start(const QString& build, const QStringList& arguments,
                        const QProcessEnvironment& additions, const char* bench) {
  if (!m_folder.isValid()) {
    std::fprintf(stderr, "%s: no temporary folder\n", bench);
    return false;
  }
  if (m_server.Display().isEmpty()) {
    std::fprintf(stderr, "%s: Xvfb did not start\n", bench);
    return false;
  }

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), m_server.Display());
  // With either of these inherited from the desktop, a Qt program could pick another platform and
  // not show on Xvfb.
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  environment.insert(QStringLiteral("PELQUARDO_REPORT_PAINT"), QStringLiteral("1"));
  // A runtime folder of its own: the account's instance lock and channel live there, so that a
  // client of another run signed in with the same account (another bench, a demo) is not
  // taken for this one's running instance, which it would hand over to.
  const QString runtime = m_folder.path() + QStringLiteral("/runtime");
  if (!QDir().mkpath(runtime) ||
      !QFile::setPermissions(
          runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
    std::fprintf(stderr, "%s: no runtime folder\n", bench);
    return false;
  }
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  // Inserted last, so an addition replaces a variable of the same name set above, DISPLAY and the
  // runtime folder included.
  environment.insert(additions);
  m_launcher.setProcessEnvironment(environment);
  m_launcher.setProcessChannelMode(QProcess::MergedChannels);
  m_launcher.start(
      build + QStringLiteral("/pelquardo-demo"),
      QStringList{QStringLiteral("--data"), m_folder.path() + QStringLiteral("/demo")} + arguments);
  // WaitForLine also gives up once the launcher ends, so this failure can come well before the 60
  // s are over.
  if (!m_launcher.waitForStarted() || !WaitForLine("painted CKivDlg", kStartTimeoutMs)) {
    std::fprintf(stderr, "%s: the main window did not show within %d s\n", bench,
                 kStartTimeoutMs / 1000);
    return false;
  }
  // The stand-in service (its name fits the 15 characters the kernel keeps of one).
  m_service = ChildOf(m_launcher.processId(), "standin-service").value_or(0);
  // The paint line has come, so the client is already running and one look is enough. A missing
  // service is tolerated as 0, but without the client there is nothing to measure.
  const std::optional<pid_t> client = ChildOf(m_launcher.processId(), "Pelquardo");
  if (!client) {
    std::fprintf(stderr, "%s: no client process under the launcher\n", bench);
    return false;
  }
  m_client = *client;
  return true;
}

// Searches the whole of m_output, so text from an earlier read counts too, and a second occurrence
// cannot be awaited with the same words. A text split over two reads is still found.
bool XvfbProgram::WaitForLine(const QByteArray& text, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs && m_launcher.state() == QProcess::Running) {
    // Waits in slices of 200 ms, so that a launcher that ended or a limit that passed is noticed
    // soon.
    if (m_launcher.waitForReadyRead(200)) m_output += m_launcher.readAll();
    if (m_output.contains(text)) return true;
  }
  return false;
}

void XvfbProgram::ReadOutput() {
  m_output += m_launcher.readAll();
}

QByteArray XvfbProgram::ReadProcFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

long long XvfbProgram::StatusField(const QByteArray& status, const QByteArray& name) {
  // The newline and the colon pin the whole field name: "Pss" matches neither "SwapPss:" nor
  // "Pss_Anon:". The text's first line is therefore found only when a newline precedes it.
  const int at = status.indexOf("\n" + name + ":");
  if (at < 0) return 0;
  const int end = status.indexOf('\n', at + 1);
  // The value's first word ("123" of "123 kB").
  const QByteArray value = status.mid(at + name.size() + 2, end - at - name.size() - 2).trimmed();
  return value.left(value.indexOf(' ') < 0 ? value.size() : value.indexOf(' ')).toLongLong();
}

double XvfbProgram::RollupMb(pid_t pid, const QByteArray& name) {
  const QByteArray rollup = ReadProcFile(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
  // The added newline lets StatusField match on the first line as well. The value is in kB: 204800
  // gives 200.0.
  return static_cast<double>(StatusField("\n" + rollup, name)) / 1024.0;
}

long long XvfbProgram::ProcessorTicks(pid_t pid) {
  const QByteArray stat = ReadProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
  const int close = stat.lastIndexOf(')');
  if (close < 0) return -1;
  // After the name: state ppid ... utime is the 12th field after it, stime the 13th.
  const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
  if (fields.size() < 13) return -1;
  // The state is fields[0], hence 11 and 12 for the 12th and 13th. The time of child processes is
  // not in these two.
  return fields[11].toLongLong() + fields[12].toLongLong();
}

std::vector<XvfbProgram::ShownWindow> XvfbProgram::ShownWindows() const {
  std::vector<ShownWindow> shown;
  ::Display* display = XOpenDisplay(m_server.Display().toLocal8Bit().constData());
  if (display == nullptr) return shown;
  // True asks for the atom only if it exists already; when no program has made it, no window can
  // carry it and the list stays empty.
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (pidAtom != None &&
      XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display, children[i], &attributes) ||
          attributes.map_state != IsViewable)
        continue;
      Atom type = None;
      int format = 0;
      unsigned long items = 0;
      unsigned long after = 0;
      unsigned char* value = nullptr;
      const bool read = XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL,
                                           &type, &format, &items, &after, &value) == Success;
      // Xlib hands out items of format 32 as unsigned long, even where that is 64 bits wide, so
      // the value is read as one and then narrowed to a pid.
      const bool ours = read && value != nullptr && format == 32 && items == 1 &&
                        static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == m_client;
      if (value != nullptr) XFree(value);
      if (ours)
        shown.push_back(
            {children[i], attributes.x, attributes.y, attributes.width, attributes.height});
    }
  }
  if (children != nullptr) XFree(children);
  XCloseDisplay(display);
  return shown;
}

// True says only that the request was sent: the client decides whether the window closes.
bool XvfbProgram::CloseWindow(unsigned long id) const {
  ::Display* display = XOpenDisplay(m_server.Display().toLocal8Bit().constData());
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(display, id, False, NoEventMask, &event);
  // Makes the server handle the request before the connection is closed.
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

void XvfbProgram::Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  // Terminate comes first to give the process a chance to end its own children, which kill would
  // not; together the waits take at most 7 s.
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(2000);
  }
}
