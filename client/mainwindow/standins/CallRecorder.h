#pragma once
// The one record of the calls that reached a subsystem which is not built yet. Each recording
// stand-in (RecordingStandIns.h) writes one line per call, naming what the subsystem will do
// there: the line goes to the program log and is kept, so that nothing is dropped silently and
// tests can read what reached each subsystem. Any thread.

#include <QString>
#include <QStringList>

class CallRecorder {
 public:
  // Logs and keeps the line "the <subsystem> will <what>".
  static void Record(QStringView subsystem, QStringView what);
  // Every line kept since the last Clear, oldest first.
  static QStringList Lines();
  static void Clear();
};
