#pragma once
// A developer switch that tells what wakes the window thread (README, "Developer switches"):
// with PELQUARDO_REPORT_WAKES=1, every 10 s the program prints on standard output
//   timers in 10 s: <count> <receiver>, ...
//   paints in 10 s: <count> <widget>, ...
// the timer events and paints the window thread delivered in that time, by receiver, most
// first. A receiver is told by its class, the window it belongs to and, for a timer, its
// interval ("QTimer 500 ms of QLabel in CKivDlg", "QWidget in CChatDlg every 1000 ms").
// The report's own 10 s timer counts among the timers.

#include <QHash>
#include <QObject>
#include <QString>

class WakeReport : public QObject {
 public:
  // Installs the report on the application when the switch is set.
  static void InstallFromEnvironment();
  // Counts the window thread's timer events and paints from now on, until destroyed.
  WakeReport();

  // The two report lines of what was counted since the last call, which starts the count anew.
  QString TakeReport(int seconds);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QHash<QString, int> m_timers;
  QHash<QString, int> m_paints;
};
