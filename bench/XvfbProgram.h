#pragma once
// The real program of this build under an X server of its own, for the benchmarks that measure
// it from outside: Xvfb on a free display (-displayfd), then the demo launcher
// (pelquardo-demo, which starts the stand-in service and signs an account in with the built
// client) with DISPLAY set, in a throw-away data folder with a runtime folder of its own
// (XDG_RUNTIME_DIR: the account's instance lock), and PELQUARDO_REPORT_PAINT=1, which makes the
// client print a line at the first paint of each window. Beside it, what the
// benchmarks read of the client in /proc.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <vector>

#include <sys/types.h>

#include "XvfbServer.h"

class XvfbProgram {
 public:
  // Stops the launcher (and with it the client and the service), then the X server.
  ~XvfbProgram();

  // Starts the X server and the launcher of the build folder with the launcher's arguments
  // (the data folder is added) and the environment's additions, and waits for the main
  // window's first paint ("painted CKivDlg") and the client under the launcher. False, with
  // the reason on standard error after the bench's name, when one of them did not come.
  bool Start(const QString& build, const QStringList& arguments,
             const QProcessEnvironment& additions, const char* bench);

  // Reads the launcher's output (the client's too) until it holds the text; false after the
  // time limit or when the launcher ended. What was read stays in Output().
  bool WaitForLine(const QByteArray& text, int timeoutMs);
  // Takes what the launcher wrote since the last read into Output(), without waiting.
  void ReadOutput();
  const QByteArray& Output() const { return m_output; }

  pid_t Client() const { return m_client; }
  // The launcher's data folder (the client's is its "client" folder).
  QString DataFolder() const { return m_folder.path() + QStringLiteral("/demo"); }
  const QString& Display() const { return m_server.Display(); }

  // A shown top-level window of the client: its X id and place on the screen.
  struct ShownWindow {
    unsigned long id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  // The client's shown top-level windows (without a window manager the root's children that
  // carry its _NET_WM_PID); empty when none shows or the display cannot be opened.
  std::vector<ShownWindow> ShownWindows() const;
  // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW);
  // false when the display cannot be opened.
  bool CloseWindow(unsigned long id) const;

  // The file of /proc, empty when it cannot be read.
  static QByteArray ReadProcFile(const QString& path);
  // The first word of a "<name>: <value> kB" line of a status or smaps_rollup text, as a
  // number; 0 without the line.
  static long long StatusField(const QByteArray& status, const QByteArray& name);
  // Rss or Pss of the process's smaps_rollup in MB; 0 when it cannot be read.
  static double RollupMb(pid_t pid, const QByteArray& name);
  // The user and system processor time of the whole process in clock ticks, -1 when unknown.
  static long long ProcessorTicks(pid_t pid);

 private:
  static void Stop(QProcess& process);

  QTemporaryDir m_folder;
  XvfbServer m_server;
  QProcess m_launcher;
  QByteArray m_output;
  pid_t m_client = 0;
  pid_t m_service = 0;
};
