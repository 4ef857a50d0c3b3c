#pragma once
// Developer switches that watch the program's top-level windows (README, "Developer
// switches"):
// - PELQUARDO_DEMO_SHOTS=<folder>: each top-level window is written to
//   <folder>/<nn>-<class>.png when it is shown (a window with a web view once its pages are
//   drawn), its path printed on standard output; the main window records each of its contact
//   tabs once the organisation has arrived, and ends the program once it has been recorded;
// - PELQUARDO_DEMO_CHAT=<name>: with the screenshots on, the main window opens the
//   conversation with the colleague of that display name once it has been recorded; with
//   them off, it opens that conversation once the organisation has arrived and leaves it open;
// - PELQUARDO_DEMO_GROUP=<name>: with the screenshots on, the main window first opens the
//   conversation of the public group of that name, which is recorded when it shows;
// - PELQUARDO_DEMO_LINE=<text>: with the screenshots on, a one-to-one conversation window sends
//   the text when it opens, before it is recorded;
// - PELQUARDO_DEMO_FILE=<path>: with the screenshots on, a one-to-one conversation window then
//   drops the file on itself, before it is recorded;
// - PELQUARDO_DEMO_HISTORY=1: with the screenshots on, that window, once recorded, opens its
//   history pane and is recorded again;
// - PELQUARDO_DEMO_WAITING=<n>: with the screenshots on, the main window then waits until the
//   message box holds n waiting messages and records itself on its recent tab before it ends;
// - PELQUARDO_DEMO_MANAGER=1: with the screenshots on, the main window last opens the message
//   manager on the conversation with the colleague of PELQUARDO_DEMO_CHAT and ends once the
//   manager has been recorded;
// - PELQUARDO_REPORT_PAINT=1: "painted <class> at <c> ms processor <p> ms thread <t> ms" is
//   printed on standard output at the first paint of each top-level window, and "reached <point>
//   at <c> ms processor <p> ms thread <t> ms" at the marks of start-up: <c> is the system's
//   monotonic clock (CLOCK_MONOTONIC), <p> and <t> the processor time of the process and of the
//   calling thread so far.

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

class WindowWatch : public QObject {
 public:
  // Installs the watch on the application when one of the switches is set.
  static void InstallFromEnvironment();
  // Screenshots are being taken (nobody is at the screen).
  static bool Active();
  // Writes the window's screenshot and prints its path; false when it cannot be written. A view
  // name tells apart the pictures of one window in different states (<nn>-<class>-<view>.png).
  // Web views, which draw apart from their window, are drawn into it. A window shown and waiting
  // to be recorded waits no longer.
  static bool Capture(QWidget* window, const QString& view = {});
  // Runs done once every window shown so far has been recorded (at once when none waits): a
  // window with a visible web view waits until each has drawn its page, at most 30 s.
  static void WhenRecorded(std::function<void()> done);
  // Prints "reached <point> ..." when paints are reported; a point is a plain name, none the
  // start of another's.
  static void Mark(const char* point);
  // The class name of a top-level window, demangled ("CKivDlg"). Only windows are asked for their
  // type: Qt WebEngine's own objects are compiled without type information.
  static QString WindowClassName(const QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
