#pragma once
// What the program still serves with recording stand-ins while their subsystems are not built
// yet: the interfaces whose defaults record every call while no implementation is registered
// (the conversation windows', the chat files' and the settings'). The program makes one at
// start-up and names them in its log; tests one per fixture.

#include <QStringList>

class RecordingStandIns {
 public:
  RecordingStandIns() = default;
  RecordingStandIns(const RecordingStandIns&) = delete;
  RecordingStandIns& operator=(const RecordingStandIns&) = delete;

  // The interfaces still served by their recording defaults or routes.
  QStringList Served();
  // Writes the one start-up line of the program log that names the interfaces still served
  // by a stand-in.
  void LogServed();
};
