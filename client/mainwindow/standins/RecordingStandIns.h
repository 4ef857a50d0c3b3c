#pragma once
// The recording stand-ins of every subsystem the main window calls that is not built yet,
// registered for as long as this object lives (the program makes one at start-up, tests one
// per fixture), with the routes of the messages those subsystems take. A subsystem that
// registers its own implementation afterwards replaces its stand-in; at the end only the
// stand-ins still registered are taken back. Each serves an interface (several for the feed).
// Some interfaces record their calls themselves while no implementation is registered (their
// defaults are recording stand-ins, for the conversation windows); those count as served by a
// stand-in until their subsystem registers. So do the incoming events' routes of what they do
// not handle yet (IncomingEventRouteStandIn.h) while one of them is not replaced.

#include <QStringList>

#include "FeedStandIn.h"

class RecordingStandIns {
 public:
  RecordingStandIns();
  ~RecordingStandIns();
  RecordingStandIns(const RecordingStandIns&) = delete;
  RecordingStandIns& operator=(const RecordingStandIns&) = delete;

  // The interfaces whose stand-in is still registered, then those served by their recording
  // defaults, and those a subsystem's own implementation replaced (none in the program: it
  // makes no stand-in for a subsystem that exists).
  QStringList Served();
  QStringList Replaced();
  // Writes the one start-up line of the program log that names the interfaces still served
  // by a stand-in.
  void LogServed();

 private:
  template <typename Visit>
  void ForEach(Visit visit);

  FeedStandIn m_feed;
};
