#pragma once
// The one record of the calls that reached an interface no subsystem registered (its own
// default), or a step whose part is absent, as in a test that builds one library alone: each
// writes one line per call, naming what the missing part would do there. The line goes to the
// program log and is kept, so that nothing is dropped silently and tests can read what reached
// each interface. What a call carries of the users' own words (message texts, bubble texts,
// remarks, file names) is kept after the line in memory only: the log never holds it. Any
// thread.

#include <QString>
#include <QStringList>

class CallRecorder {
 public:
  // Logs the line "the <subsystem> will <what>" and keeps it, followed by ": <content>" when
  // the call carries content.
  static void Record(QStringView subsystem, QStringView what, QStringView content = {});
  // Every line kept since the last Clear, oldest first.
  static QStringList Lines();
  static void Clear();
};
