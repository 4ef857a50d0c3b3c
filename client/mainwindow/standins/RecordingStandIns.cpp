#include "RecordingStandIns.h"

#include "ChatDlgCalls.h"
#include "ChatFileCalls.h"
#include "IncomingEventRouteStandIn.h"
#include "Log.h"
#include "SettingsCalls.h"

namespace {

template <typename Calls>
void RegisterStandIn(Calls& standIn) {
  Calls::Register(&standIn);
}

template <typename Calls>
void TakeBackStandIn(Calls& standIn) {
  if (&Calls::Current() == &standIn) Calls::Register(nullptr);
}

template <typename Calls>
bool StillServes(Calls& standIn) {
  return &Calls::Current() == &standIn;
}

}  // namespace

template <typename Visit>
void RecordingStandIns::ForEach(Visit visit) {
  visit(static_cast<FeedCalls&>(m_feed), u"FeedCalls");
  visit(static_cast<FeedAnswerCalls&>(m_feed), u"FeedAnswerCalls");
}

RecordingStandIns::RecordingStandIns() {
  ForEach([](auto& standIn, QStringView) { RegisterStandIn(standIn); });
}

RecordingStandIns::~RecordingStandIns() {
  ForEach([](auto& standIn, QStringView) { TakeBackStandIn(standIn); });
}

QStringList RecordingStandIns::Served() {
  QStringList served;
  ForEach([&served](auto& standIn, QStringView name) {
    if (StillServes(standIn)) served.append(name.toString());
  });
  // The interfaces whose own defaults record every call.
  if (!ChatDlgCalls::Registered()) served.append(QStringLiteral("ChatDlgCalls"));
  if (!ChatFileCalls::Registered()) served.append(QStringLiteral("ChatFileCalls"));
  if (!SettingsCalls::Registered()) served.append(QStringLiteral("SettingsCalls"));
  // The incoming events' routes of what they do not handle yet, while one is not replaced.
  if (IncomingEventRouteStandIn::AnyStillRouted())
    served.append(QStringLiteral("IncomingEventRoutes"));
  return served;
}

QStringList RecordingStandIns::Replaced() {
  QStringList replaced;
  ForEach([&replaced](auto& standIn, QStringView name) {
    if (!StillServes(standIn)) replaced.append(name.toString());
  });
  return replaced;
}

void RecordingStandIns::LogServed() {
  LogInfo(u"served by stand-ins until their subsystems exist: %s\r\n",
          Served().join(QStringLiteral(", ")));
}
